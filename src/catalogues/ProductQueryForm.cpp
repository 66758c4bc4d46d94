/*
 * Product search dialog with two fields, a name and a model. Pressing OK builds one SQL condition
 * fragment from both fields, stores it in WhereText and accepts the dialog.
 */
#include "ProductQueryForm.h"
#include "ui_ProductQueryForm.h"

#include "SqlText.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::Literals::StringLiterals;

QString ProductQueryWhereText(const QString &productName, const QString &model)
{
    // Each non-empty field adds its own " and … like" clause, name first. For example, name "bolt"
    // with an empty model gives one clause, both filled give two, and both empty give an empty
    // string.
    QString where;
    if (!productName.isEmpty())
        where += u" and 产品名称 like "_s + QuoteLike(productName);
    if (!model.isEmpty())
        where += u" and 型号 like "_s + QuoteLike(model);
    return where;
}

TfrmProductQueryForm::TfrmProductQueryForm(QWidget *parent)
    : TQueryForm(parent, u"数据检索"_s), m_ui(std::make_unique<Ui::frmProductQueryForm>())
{
    m_ui->setupUi(Panel2());
    setObjectName(u"frmProductQueryForm"_s);
    Label1()->setText(u"功能介绍"_s);
    btnOk()->setText(u"确定(&Ent)"_s);
    btnCancel()->setText(u"关闭(&ESC)"_s);
    // Tab order runs name, model, OK, Cancel.
    setTabOrder(m_ui->edtID, m_ui->edtXH);
    setTabOrder(m_ui->edtXH, btnOk());
    setTabOrder(btnOk(), btnCancel());
    connect(btnOk(), &QPushButton::clicked, this, &TfrmProductQueryForm::btnOkClick);
}

TfrmProductQueryForm::~TfrmProductQueryForm() = default;

QLineEdit *TfrmProductQueryForm::edtID() const
{
    return m_ui->edtID;
}

QLineEdit *TfrmProductQueryForm::edtXH() const
{
    return m_ui->edtXH;
}

void TfrmProductQueryForm::btnOkClick()
{
    WhereText = ProductQueryWhereText(m_ui->edtID->text(), m_ui->edtXH->text());
    accept();
}
