#pragma once

#include <QString>

// What tells the supplier and the customer catalogue apart: the table with its
// key and name columns, and the texts of its list and editor. The rest of the
// row is the same address block in both tables.
struct PartyTexts
{
    QString table;
    // Numbered by the database; compared unquoted.
    QString keyField;
    QString nameField;
    // Object names of the list window and of the editor.
    QString listName;
    QString editorName;
    // The list's caption and header, also the header band of the editor.
    QString caption;
    QString subtitle;
    // The editor's one page, its name check and its cancel question.
    QString registerPage;
    QString nameMissing;
    QString cancelQuestion;
};

PartyTexts SupplierTexts();
PartyTexts CustomerTexts();
