#pragma once

#include "core/statements/ListStatements.h"

#include <QString>

// What tells the supplier and the customer catalogue apart: its list (the
// table and key, from the statement layer), its name column, and the texts of
// its list and editor. The rest of the
// row is the same address block in both tables.
struct PartyTexts
{
    ListSource source;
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
