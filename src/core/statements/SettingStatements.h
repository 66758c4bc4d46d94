#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/SqlText.h"

#include <QString>
#include <QVariant>

// The statements of a book's settings (xt_tc_Setting: a name and its value).
namespace SettingStatements {

// The settings of the two names.
TELLMONT_EXPORT SqlClause ReadTwo(const QString &first, const QString &second);
TELLMONT_EXPORT SqlClause DeleteTwo(const QString &first, const QString &second);
TELLMONT_EXPORT SqlClause Insert(const QString &name, const QVariant &value);
// One setting by its name; deleting it.
TELLMONT_EXPORT SqlClause Read(const QString &name);
TELLMONT_EXPORT SqlClause Delete(const QString &name);

} // namespace SettingStatements
