/*
 * Turns the shared windowed form into a query dialog whose title fills both the caption and the
 * second label.
 */
#include "QueryForm.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

TQueryForm::TQueryForm(QWidget *parent, const QString &title)
    : TfrmWinStyleForm(parent)
{
    SetTintAllFields(true);
    setWindowTitle(title);
    Label1()->setText(u"Intruduction"_s);
    Label2()->setText(title);
    btnOk()->setText(u"OK(&Ent)"_s);
    btnCancel()->setText(u"Close(&ESC)"_s);
}
