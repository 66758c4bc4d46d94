#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/SqlText.h"
#include "core/statements/ListStatements.h"

#include <QList>
#include <QString>

// The statements of the address book.
namespace ContactStatements {

TELLMONT_EXPORT ListSource ContactList();
TELLMONT_EXPORT SqlClause BlankContact();
TELLMONT_EXPORT SqlClause Contact(const QString &key);
// The contact search: the name fields, each a pattern or nothing when empty.
TELLMONT_EXPORT QList<SearchField> ContactSearchFields();
TELLMONT_EXPORT SqlClause ContactQueryWhereText(const QString &first, const QString &middle, const QString &last);

} // namespace ContactStatements
