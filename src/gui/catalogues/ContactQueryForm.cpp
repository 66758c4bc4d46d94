/*
 * Contact search dialog: the base query form with a title and the contact search fields.
 */
#include "gui/catalogues/ContactQueryForm.h"

#include "core/statements/ContactStatements.h"

using namespace Qt::Literals::StringLiterals;

TfrmContactQueryForm::TfrmContactQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Find a contact"_s, ContactStatements::ContactSearchFields())
{
    setObjectName(u"frmContactQueryForm"_s);
}
