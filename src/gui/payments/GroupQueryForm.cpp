/*
 * Sets up the group search dialog from the base query form and the group search fields.
 */
#include "gui/payments/GroupQueryForm.h"

#include "core/statements/GroupStatements.h"

using namespace Qt::Literals::StringLiterals;

TfrmGroupQueryForm::TfrmGroupQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Search group"_s, GroupStatements::GroupSearchFields())
{
    setObjectName(u"frmGroupQueryForm"_s);
}
