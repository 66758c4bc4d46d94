#pragma once

#include "core/base/TellmontExport.h"
#include "core/data/SqlText.h"
#include "core/statements/ListStatements.h"

#include <QList>
#include <QString>

// The statements of the catalogues: accounts, products (and their units),
// suppliers and customers.
namespace CatalogueStatements {

// The catalogues' lists; an account's key is text ("0002" is not "2").
TELLMONT_EXPORT ListSource AccountList();
TELLMONT_EXPORT ListSource ProductList();
TELLMONT_EXPORT ListSource SupplierList();
TELLMONT_EXPORT ListSource CustomerList();
TELLMONT_EXPORT SqlClause BlankAccount();
// An account by its id, which is text ("0002" is not "2").
TELLMONT_EXPORT SqlClause Account(const QString &accountId);
TELLMONT_EXPORT QList<SearchField> AccountSearchFields();
TELLMONT_EXPORT SqlClause AccountQueryWhereText(const QString &accountName);

TELLMONT_EXPORT SqlClause BlankProduct();
TELLMONT_EXPORT SqlClause Product(const QString &key);
TELLMONT_EXPORT SqlClause Units();
TELLMONT_EXPORT QList<SearchField> ProductSearchFields();
TELLMONT_EXPORT SqlClause ProductQueryWhereText(const QString &productName, const QString &model);

// A supplier or customer: its table ("supplier", "customer") and key field.
TELLMONT_EXPORT SqlClause BlankParty(const ListSource &party);
TELLMONT_EXPORT SqlClause Party(const ListSource &party, const QString &key);
TELLMONT_EXPORT SqlClause Customer(const QVariant &code);
TELLMONT_EXPORT SqlClause Supplier(const QVariant &code);
TELLMONT_EXPORT QList<SearchField> CustomerSearchFields();
TELLMONT_EXPORT SqlClause CustomerQueryWhereText(const QString &customerName);

// The contract window's picker of a catalogue ("customer", "supplier",
// "product"): the names that hold the text; none for another table.
TELLMONT_EXPORT SqlClause PickerSearch(const QString &table, const QString &text);
// The picker's rows: those the filter lets through, in the order of their codes.
TELLMONT_EXPORT SqlClause PickerRows(const QString &table, const SqlClause &filter);

} // namespace CatalogueStatements
