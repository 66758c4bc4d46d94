/*
 * Builds the income and expense list window from the description it hands to its list base, then
 * adds the due tab as a second page and colours negative amounts in the grid. Returning to the
 * first tab reloads the list and goes back to the row that was current. Deleting items also
 * deletes their recorded occurrences. RowsChanged only flags the due tab. The export of
 * definitions and the due tab both get their file chooser through SetSaveFileChooser.
 */
#include "gui/payments/PaymentListForm.h"

#include "core/data/CurrentAccount.h"

#include "core/statements/ItemStatements.h"
#include "core/data/Query.h"
#include "core/data/Tdm.h"
#include "core/due/OccurrenceBook.h"
#include "core/values/StoredValue.h"
#include "gui/base/DataGrid.h"
#include "gui/base/HandlerGuard.h"
#include "gui/payments/DueTab.h"
#include "gui/payments/GridExport.h"
#include "gui/payments/PaymentEditForm.h"
#include "gui/payments/PaymentQueryForm.h"

#include <QStyle>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

const QColor AlertColour(255, 89, 89);

Money moneyOf(const QVariant &value)
{
    return StoredValue::toMoney(value);
}

} // namespace

TfrmPaymentListForm::TfrmPaymentListForm(QWidget *owner, const QString &mode)
    : TListWindow(owner, mode, Description()),
      m_dueTab(new DueTab(this, [this](QDialog *dialog) { return RunDialog(dialog); }))
{
    pageControl()->addTab(m_dueTab, u"Due list"_s);
    grdData()->setCellStyleHook([this](int row, int column, QColor &background, QColor &text) {
        colourDataCell(row, column, background, text);
    });
    connect(pageControl(), &QTabWidget::currentChanged, this, Guarded(this, &TfrmPaymentListForm::pgListChange));
    // An empty chooser makes this window fall back to its default save dialog.
    SetSaveFileChooser({});
}

ListWindowDescription TfrmPaymentListForm::Description()
{
    ListWindowDescription d;
    d.componentName = u"frmPaymentListForm"_s;
    d.source = ItemStatements::ItemList();
    d.caption = u"Income & Expense"_s;
    d.title = u"Income and payment"_s;
    d.subtitle = u"Record your payment Info"_s;
    d.pageCaption = u"Income and Expense"_s;
    d.picture = QStyle::SP_FileDialogDetailedView;
    d.titleName = u"lblTopic"_s;
    d.subtitleName = u"lblTopicDescrib"_s;
    d.pictureName = u"imgTopic"_s;
    d.pageControlName = u"pgList"_s;
    d.pageName = u"tabList"_s;
    d.pictureFirst = true;
    d.visibleButtons = {ListButton::New,    ListButton::Edit,   ListButton::Delete,
                        ListButton::Search, ListButton::Custom, ListButton::Close};
    d.extraButtons = {{u"SBExport"_s, u"Export(&X)"_s, u"Alt+X"_s, QStyle::SP_DialogSaveButton, [](TListWindow *w) {
                           static_cast<TfrmPaymentListForm *>(w)->btnExportDefinitionsClick();
                       }}};
    d.recordCountText = u"Record count:%N."_s;
    d.scrollText = u" Record count: %N"_s;
    d.noData = {u"No Data"_s, u"message"_s};
    d.noSelection = {u"please select the data you want to delete."_s, u"Message"_s};
    d.deleteQuestion = {u"do you want to delete the record?"_s, u"Message"_s};
    // An item goes with what was recorded for its occurrences.
    d.deleteNote = [](const QStringList &keys) {
        int states = 0;
        for (const QString &key : keys)
            states += OccurrenceBook::CountOfItem(dm->adc, key.toLongLong());
        return states == 0 ? QString()
                           : u"%1 recorded occurrence(s) of the chosen item(s) are deleted with them."_s.arg(states);
    };
    // Runs once for each deleted key and removes occurrences only when the item has at least one.
    d.deleteAlso = [](const QString &key) {
        if (OccurrenceBook::CountOfItem(dm->adc, key.toLongLong()) > 0)
            OccurrenceBook::RemoveAllOfItem(dm->adc, key.toLongLong());
    };
    d.editor = EditorOf<TfrmPaymentEditForm>();
    d.queryDialog = [](QWidget *owner) { return std::make_unique<TfrmPaymentQueryForm>(owner); };
    return d;
}

void TfrmPaymentListForm::RowsChanged()
{
    // Only sets a flag on the due tab; no due list is built here.
    m_dueTab->ItemsChanged = true;
}

TfrmPaymentListForm::~TfrmPaymentListForm() = default;

void TfrmPaymentListForm::SetSaveFileChooser(SaveFileChooser chooser)
{
    // Only this window swaps an empty chooser for the default dialog. The due tab receives the
    // chooser exactly as it was given, which may be empty.
    m_saveFileChooser = chooser ? chooser : SaveDialogChooser();
    m_dueTab->SetSaveFileChooser(std::move(chooser));
}

void TfrmPaymentListForm::colourDataCell(int row, int column, QColor &, QColor &text) const
{
    const DataGrid *grid = grdData();
    // Matches by caption, so only a column titled exactly "Amount" is coloured. A column with no
    // field (negative index) is left as it is.
    if (grid->column(column).caption != u"Amount")
        return;
    const int f = grid->fieldOfColumn(column);
    if (f >= 0 && moneyOf(aq_Data()->value(row, f)).isNegative())
        text = AlertColour;
}

void TfrmPaymentListForm::pgListChange(int index)
{
    // The due tab page sets its own header and returns early, so the item list is not reloaded.
    if (pageControl()->widget(index) == m_dueTab) {
        setHeader(u"Due List"_s, u"Display due list"_s);
        m_dueTab->Shown();
        return;
    }
    setHeader(u"income and expense"_s, u"Definition of income and expense items"_s);
    // Takes the key before LoadList, because reloading moves the current row. An empty list gives
    // an empty key, so no Locate is tried. For example, if item 12 was current, it is current
    // again after the reload as long as it still exists.
    const QString key = aq_Data()->IsEmpty() ? QString() : aq_Data()->text(KeyField);
    LoadList();
    if (!key.isEmpty())
        aq_Data()->Locate(KeyField, key);
}

void TfrmPaymentListForm::btnExportDefinitionsClick()
{
    ExportToChosenFile(this, m_saveFileChooser, [this](const QString &fileName) { return ExportDefinitions(fileName); });
}

QStringList TfrmPaymentListForm::DefinitionHeadingLines() const
{
    // Gives two lines: the book's name, then either the search in force or "Filter: none".
    const QString filter = FilterText();
    return {u"Book: "_s + CurrentAccountName, filter.isEmpty() ? u"Filter: none"_s : filter};
}

bool TfrmPaymentListForm::ExportDefinitions(const QString &fileName)
{
    // The items have no period; the search in force stands in for the filter.
    return ExportAndTell(this, u"The list"_s, fileName, [this, &fileName](QString *error) {
        return ExportGrid(grdData(), fileName, u"Items"_s, {}, error, DefinitionHeadingLines());
    });
}
