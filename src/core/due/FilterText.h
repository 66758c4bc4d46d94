#pragma once

#include <QList>
#include <QString>

// The income and expense dialogs' filters in words and their choices; their
// clauses are in the statement layer (ItemStatements, GroupStatements).

// The item search's filter in words for the status bar, e.g. "Description
// contains 'rent', Expense, frequency Monthly": typeIndex is the type list's
// entry (0 "All", 1 "Income", 2 "Expense", -1 none), frequencyIndex the chosen
// entry of the frequency list (0 "All", -1 when the text was typed) and
// frequencyName the chosen entry's frequency or the text typed.
QString ItemQueryWhereWords(const QString &description, int typeIndex, int frequencyIndex,
                            const QString &frequencyName);

// The frequency id in an entry of the frequency list: the text before its first
// ':'. Without a colon the id is empty.
QString FrequencyIdOfEntry(const QString &entry);

// One node of the group filter tree.
struct GroupChoice
{
    bool selected = false;
    QString id;
    QString name;
};

// The ticked groups as comma-separated ids and names, in node order; both empty
// when nothing is ticked.
struct GroupLists
{
    QString ids;
    QString names;
};
GroupLists SelectedGroupLists(const QList<GroupChoice> &choices);
