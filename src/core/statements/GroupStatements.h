#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/SqlText.h"
#include "core/statements/ListStatements.h"

#include <QList>
#include <QString>

// The statements of the groups of items.
namespace GroupStatements {

// The group list: refused to delete while an item is in the group.
TELLMONT_EXPORT ListSource GroupList();
TELLMONT_EXPORT SqlClause BlankGroup();
TELLMONT_EXPORT SqlClause Group(const QString &key);
// Every group's number and name, for the due list's group filter.
TELLMONT_EXPORT SqlClause GroupNames();
// A row when an item is in the group: the group cannot be deleted then.
TELLMONT_EXPORT SqlClause InUse(const QVariant &groupId);
// The group picker's search: names that hold the text.
TELLMONT_EXPORT SqlClause GroupSearch(const QString &text);
// The group search dialog: a name pattern, or nothing for an empty name.
TELLMONT_EXPORT QList<SearchField> GroupSearchFields();
TELLMONT_EXPORT SqlClause GroupQueryWhereText(const QString &groupName);
// The due list's filter of the chosen groups (numbers as written in the
// group list, comma-separated); none when the list is empty.
TELLMONT_EXPORT SqlClause GroupFilter(const QString &ids);

} // namespace GroupStatements
