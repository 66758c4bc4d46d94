#include "gui/payments/GroupQueryForm.h"

#include "core/due/FilterText.h"

using namespace Qt::Literals::StringLiterals;

TfrmGroupQueryForm::TfrmGroupQueryForm(QWidget *parent)
    : TQueryForm(parent, u"Search group"_s, GroupSearchFields())
{
    setObjectName(u"frmGroupQueryForm"_s);
}
