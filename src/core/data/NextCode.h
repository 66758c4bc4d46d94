#pragma once

#include "core/base/TellmontExport.h"

#include <QString>

// The code after the highest one in a column of codes: the maximum plus one,
// padded with zeros on the left to width characters (a longer number is kept
// whole, so 9999 is followed by 10000); an empty column gives width - 1 zeros
// and "1". extraCondition is appended after " where 1=1 ". Runs on the
// session's AQ_Query4; a maximum that is not a whole number throws DbError.
TELLMONT_EXPORT QString GetNextCode(const QString &tableName, const QString &fieldName, int width,
                                    const QString &extraCondition);
// The code after maximum, as above; maximum is the stored text (empty when none).
TELLMONT_EXPORT QString NextCodeAfter(const QString &maximum, int width);
