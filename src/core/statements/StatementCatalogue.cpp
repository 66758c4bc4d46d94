/*
 * Collects one sample statement from each function of the statement areas into a named list;
 * nothing is run here. Each entry pairs an "area: what it does" name with the SQL clause and
 * values the area's function returns. The list is built in three steps: a fixed initializer, a
 * loop that adds a picker for each of three tables, and a second block for settings and
 * occurrences. The entries keep that order.
 */
#include "core/statements/StatementCatalogue.h"

#include "core/statements/CatalogueStatements.h"
#include "core/statements/ContactStatements.h"
#include "core/statements/GroupStatements.h"
#include "core/statements/ItemStatements.h"
#include "core/statements/ListStatements.h"
#include "core/statements/OccurrenceStatements.h"
#include "core/statements/SettingStatements.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

QList<CataloguedStatement> BookStatementCatalogue()
{
    // Texts with the characters a search must take literally.
    const QString search = u"r%_\\'Ü"_s;
    // One due date serves every occurrence entry. Insert binds its values as given, so the insert
    // entry passes the date as ISO text, while Version and Delete take the QDate and convert it
    // themselves.
    const QDate due(2026, 3, 1);
    // The same search text goes into every search filter, including all three contact fields and
    // both product ones, so each filter meets the same characters. The keyed Rows entry covers
    // ordering by keyField, and the supplier row entry uses a non-ASCII key field name.
    QList<CataloguedStatement> c = {
        {u"lists: rows of a view"_s, ListStatements::Rows(u"xt_vd_Payment"_s)},
        {u"lists: rows of a view by key"_s, ListStatements::Rows(u"xt_vd_Contact"_s, {}, {}, u"ContactID"_s)},
        {u"lists: shape of a view"_s, ListStatements::Shape(u"xt_vd_Contact"_s)},
        {u"lists: delete a row"_s, ListStatements::DeleteRow(u"xt_tc_Group"_s, u"GroupID"_s, 999999)},
        {u"lists: row of a key"_s, ListStatements::Row(u"supplier"_s, u"供方编码"_s, 1)},
        {u"lists: highest code"_s,
         ListStatements::MaximumCode(u"xt_tc_account"_s, u"AccountID"_s, {u" and AccountName=?"_s, {u"A"_s}})},
        {u"lists: code taken"_s, ListStatements::CodeTaken(u"xt_tc_account"_s, u"AccountID"_s, u"0001"_s)},

        {u"items: blank item"_s, ItemStatements::BlankItem()},
        {u"items: item"_s, ItemStatements::Item(u"1"_s)},
        {u"items: item in the view"_s, ItemStatements::ItemInView(u"1"_s)},
        {u"items: item exists"_s, ItemStatements::ItemExists(1)},
        {u"items: due list items"_s, ItemStatements::DueItems(GroupStatements::GroupFilter(u"1,2"_s))},
        {u"items: frequencies"_s, ItemStatements::Frequencies()},
        {u"items: frequency"_s, ItemStatements::Frequency(u"05"_s)},
        {u"items: frequency rule"_s, ItemStatements::FrequencyRule(u"05"_s)},
        {u"items: frequency loop time"_s, ItemStatements::FrequencyLoopTime(u"05"_s)},
        {u"items: frequency picker"_s,
         ListStatements::Rows(u"xt_tc_Due"_s, ItemStatements::FrequencySearch(u"month"_s),
                              ItemStatements::FrequencyOrder(u"Month"_s))},
        {u"items: frequency picker without a search"_s,
         ListStatements::Rows(u"xt_tc_Due"_s, {}, ItemStatements::FrequencyOrder(QString()))},
        {u"items: item search"_s,
         ListStatements::Rows(u"xt_vd_Payment"_s, ItemStatements::ItemQueryWhereText(search, 2, 1, u"05:Monthly"_s),
                              ItemStatements::ItemListOrder())},

        {u"groups: blank group"_s, GroupStatements::BlankGroup()},
        {u"groups: group"_s, GroupStatements::Group(u"1"_s)},
        {u"groups: names"_s, GroupStatements::GroupNames()},
        {u"groups: in use"_s, GroupStatements::InUse(1)},
        {u"groups: picker"_s, ListStatements::Rows(u"xt_tc_Group"_s, GroupStatements::GroupSearch(search), {}, u"GroupID"_s)},
        {u"groups: search"_s, ListStatements::Rows(u"xt_tc_Group"_s, GroupStatements::GroupQueryWhereText(search))},

        {u"contacts: blank contact"_s, ContactStatements::BlankContact()},
        {u"contacts: contact"_s, ContactStatements::Contact(u"1"_s)},
        {u"contacts: search"_s,
         ListStatements::Rows(u"xt_vd_Contact"_s, ContactStatements::ContactQueryWhereText(search, search, search))},

        {u"accounts: blank account"_s, CatalogueStatements::BlankAccount()},
        {u"accounts: account"_s, CatalogueStatements::Account(u"0001"_s)},
        {u"accounts: search"_s,
         ListStatements::Rows(u"xt_vc_Account"_s, CatalogueStatements::AccountQueryWhereText(search))},
        {u"products: blank product"_s, CatalogueStatements::BlankProduct()},
        {u"products: product"_s, CatalogueStatements::Product(u"1"_s)},
        {u"products: units"_s, CatalogueStatements::Units()},
        {u"products: search"_s,
         ListStatements::Rows(u"product"_s, CatalogueStatements::ProductQueryWhereText(search, search))},
        {u"suppliers: blank supplier"_s, CatalogueStatements::BlankParty(CatalogueStatements::SupplierList())},
        {u"suppliers: supplier"_s, CatalogueStatements::Party(CatalogueStatements::SupplierList(), u"1"_s)},
        {u"suppliers: by code"_s, CatalogueStatements::Supplier(1)},
        {u"customers: customer"_s, CatalogueStatements::Party(CatalogueStatements::CustomerList(), u"1"_s)},
        {u"customers: by code"_s, CatalogueStatements::Customer(1)},
        {u"customers: search"_s,
         ListStatements::Rows(u"customer"_s, CatalogueStatements::CustomerQueryWhereText(search))},
    };
    // The table name is appended to each entry's name, so the three entries get distinct names.
    // Each entry uses that table's own search filter built from the same search text.
    for (const QString &table : {u"customer"_s, u"supplier"_s, u"product"_s})
        c.append({u"contract: picker of "_s + table,
                  CatalogueStatements::PickerRows(table, CatalogueStatements::PickerSearch(table, search))});
    // Both forms of All are listed, so both column lists are covered. The versioned insert passes
    // seven values, ending with RowVersion 0, to match the seven placeholders of that form.
    c += {
        {u"settings: read"_s, SettingStatements::ReadTwo(u"A"_s, u"B"_s)},
        {u"settings: delete"_s, SettingStatements::DeleteTwo(u"A"_s, u"B"_s)},
        {u"settings: insert"_s, SettingStatements::Insert(u"A"_s, u"1.00"_s)},
        {u"settings: read one"_s, SettingStatements::Read(u"BookPassword"_s)},
        {u"settings: delete one"_s, SettingStatements::Delete(u"BookPassword"_s)},

        {u"occurrences: all"_s, OccurrenceStatements::All(true)},
        {u"occurrences: all, unversioned"_s, OccurrenceStatements::All(false)},
        {u"occurrences: insert"_s,
         OccurrenceStatements::Insert({1, due.toString(Qt::ISODate), u"P"_s, due.toString(Qt::ISODate), u"12.50"_s,
                                       u"note"_s, 0},
                                      true)},
        {u"occurrences: version"_s, OccurrenceStatements::Version(1, due)},
        {u"occurrences: delete"_s, OccurrenceStatements::Delete(1, due)},
        {u"occurrences: count of an item"_s, OccurrenceStatements::CountOfItem(1)},
        {u"occurrences: delete all of an item"_s, OccurrenceStatements::DeleteAllOfItem(1)},
    };
    // Every name in the list is distinct, including the three made in the loop.
    return c;
}
