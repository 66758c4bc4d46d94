#pragma once

#include "core/data/SqlText.h"
#include "gui/base/TTBas.h"

class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class Query;

// Base of the editing dialogs: one row of a table, opened on first show and
// posted on save. Mode 1 appends a new row, Mode 0 edits the row whose key is
// KeyValue. Action1 (Ctrl+S) saves, Action2 (Esc) and the window's close box
// ask the descendant's cancel question. Ends with OK once the row is posted,
// with Cancel otherwise; a row that cannot be opened ends it with Cancel.
class TEditForm : public TTBas
{
    Q_OBJECT
public:
    explicit TEditForm(QWidget *parent = nullptr);
    ~TEditForm() override;

    // Set by the caller before showing: 1 for a new row, 0 to edit the row
    // whose key is KeyValue.
    int Mode = 1;
    QString KeyValue;

    // Opens the row the first time the dialog is shown; a restored window keeps
    // its pending row and typed values.
    void FormShow() override;
    // Save: validates, writes the fields into the row and posts it, then closes
    // with OK. A failing post throws and leaves the dialog open with the row
    // still pending, so a later save can succeed. A row someone else changed
    // meanwhile is not saved: the editor says so and offers to reload the
    // stored values (ReloadRow); one deleted meanwhile is told. Either way
    // the dialog stays open with what was typed unless reloading was chosen.
    void Action1Execute();
    // The question after a refused save of a row someone else changed.
    static QString ReloadQuestion();
    // Close: asks the cancel question; on Yes closes with Cancel.
    void Action2Execute();
    // Closing with Cancel discards the pending row.
    void reject() override;

    QAction *Action1() const { return m_action1; }
    QAction *Action2() const { return m_action2; }

protected:
    // The buttons of the form that run Action1 and Action2.
    void BindButtons(QAbstractButton *save, QAbstractButton *close);
    // Opens RowQuery() on sql and starts the pending row: an appended row in
    // Mode 1, the selected row in edit in Mode 0.
    void OpenRowQuery(const SqlClause &statement);

    // Fields shown and edited as the text of one column of the row. Bound
    // fields are filled once the row is open (LoadBoundFields) and written back
    // before the post; a text column declared with a length (VARCHAR(50)) holds
    // its edit to that many characters. A label only shows the value.
    void BindField(QLineEdit *edit, const QString &column);
    void BindField(QComboBox *box, const QString &column);
    void BindField(QLabel *label, const QString &column);
    void LoadBoundFields();
    void WriteBoundFields();

    // The query holding the pending row.
    virtual Query *RowQuery() const = 0;
    // Runs the select of the row and fills the fields; may throw DbError.
    virtual void OpenRow() = 0;
    // Shows the first failing check and gives false.
    virtual bool ValidateRow() { return true; }
    // Copies the fields into the pending row before it is posted; by default
    // the bound fields.
    virtual void WriteRow() { WriteBoundFields(); }
    // Posts the pending row; may throw DbError.
    virtual void PostRow();
    // Reads the row again, with its current version, and shows it.
    void ReloadRow();
    // The cancel question, in the editor's own language.
    virtual QString CancelQuestion() const = 0;
    // Asks the cancel question; true for Yes.
    virtual bool ConfirmCancel();

    void closeEvent(QCloseEvent *event) override;

private:
    struct Binding
    {
        QWidget *widget;
        QString column;
    };
    QList<Binding> m_bindings;
    QAction *m_action1;
    QAction *m_action2;
    bool m_shown = false;
    bool m_rowOpen = false;
    // Saved, or the cancel question answered Yes: the close asks nothing more.
    bool m_closing = false;
};
