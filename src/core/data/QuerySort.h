#pragma once

#include "core/data/Query.h"

#include <QList>
#include <QString>
#include <QVariant>

// A comparable key of one cell: null before numbers (Money, integers, reals,
// booleans, dates) before texts, which compare without case.
struct SortKey
{
    int kind = 0; // 0 null, 1 number, 2 text
    double number = 0;
    qint64 integer = 0;
    bool exact = false;
    QString text;
};

SortKey MakeSortKey(const QVariant &value);
// Below, equal or above zero as a orders before, with or after b.
int CompareSortKeys(const SortKey &a, const SortKey &b);

// The display order of stored rows (their indexes) under a sort text such as
// "field ASC,other DESC " as the grid builds it; load order for a text that
// names no field. Stable: equal rows keep their load order.
QList<int> SortedOrder(const QList<Field> &fields, const QList<QVariant> &cells, int rows, const QString &sortText);
