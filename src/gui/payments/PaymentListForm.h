#pragma once

#include "core/due/DueListModel.h"
#include "gui/base/ListWindow.h"

#include <functional>
#include <memory>

namespace Ui {
class frmPaymentListForm;
}

class BalanceChart;
class DataGrid;
class QDateEdit;
class QLineEdit;
class Query;

// The income and expense window, an MDI child of the main window (module code
// "0201" in its Hint). The first tab lists the items with new/edit/delete/search
// and a saved grid layout; the second shows the due list of a period with
// totals, Ignore marks, a group filter, printing and an .xls export.
class TfrmPaymentListForm : public TListWindow
{
    Q_OBJECT
public:
    // Asks for the name of the export file and gives the chosen filter; empty when cancelled.
    // Asks for the file to export to, starting in folder.
    using SaveFileChooser =
        std::function<QString(QWidget *parent, const QString &folder, const QString &filter, QString *selectedFilter)>;

    TfrmPaymentListForm(QWidget *owner, const QString &mode);
    ~TfrmPaymentListForm() override;

    // An item was added, edited or deleted since the due list was last computed.
    bool ItemsChanged = false;

    void SetSaveFileChooser(SaveFileChooser chooser);

    static ListWindowDescription Description();

    void pgListChange(int index);

    void btnYearPriorClick();
    void btnMonthPriorClick();
    void btnThisMonthClick();
    void btnMonthNextClick();
    void btnYearNextClick();
    void dtpBeginChange();
    void dtpEndChange();
    void grdDueDblClick(int row);
    void btnEditItemClick();
    void btnFilterGroupClick();
    void btnPrintClick();
    void btnExportClick();
    void btnExportDefinitionsClick();
    void btnStartingBalanceClick();
    void btnChartClick(bool show);
    void cboSpanChange(int index);

    // Recomputes the due list for the period and group filter and shows it.
    void RefreshDueList();
    // Writes the due grid's visible columns and every row as an Excel workbook;
    // a failure is reported to the user and gives false.
    bool ExportDueList(const QString &fileName);
    // The item definitions as the list shows them, in the same file types.
    bool ExportDefinitions(const QString &fileName);

    const DueList &dueList() const { return m_dueModel->dueList(); }
    bool DueListComputed() const { return m_dueComputed; }
    // The due rows in the order the grid shows them.
    QList<DueRow> DisplayedDueRows() const;
    // The period as the report receives it: from-date " to " to-date, short format.
    QString PeriodText() const;
    // The book and the search in force, above the exported items.
    QStringList DefinitionHeadingLines() const;

    DataGrid *grdDue() const;
    // The due rows the due grid shows.
    DueListModel *dueModel() const { return m_dueModel; }
    BalanceChart *chart() const { return m_chart; }
    PeriodSpan span() const { return m_span; }
    QDateEdit *dtpBegin() const;
    QDateEdit *dtpEnd() const;
    QLineEdit *edtIncome() const;
    QLineEdit *edtExpense() const;
    QLineEdit *edtEndingBalance() const;
    QLineEdit *edtOpeningBalance() const;
    // Panel 0 to 2 of sDueBar.
    QString DueStatusText(int panel) const;

Q_SIGNALS:
    // After every computation of the due list that reached the grid.
    void DueListRefreshed();

protected:
    void RowsChanged() override;

private:
    void setupDueGrid();
    void setupChartAndSpan();
    void showSpanTexts();
    // Moves the period by months for the span and recomputes.
    void shiftPeriod(DueList &due, int months);
    void colourDataCell(int row, int column, QColor &background, QColor &text) const;
    void colourDueCell(int row, int column, QColor &background, QColor &text) const;
    // Runs a change of the period or filter followed by a computation; when it
    // fails, the tab keeps the new period and filter with an empty list and the reason.
    void recompute(const std::function<void(DueList &)> &change);
    // After a failed computation: tells the user why the list cannot be printed
    // or exported (action) and gives true.
    bool refuseFailedList(const QString &action);
    void showDueList();
    void showPeriod();
    void showTotals();
    std::unique_ptr<Ui::frmPaymentListForm> m_ui;
    QWidget *m_tabDue;
    DueListModel *m_dueModel;
    BalanceChart *m_chart = nullptr;
    PeriodSpan m_span = PeriodSpan::Month;
    bool m_dueComputed = false;
    SaveFileChooser m_saveFileChooser;
};
