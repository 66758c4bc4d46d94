/*
 * Builds the SQL for the address book: its ListSource, the empty result that carries the contact
 * table's columns, one contact by an integer key, and the search conditions on the three name
 * fields.
 */
#include "core/statements/ContactStatements.h"

using namespace Qt::Literals::StringLiterals;

ListSource ContactStatements::ContactList()
{
    return {u"xt_vd_Contact"_s, u"xt_td_Contact"_s, u"ContactID"_s};
}

SqlClause ContactStatements::BlankContact()
{
    return {u"select * from xt_td_Contact where 1=2 "_s, {}};
}

SqlClause ContactStatements::Contact(const QString &key)
{
    // IntegerKey converts the key text before it is bound.
    return {u"select * from xt_td_Contact where ContactID=?"_s, {IntegerKey(key)}};
}

QList<SearchField> ContactStatements::ContactSearchFields()
{
    return {{u"First:"_s, u"edtFirst"_s, u" and [first] like "_s, u" and [first] ILIKE "_s},
            {u"Middle:"_s, u"edtMiddle"_s, u" and [Middle] like "_s, u" and [Middle] ILIKE "_s},
            {u"Last:"_s, u"edtLast"_s, u" and [Last] like "_s, u" and [Last] ILIKE "_s}};
}

SqlClause ContactStatements::ContactQueryWhereText(const QString &first, const QString &middle, const QString &last)
{
    // The values pair with the fields by position: first, middle, then last.
    return SearchWhereText(ContactSearchFields(), {first, middle, last});
}
