#pragma once

#include "core/base/TellmontExport.h"

#include "core/data/SqlText.h"

#include <QString>

class Query;

// The code after the highest one in a column of codes: the maximum plus one,
// padded with zeros on the left to width characters (a longer number is kept
// whole, so 9999 is followed by 10000); an empty column gives width - 1 zeros
// and "1". extraCondition (its values bound) follows " where 1=1 ". Runs on the
// session's AQ_Query4; a maximum that is not a whole number throws DbError.
TELLMONT_EXPORT QString GetNextCode(const QString &tableName, const QString &fieldName, int width,
                                    const SqlClause &extraCondition);
// The code after maximum, as above; maximum is the stored text (empty when none).
TELLMONT_EXPORT QString NextCodeAfter(const QString &maximum, int width);
// Posts the row the query appends under the code it holds in fieldName. Two
// people adding rows at once may have been given the same code: when the
// insert fails and the code is taken meanwhile, the row takes the next free
// code and is posted again, up to attempts times. Gives the code stored; any
// other failure throws as Post does.
TELLMONT_EXPORT QString PostWithNextCode(Query *query, const QString &tableName, const QString &fieldName, int width,
                                         const SqlClause &extraCondition, int attempts = 5);
