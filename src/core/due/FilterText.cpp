#include "core/due/FilterText.h"

#include "core/data/SqlText.h"

using namespace Qt::Literals::StringLiterals;

QString FrequencyIdOfEntry(const QString &entry)
{
    const qsizetype colon = entry.indexOf(u':');
    return colon < 0 ? QString() : entry.left(colon);
}

SqlClause ItemQueryWhereText(const QString &description, int typeIndex, int frequencyIndex,
                             const QString &frequencyText)
{
    SqlClause where;
    if (!description.isEmpty())
        where += LikeClause(u" and Description like "_s, description);
    if (typeIndex == 1)
        where += {u" and Type =?"_s, {u"1"_s}};
    else if (typeIndex == 2)
        where += {u" and Type =?"_s, {u"0"_s}};
    if (frequencyIndex != 0)
        where += {u" and FrequencyID=?"_s, {FrequencyIdOfEntry(frequencyText)}};
    return where;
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

QList<SearchField> GroupSearchFields()
{
    return {{u"Group Name:"_s, u"edtGroupName"_s, u" and groupName like "_s}};
}

SqlClause GroupQueryWhereText(const QString &groupName)
{
    return SearchWhereText(GroupSearchFields(), {groupName});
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
    lists.ids.remove(0, 1);
    lists.names.remove(0, 1);
    return lists;
}
