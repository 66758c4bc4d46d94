#pragma once

#include "core/data/SqlText.h"
#include "core/values/Money.h"
#include "gui/base/EditForm.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace Ui {
class frmPaymentEditForm;
}

class QDate;
class QDialog;
class Query;

// Creates one income or expense item or changes one. Group and frequency are
// chosen in a floating picker panel (pelSelect) inside the dialog, never typed.
// Mode 1 creates an item, Mode 0 changes the item whose IncID is KeyValue.
// Ends with OK once the row is posted, with Cancel otherwise.
class TfrmPaymentEditForm : public TEditForm
{
    Q_OBJECT
public:
    // Characters of an item's description, as the book's column holds them.
    static constexpr int DescriptionLength = 255;

    explicit TfrmPaymentEditForm(QWidget *parent = nullptr);
    ~TfrmPaymentEditForm() override;

    // Save (Ctrl+S) and Close (Esc).
    void btnSaveClick();
    void btnCloseClick();
    void chkEndClick();
    // The picker buttons; mouse is the pointer in the editor's client coordinates.
    void btnSelectGroupClick(const QPoint &mouse);
    void selectFrequency(const QPoint &mouse);
    void btnSearchClick();
    void btnCustomClick();
    // Adds a group through the group editor; the saved group becomes the
    // picker's current row, ready to be chosen.
    void btnNewGroupClick();
    // Takes the group or frequency of a grid row; -1 means the current row.
    void grdSelectDblClick(int row);
    void imgCloseClick();
    // Removes the state chosen in the list of recorded occurrences, after a question.
    void btnRemoveStateClick();

    // The list the picker shows (xt_tc_group or xt_tc_due) and its name filter.
    QString SelectTable() const { return m_selectTable; }
    SqlClause SelectFilter() const { return m_selectFilter; }
    QVariant GroupID() const { return m_groupId; }
    QVariant FrequencyID() const { return m_frequencyId; }
    Query *aqPayment() const { return m_aqPayment; }
    Query *aqSelect() const { return m_aqSelect; }

    // Shows the group editor modally and gives its result. Tests replace it to
    // drive the editor without a nested event loop.
    using DialogRunner = std::function<int(QDialog *)>;
    void SetDialogRunner(DialogRunner runner);

    // The refusal of a repeating item whose end lies before its start.
    static QString EndBeforeBeginText(const QDate &begin, const QDate &end);
    // The message for typed text that is no amount the book stores, and for an
    // amount not above zero; every field of an item's amount says the same.
    static QString AmountFormatText();
    static QString AmountNotAboveZeroText();

protected:
    Query *RowQuery() const override { return m_aqPayment; }
    void OpenRow() override;
    // Checks in the fixed order; shows the first failure.
    bool ValidateRow() override;
    void WriteRow() override;
    QString CancelQuestion() const override;

private:
    QList<QObject *> m_eventHooks;
    void openNew();
    void openEdit();
    void setTitle(const QString &title);
    Money amount() const;
    // False only for a frequency that falls due once.
    bool frequencyRepeats();
    // The rules of the day in the month apply only to frequencies that step by months.
    void showDayRules();
    void loadStates();
    // The amount box shows the row's Amount: in full while it is edited, else as "#.##".
    void showAmount(bool editing);
    void amountEdited(const QString &text);
    void selectList(const QString &table);
    void loadSelect();
    void showPicker(const QPoint &topLeft);
    void dragPicker(QEvent *event);
    void movePicker(const QPoint &topLeft);
    bool isGroupList() const;

    std::unique_ptr<Ui::frmPaymentEditForm> m_ui;
    Query *m_aqPayment;
    Query *m_aqView;
    Query *m_aqSelect;
    QVariant m_groupId;
    QVariant m_frequencyId;
    QString m_selectTable;
    SqlClause m_selectFilter;
    DialogRunner m_runner;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_dragOrigin;
};
