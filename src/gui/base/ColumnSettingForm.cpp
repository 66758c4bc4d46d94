/*
 * Column chooser dialog. On show it opens its own connection to the current database, lists the
 * fields of ViewName except row-version fields, all ticked, then unticks those missing from the
 * stored layout section in the customer ini file. The buttons tick all, untick all, save or
 * cancel. Saving writes the ticked names as the section's keys with empty values, so reading the
 * section back yields the names.
 */
#include "gui/base/ColumnSettingForm.h"
#include "gui/base/Skin.h"

#include "core/statements/ListStatements.h"
#include "ui_ColumnSettingForm.h"

#include "core/base/IniFile.h"
#include "core/data/Connection.h"
#include "core/data/DbError.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/Tdm.h"
#include "gui/base/GridLayout.h"
#include "gui/base/Messages.h"
#include "gui/base/Messages.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

namespace {
// ItemHeight is the row height and also the extra width on each side of an item; FontCellHeight
// bounds the font's line height.
constexpr int ItemHeight = 20;
constexpr int FontCellHeight = 20;
}

TfrmColumnSettingForm::TfrmColumnSettingForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmColumnSettingForm>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setFixedSize(502, 283);

    ApplySkin();
    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(40, 40));

    // The font is as high as a row: the largest pixel size whose line fits 20 pixels.
    QFont font = m_ui->chklst->font();
    // Counts down from 20 and keeps the first size whose line height fits; if none fits down to 7,
    // the loop ends with pixel size 7.
    for (int size = FontCellHeight; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= FontCellHeight)
            break;
    }
    m_ui->chklst->setFont(font);

    connect(m_ui->RzBitBtn5, &QPushButton::clicked, this, &TfrmColumnSettingForm::checkAll);
    connect(m_ui->RzBitBtn2, &QPushButton::clicked, this, &TfrmColumnSettingForm::uncheckAll);
    connect(m_ui->RzBitBtn3, &QPushButton::clicked, this, &TfrmColumnSettingForm::saveChoice);
    connect(m_ui->RzBitBtn4, &QPushButton::clicked, this, &TfrmColumnSettingForm::cancel);
}

TfrmColumnSettingForm::~TfrmColumnSettingForm() = default;

QListWidget *TfrmColumnSettingForm::chklst() const
{
    return m_ui->chklst;
}

void TfrmColumnSettingForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    try {
        FormShow();
    } catch (const DbError &e) {
        // Reported here rather than thrown out of a show event; the list stays empty.
        ShowErrorText(e.text());
    }
}

void TfrmColumnSettingForm::FormShow()
{
    QListWidget *list = m_ui->chklst;
    list->clear();

    // A separate connection on CurrentConnectionString, which takes the password already held by
    // the data module's connection when dm exists.
    Connection connection;
    connection.setConnectionString(CurrentConnectionString);
    if (dm)
        connection.sharePasswordOf(*dm->adc);
    connection.Open();
    Query query(&connection);
    // Only the fields of the result are used below.
    query.setSql(ListStatements::Shape(ViewName));
    query.Open();
    const QFontMetrics metrics(list->font());
    for (const Field &f : query.fields()) {
        if (RowVersion::IsField(f.name))
            continue;
        auto *item = new QListWidgetItem(f.name, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        // The width is the text advance plus 40 pixels, so a name 60 pixels wide gets a 100 by 20
        // item.
        item->setSizeHint(QSize(metrics.horizontalAdvance(f.name) + 2 * ItemHeight, ItemHeight));
    }
    query.Close();

    const QStringList keys = IniFile(CustomerIniFile()).ReadSection(GridLayoutKey(ViewName, OwnerName));
    // With no stored section every field stays ticked.
    if (keys.isEmpty())
        return;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        // Matches the field name against the section's keys, case-sensitively; fields not in the
        // section are unticked.
        item->setCheckState(keys.contains(item->text(), Qt::CaseSensitive) ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmColumnSettingForm::checkAll()
{
    for (int i = 0; i < m_ui->chklst->count(); ++i)
        m_ui->chklst->item(i)->setCheckState(Qt::Checked);
}

void TfrmColumnSettingForm::uncheckAll()
{
    for (int i = 0; i < m_ui->chklst->count(); ++i)
        m_ui->chklst->item(i)->setCheckState(Qt::Unchecked);
}

void TfrmColumnSettingForm::saveChoice()
{
    IniFile ini(CustomerIniFile());
    QList<std::pair<QString, QString>> shown;
    for (int i = 0; i < m_ui->chklst->count(); ++i) {
        const QListWidgetItem *item = m_ui->chklst->item(i);
        if (item->checkState() == Qt::Checked)
            shown.append({item->text(), QString()});
    }
    // One write for the whole choice: a failure part way must not leave a
    // section with the first columns only. No choice erases the section.
    if (!ini.WriteSection(GridLayoutKey(ViewName, OwnerName), shown)) {
        // A failed write leaves the dialog open and shows the ini file's own error text.
        ShowPlainMessage(this, ini.errorString(), u"Message"_s, QMessageBox::Warning);
        return;
    }
    // Reached after the empty section has been written: the dialog stays open with the warning,
    // and the next show ticks every field again because the section is gone.
    if (shown.isEmpty()) {
        ShowMessageBox(this, u"至少有一项打 \"√\"!"_s, 1);
        return;
    }
    accept();
}

void TfrmColumnSettingForm::cancel()
{
    reject();
}
