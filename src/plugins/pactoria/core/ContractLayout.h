#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class WordDocument;

// A party's record as the signature table shows it.
struct ContractParty
{
    QString name;
    QString phone;     // 电话
    QString bank;      // 开户行
    QString account;   // 账号
    QString taxNumber; // 税号
    QString postcode;  // 邮编
};

// What the contract window holds when it is exported, as texts.
struct ContractContent
{
    QString formNumber;     // edtID, first line
    QString title;          // edtTitle
    QString customer;       // edtCustomer
    QString supplier;       // edtSupplier
    QString contractNumber; // edtContractID
    QDate signingDate;      // dtpDate; invalid when unset
    QString deliveryTerm;   // edtPaydate
    QString bottom1;        // edtBottom1
    QString bottom2;        // edtBottom2
    QString bottom3;        // edtBottom3
    QList<QStringList> lines;   // the product lines: 9 texts each, by column index
    QString sum;                // lblSum
    QString sumTax;             // lblSumRate
    QString total;              // lblAll
    QString capitals;           // lblBig
    QList<QStringList> clauses; // the clause rows: IncID, 条款序号, 条款名称, 条款内容
    ContractParty buyer;
    ContractParty seller;
};

// The contract laid out in a new document, operation by operation as it
// would be typed into a word processor. Needs at least one line and one clause.
WordDocument LayOutContract(const ContractContent &content);

// Lays the contract out and writes it as a Word document (.docx) beside the
// target, then renames it into place; false and errorText on any failure.
bool WriteContractDocument(const ContractContent &content, const QString &fileName, QString *errorText = nullptr);

// A new file name in dir made of the contract number and the signing date
// ("<number>_<yyyy-MM-dd>.docx"), with " (2)", " (3)"… when the name is taken.
QString ContractFileName(const QString &dir, const QString &contractNumber, const QDate &signingDate);
