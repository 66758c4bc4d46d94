#pragma once

#include "core/data/SqlText.h"

#include <QString>

// A clause with each value written where its mark stands, a text quoted as
// a literal, a number as it is: how a test reads what a statement hands to
// the database.
inline QString ClauseText(const SqlClause &clause)
{
    QString out;
    qsizetype next = 0;
    for (QChar c : clause.text) {
        if (c != u'?' || next >= clause.values.size()) {
            out += c;
            continue;
        }
        const QVariant &v = clause.values.at(next++);
        const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
        out += number ? v.toString() : Quote(v.toString());
    }
    return out;
}
