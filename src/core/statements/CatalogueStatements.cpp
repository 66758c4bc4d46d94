/*
 * Builds the SQL text and bound values for the account, product, supplier and customer catalogues.
 * These cover their ListSource descriptions, an empty result that only carries a table's columns,
 * single rows by key, search conditions assembled by SearchWhereText from the search fields, and
 * the contract picker's rows and search. Keys are bound as values, while table and column names
 * are written into the text.
 */
#include "core/statements/CatalogueStatements.h"

#include "core/statements/ListStatements.h"

using namespace Qt::Literals::StringLiterals;

ListSource CatalogueStatements::AccountList()
{
    // The trailing true is the text-key flag that ListSource::key reads, so an account key such as
    // "0002" is bound as text rather than through IntegerKey.
    return {u"xt_vc_Account"_s, u"xt_tc_Account"_s, u"AccountID"_s, true};
}

ListSource CatalogueStatements::ProductList()
{
    // The list view and the table are the same table here.
    return {u"product"_s, u"product"_s, u"产品编码"_s};
}

ListSource CatalogueStatements::SupplierList()
{
    return {u"supplier"_s, u"supplier"_s, u"供方编码"_s};
}

ListSource CatalogueStatements::CustomerList()
{
    return {u"customer"_s, u"customer"_s, u"客户编码"_s};
}

SqlClause CatalogueStatements::BlankAccount()
{
    // The condition 1=2 returns no rows, only the table's columns.
    return {u"select * from xt_tc_account where 1=2 "_s, {}};
}

SqlClause CatalogueStatements::Account(const QString &accountId)
{
    // The id is bound as written, unlike Product, which passes its key through IntegerKey.
    return {u"select * from xt_tc_Account where AccountID=?"_s, {accountId}};
}

QList<SearchField> CatalogueStatements::AccountSearchFields()
{
    // The view offers the name under the column AccoutName.
    return {{u"Account Name:"_s, u"edtID"_s, u" and AccoutName like "_s, u" and AccoutName ILIKE "_s}};
}

SqlClause CatalogueStatements::AccountQueryWhereText(const QString &accountName)
{
    // The values pair with the fields by position.
    return SearchWhereText(AccountSearchFields(), {accountName});
}

SqlClause CatalogueStatements::BlankProduct()
{
    return {u"select * from product where 1=2 "_s, {}};
}

SqlClause CatalogueStatements::Product(const QString &key)
{
    return {u"select * from product where 产品编码=?"_s, {IntegerKey(key)}};
}

SqlClause CatalogueStatements::Units()
{
    return {u"select 计量单位  from units "_s, {}};
}

QList<SearchField> CatalogueStatements::ProductSearchFields()
{
    // ProductQueryWhereText must pass its values in this field order: the name first, then 型号.
    return {{u"产品名称:"_s, u"edtID"_s, u" and 产品名称 like "_s, u" and 产品名称 ILIKE "_s},
            {u"    型号:"_s, u"edtXH"_s, u" and 型号 like "_s, u" and 型号 ILIKE "_s}};
}

SqlClause CatalogueStatements::ProductQueryWhereText(const QString &productName, const QString &model)
{
    return SearchWhereText(ProductSearchFields(), {productName, model});
}

SqlClause CatalogueStatements::BlankParty(const ListSource &party)
{
    // The table name is written into the text, so party must come from the catalogue lists rather
    // than from input.
    return {u"select * from "_s + party.table + u" where 1=2 "_s, {}};
}

SqlClause CatalogueStatements::Party(const ListSource &party, const QString &key)
{
    // party.key decides whether the key is bound as text or as an integer.
    return ListStatements::Row(party.table, party.keyField, party.key(key));
}

SqlClause CatalogueStatements::Customer(const QVariant &code)
{
    // The code is bound as passed, with no conversion of its type.
    return {u"select * from customer where 客户编码=?"_s, {code}};
}

SqlClause CatalogueStatements::Supplier(const QVariant &code)
{
    return {u"select * from supplier where 供方编码=?"_s, {code}};
}

QList<SearchField> CatalogueStatements::CustomerSearchFields()
{
    return {{u"客户名称:"_s, u"edtID"_s, u" and 客户名称 like "_s, u" and 客户名称 ILIKE "_s}};
}

SqlClause CatalogueStatements::CustomerQueryWhereText(const QString &customerName)
{
    return SearchWhereText(CustomerSearchFields(), {customerName});
}

SqlClause CatalogueStatements::PickerRows(const QString &table, const SqlClause &filter)
{
    // A table other than these three gives an empty key field, and Rows then adds no order.
    const QString key = table == u"customer"_s ? CustomerList().keyField
                        : table == u"supplier"_s ? SupplierList().keyField
                        : table == u"product"_s ? ProductList().keyField
                                                : QString();
    // The empty order lets Rows order the server text by the key.
    return ListStatements::Rows(table, filter, {}, key);
}

SqlClause CatalogueStatements::PickerSearch(const QString &table, const QString &text)
{
    if (table == u"customer"_s)
        return LikeClause(u" and 客户名称 like "_s, u" and 客户名称 ILIKE "_s, text);
    if (table == u"supplier"_s)
        return LikeClause(u" and 供方名称 like "_s, u" and 供方名称 ILIKE "_s, text);
    if (table == u"product"_s)
        return LikeClause(u" and 产品名称 like "_s, u" and 产品名称 ILIKE "_s, text);
    // Any other table gets an empty clause.
    return {};
}
