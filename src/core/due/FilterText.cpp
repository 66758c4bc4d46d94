/*
 * Builds filter texts for the dialogs: the item filter in words, a frequency id cut from a list
 * entry, and the ticked groups as comma-separated ids and names.
 */
#include "core/due/FilterText.h"


using namespace Qt::Literals::StringLiterals;

QString FrequencyIdOfEntry(const QString &entry)
{
    const qsizetype colon = entry.indexOf(u':');
    return colon < 0 ? QString() : entry.left(colon);
}

QString ItemQueryWhereWords(const QString &description, int typeIndex, int frequencyIndex,
                            const QString &frequencyName)
{
    QStringList words;
    if (!description.isEmpty())
        words << u"Description contains '"_s + description + u'\'';
    if (typeIndex == 1)
        words << u"Income"_s;
    else if (typeIndex == 2)
        words << u"Expense"_s;
    if (frequencyIndex != 0)
        words << u"frequency "_s + frequencyName;
    return words.join(u", "_s);
}

GroupLists SelectedGroupLists(const QList<GroupChoice> &choices)
{
    GroupLists lists;
    for (const GroupChoice &c : choices) {
        if (!c.selected)
            continue;
        lists.ids += u',' + c.id;
        lists.names += u',' + c.name;
    }
    // Each ticked group was added with a leading comma, so dropping the first character leaves
    // e.g. "3,7"; on empty strings this does nothing.
    lists.ids.remove(0, 1);
    lists.names.remove(0, 1);
    return lists;
}
