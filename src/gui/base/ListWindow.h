#pragma once

#include "core/statements/ListStatements.h"
#include "core/data/SqlText.h"
#include "gui/base/EditForm.h"
#include "gui/base/TTBas.h"

#include <QMap>
#include <QSet>
#include <QStyle>

#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class frmListWindow;
}

class DataGrid;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolButton;
class Query;
class TQueryForm;

// The toolbar buttons of the family, left to right.
enum class ListButton { New, Edit, Delete, Search, Custom, Help, Close };

// A message box of a list window: its text and caption (information icon).
struct ListMessage
{
    QString text;
    QString caption;
};

class TListWindow;

// A toolbar button of one member, beside the family's, before Close.
struct ListExtraButton
{
    QString objectName;
    QString caption; // with its Alt letter, "Export(&X)"
    QString toolTip;
    QStyle::StandardPixmap picture = QStyle::SP_DialogSaveButton;
    // Entered through the handler guard.
    std::function<void(TListWindow *window)> handler;
};

// Everything that makes one member of the list-window family.
struct ListWindowDescription
{
    // Object name of the window; the second half of the grid layout key.
    QString componentName;
    // Its rows, their delete and in-use check: the area's statements.
    ListSource source;
    // Rows that take others with them: a line added to the delete question for
    // the keys to go (empty: nothing to add), and what goes with one row,
    // deleted in the same transaction just before it. Unset: the row alone.
    std::function<QString(const QStringList &keys)> deleteNote;
    std::function<void(const QString &key)> deleteAlso;

    QString caption;
    QString title;
    QString subtitle;
    QString pageCaption;
    QStyle::StandardPixmap picture = QStyle::SP_FileDialogListView;
    // Object names of the header labels, the page control and its page where
    // a member names them otherwise (empty: the family's Label3, Label1,
    // Image1, RzPageControl1, TabSheet1); the picture on the left of the title.
    QString titleName;
    QString subtitleName;
    QString pictureName;
    QString pageControlName;
    QString pageName;
    bool pictureFirst = false;

    QList<ListButton> visibleButtons;
    // Captions that differ from the English ones of the form.
    QMap<ListButton, QString> buttonCaptions;
    QList<ListExtraButton> extraButtons;

    // %N is the number of rows, %K the current row's number.
    QString recordCountText;
    QString scrollText;
    ListMessage noData;
    ListMessage noSelection;
    ListMessage deleteQuestion;

    // Shown when the source's check finds a row still in use; the row is kept.
    ListMessage inUse;

    // The editor of one row: mode 1 new, mode 0 the row whose key is given.
    std::function<std::unique_ptr<QDialog>(QWidget *owner, int mode, const QString &key)> editor;
    // The search dialog; empty for a member without search.
    std::function<std::unique_ptr<TQueryForm>(QWidget *owner)> queryDialog;
};

// The editor factory of a member whose editor is a TEditForm.
template<class Editor>
auto EditorOf()
{
    return [](QWidget *owner, int mode, const QString &key) {
        auto editor = std::make_unique<Editor>(owner);
        editor->Mode = mode;
        editor->KeyValue = key;
        return std::unique_ptr<QDialog>(std::move(editor));
    };
}

// The family of list windows (MDI children of the main window): the rows of one
// view in a grid with a saved layout, a search filter, toolbar operations that
// ask for rights under the module code the main window keeps in "Hint", and a
// column chooser. A member is a description; the window does the rest.
class TListWindow : public TTBas
{
    Q_OBJECT
public:
    // Shows an editor or a search dialog modally and gives its result. Tests
    // replace it to drive the dialog without a nested event loop.
    using DialogRunner = std::function<int(QDialog *)>;

    TListWindow(QWidget *owner, const QString &mode, ListWindowDescription description);
    ~TListWindow() override;

    const ListWindowDescription &description() const { return m_description; }
    const QString ViewName;
    const QString TableName;
    const QString KeyField;
    // Clauses of the last search, appended to the list query, and the same
    // search in words for the status bar.
    SqlClause WhereText;
    QString WhereWords;
    QString Mode;

    void SetDialogRunner(DialogRunner runner);

    // Runs the list query with the current filter and rebuilds the grid.
    void LoadList();
    void SBAddClick();
    void SBEditClick();
    void deleteSelectedRows();
    void SBPrintClick();
    void BtnBulletsClick();
    void SBExitClick();
    void grdDataDblClick(int row);
    void aq_DataAfterScroll();
    // Drops the search filter and lists every row again.
    void ClearFilter();

    DataGrid *grdData() const;
    Query *aq_Data() const { return m_aqData; }
    QTabWidget *pageControl() const;
    QStatusBar *sBar() const;
    QToolButton *toolButton(ListButton button) const;
    // The first panel of the status bar, and the filter in force as the second shows it.
    QString StatusText() const;
    QString FilterText() const;
    QString HeaderTitle() const;
    QString HeaderSubtitle() const;

protected:
    void setHeader(const QString &title, const QString &subtitle);
    // The module code followed by the operation code ("01" new ... "04" search).
    QString RightCode(const char *operation) const;
    int RunDialog(QDialog *dialog);
    // After a row was saved or deleted through the toolbar.
    virtual void RowsChanged() {}
    // Shorter than its design, the window keeps only the title line of its
    // header, so its lists keep their rows on small screens.
    void resizeEvent(QResizeEvent *event) override;

private:
    void setStatus(const QString &text);
    QString countText(const QString &pattern) const;
    bool rowInUse(const QString &key);
    // The key as the statements bind it.
    QVariant keyValue(const QString &key) const;
    QSet<QString> keys() const;
    // version: the one the list read, checked before the delete; none for a
    // table without versions.
    void deleteRow(const QString &key, const std::optional<QVariant> &version);
    // The delete question; selected rows out of sight are listed under it.
    QString deleteQuestionText(QList<int> rows) const;

    ListWindowDescription m_description;
    std::unique_ptr<Ui::frmListWindow> m_ui;
    Query *m_aqData;
    QLabel *m_statusPanel;
    QLabel *m_filterPanel;
    QToolButton *m_clearFilter;
    DialogRunner m_runner;
    int m_designHeight = 0;
};
