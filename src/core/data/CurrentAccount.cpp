/*
 * Holds the open account book's identity, file, path and password as process-wide strings;
 * ClearCurrentAccount empties all five together.
 */
#include "core/data/CurrentAccount.h"

QString CurrentAccountID;
QString CurrentAccountName;
QString CurrentAccountFile;
QString CurrentAccountPath;
QString CurrentAccountPassword;

void ClearCurrentAccount()
{
    CurrentAccountID.clear();
    CurrentAccountName.clear();
    CurrentAccountFile.clear();
    CurrentAccountPath.clear();
    CurrentAccountPassword.clear();
}
