/*
 * Writing a contract document always fails with a fixed error text, and every file name is
 * contract.docx in the given folder.
 */
#include "ContractLayout.h"
// Placeholder until the layout lands.
bool WriteContractDocument(const ContractContent &, const QString &, QString *errorText)
{
    // A null errorText pointer means the caller wants no message.
    if (errorText)
        *errorText = QStringLiteral("not built");
    return false;
}
QString ContractFileName(const QString &dir, const QString &, const QDate &)
{
    return dir + QStringLiteral("/contract.docx");
}
