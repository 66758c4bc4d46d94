/*
 * Editor of one product row, built on TEditForm. The constructor binds the name, model and unit
 * widgets to their columns of the row query m_aqData and gives the two buttons to BindButtons. The
 * base form then calls OpenRow to load the row, ValidateRow before storing and CancelQuestion when
 * the user cancels. RowQuery hands the base form the same m_aqData the widgets were bound to.
 */
#include "gui/catalogues/ProductEditForm.h"
#include "ui_ProductEditForm.h"

#include "core/statements/CatalogueStatements.h"

#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"

using namespace Qt::Literals::StringLiterals;

TfrmProductEditForm::TfrmProductEditForm(QWidget *parent)
    : TEditForm(parent),
      m_ui(std::make_unique<Ui::frmProductEditForm>()),
      m_aqData(new Query(dm ? dm->adc : nullptr, this))
{
    m_ui->setupUi(this);
    m_aqData->setObjectName(u"aq_Data"_s);
    BindButtons(m_ui->Button1, m_ui->Button2);
    BindField(m_ui->edtName, u"产品名称"_s);
    BindField(m_ui->edtAddr, u"型号"_s);
    BindField(m_ui->cboUnit, u"计量单位"_s);
}

TfrmProductEditForm::~TfrmProductEditForm() = default;

QLineEdit *TfrmProductEditForm::edtName() const
{
    return m_ui->edtName;
}

QLineEdit *TfrmProductEditForm::edtAddr() const
{
    return m_ui->edtAddr;
}

QComboBox *TfrmProductEditForm::cboUnit() const
{
    return m_ui->cboUnit;
}

void TfrmProductEditForm::LoadUnits()
{
    // Runs the units statement on the data module's shared query, fills the combo row by row from
    // its 计量单位 column and closes the query again before returning.
    dm->RunSql(dm->AQ_Query, CatalogueStatements::Units(), 1);
    m_ui->cboUnit->clear();
    const int column = dm->AQ_Query->fieldIndex(u"计量单位"_s);
    for (int row = 0; row < dm->AQ_Query->RecordCount(); ++row)
        m_ui->cboUnit->addItem(dm->AQ_Query->value(row, column).toString());
    dm->AQ_Query->Close();
    // Filling the list must not choose its first unit for the product.
    m_ui->cboUnit->setCurrentIndex(-1);
}

void TfrmProductEditForm::OpenRow()
{
    // In Mode 1 the units are loaded after the blank row, so the new product starts with no unit
    // chosen. Otherwise they are loaded first, so that LoadBoundFields can then set the stored
    // unit over the filled list.
    if (Mode == 1) {
        OpenRowQuery(CatalogueStatements::BlankProduct());
        LoadBoundFields();
        LoadUnits();
    } else {
        LoadUnits();
        OpenRowQuery(CatalogueStatements::Product(KeyValue));
        LoadBoundFields();
    }
    ApplyInputMethod(m_ui->TabSheet1);
    m_ui->edtName->setFocus();
}

bool TfrmProductEditForm::ValidateRow()
{
    // A name of blanks only would be an empty product name in the lists.
    if (m_ui->edtName->text().trimmed().isEmpty()) {
        ShowMessageBox(this, u"请输入产品名称!"_s, 1);
        // Focus goes back to the name so the user can type it at once, and false keeps the row
        // from being stored.
        m_ui->edtName->setFocus();
        return false;
    }
    return true;
}

QString TfrmProductEditForm::CancelQuestion() const
{
    return u"是否取消产品资料登记操作?"_s;
}
