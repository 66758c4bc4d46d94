#pragma once

#include "core/due/DueListModel.h"
#include "gui/payments/GridExport.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class frmPaymentListForm;
}

class BalanceChart;
class DataGrid;
class QDateEdit;
class QDialog;
class QLineEdit;

// The due tab of the income and expense window: the due list of a period with
// totals, Ignore marks, a group filter, the balance chart, printing and export.
// Every output reads the one model the grid and the chart show.
class QMenu;

class DueTab : public QWidget
{
    Q_OBJECT
public:
    // Runs a dialog of the tab modally and gives its result; tests answer it.
    using DialogRunner = std::function<int(QDialog *)>;

    // owner is the window the tab's dialogs and messages belong to.
    DueTab(QWidget *owner, DialogRunner runDialog);
    ~DueTab() override;

    void SetSaveFileChooser(ExportFileChooser chooser);

    // An item was added, edited or deleted since the due list was last computed.
    bool ItemsChanged = false;

    // The tab comes into view: the first time it computes the list for this
    // month; later it computes it again when the items changed meanwhile.
    void Shown();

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
    void btnStartingBalanceClick();
    void btnChartClick(bool show);
    // What happened to the occurrence of the current row, recorded in the book.
    void skipOccurrence();
    void paidOccurrence();
    void changeOccurrence();
    // Removes the recorded state of the current row's occurrence, after a question.
    void backToSchedule();
    void cboSpanChange(int index);

    // Recomputes the due list for the period and group filter and shows it.
    void RefreshDueList();
    // Writes the due grid's visible columns and every row, then the totals, as
    // a workbook or CSV by the name's extension; a failure is reported to the
    // user and gives false.
    bool ExportDueList(const QString &fileName);

    const DueList &dueList() const { return m_dueModel->dueList(); }
    bool DueListComputed() const { return m_dueComputed; }
    // The due rows in the order the grid shows them.
    QList<DueRow> DisplayedDueRows() const;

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

private:
    void setupDueGrid();
    void setupChartAndSpan();
    void showSpanTexts();
    // Moves the period by months for the span and recomputes.
    void shiftPeriod(DueList &due, int months);
    void colourDueCell(int row, int column, QColor &background, QColor &text) const;
    void setupOccurrenceMenu();
    void showOccurrenceMenu(const QPoint &at);
    void recordOccurrence(OccurrenceState::Kind kind);
    void refreshKeepingRow(int row);
    // Runs a store of the row's occurrence, then refreshes keeping the row, a
    // refusal too (and passes it on).
    void storeKeepingRow(int row, const std::function<void()> &store);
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
    DueListModel *m_dueModel;
    QWidget *m_owner;
    DialogRunner m_runDialog;
    BalanceChart *m_chart = nullptr;
    PeriodSpan m_span = PeriodSpan::Month;
    bool m_dueComputed = false;
    ExportFileChooser m_saveFileChooser;
    QMenu *m_occurrenceMenu = nullptr;
};
