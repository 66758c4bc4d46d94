#pragma once

#include "core/data/Query.h"
#include "gui/base/DataGridColumn.h"

#include <QColor>
#include <QList>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class DataGridFooter;
class DataGridModel;
class Query;
class QueryModel;
class QAbstractItemModel;
class QTableView;

// The grid every list shows its rows in: a table over any Qt table model,
// with its own columns bound to the model's fields by name (made at run time
// or described by the caller), whole-row selection (one or several rows), a
// sort state per column for header-click sorting, a footer of sums, a hook
// for cell colours and, where asked, in-place editing of chosen columns.
// Over a Query the view's current row and the query's follow each other.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    // The width of a new column, the same as the default of a stored width.
    static constexpr int DefaultColumnWidth = 100;
    // The colour that list windows give their selected rows.
    static QColor SelectedRowColour() { return QColor(255, 240, 210); }

    using CellStyleHook = std::function<void(int row, int column, QColor &background, QColor &text)>;

    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Shows a table model. Its fields are named by FieldNameRole (else the
    // header text) and typed by FieldTypeRole; cells give their typed value
    // for Qt::EditRole. A QueryModel binds the grid to its query as setDataSet does.
    void setSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const;
    // Shows the query through its QueryModel; the view's current row and the
    // query's follow each other.
    void setDataSet(Query *query);
    Query *dataSet() const;

    // With automatic columns, a model that resets with other fields gets one
    // column per field at once. Off, columns change only through the calls below.
    void setAutoColumns(bool on);
    bool autoColumns() const;

    void clearColumns();
    // One column per field of the model, in field order, captioned with the
    // field name; integer, float and money fields get a sum in the footer.
    // A "Description" column starts at DescriptionWidth().
    void buildColumns();
    // Room for a typical description in the grid's font.
    int DescriptionWidth() const;
    // Columns as the caller describes them, bound by field name.
    void setColumns(const QList<DataGridColumn> &columns);

    int columnCount() const;
    const DataGridColumn &column(int index) const;
    // The column bound to exactly this field name (case-sensitive); -1 when none.
    int columnByField(const QString &fieldName) const;
    // The model's column (for a query: the field index) a column shows; -1 when the model lacks it.
    int fieldOfColumn(int column) const;
    FieldType columnType(int column) const;

    void setColumnVisible(int column, bool visible);
    bool columnVisible(int column) const;
    // Hidden columns keep their width for when they are shown again.
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setColumnCaption(int column, const QString &caption);
    void setColumnFormat(int column, const QString &format);
    void setColumnSummary(int column, GridSummary summary);

    GridSortOrder sortState(int column) const;
    // A column that becomes sorted goes to the end of the sorted list; one
    // that stays sorted keeps its place.
    void setSortState(int column, GridSortOrder order);
    void clearSortStates();
    // Sorted columns in the order they were sorted.
    QList<int> sortedColumns() const;

    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    // Space on the current row then does what a double click on it does: the
    // keyboard's way to choose in a picker or to toggle a due row.
    void setSpaceChoosesRow(bool on) { m_spaceChoosesRow = on; }
    // Selected rows in selection order.
    QList<int> selectedRows() const;
    bool isRowSelected(int row) const;
    // Makes the row current and selects it (in addition, with add and multi-select).
    void selectRow(int row, bool add = false);
    void selectAll();
    void clearSelection();
    // The view's current row; -1 when there is none. After the model resets
    // it is the first row, as for a freshly opened data set.
    int currentRow() const;
    // The one row Edit acts on, always a row shown selected: the current row
    // when selected, else the last selected row (made current); with nothing
    // selected the current row, which is then selected. -1 without rows.
    int rowToActOn();
    // Scrolls the selected rows into view, the first of them surely.
    void revealSelection();
    // Selected rows not (wholly) in view.
    QList<int> rowsOutOfView() const;

    void setFooterVisible(bool visible);
    bool footerVisible() const { return m_footerVisible; }
    // What the footer shows for a sum that would leave the range of its type.
    static QString OutOfRangeText();
    // The summary of a column as the footer shows it; empty for a column without one.
    // Amounts are summed as Money and whole numbers as qlonglong, exactly.
    QString footerText(int column) const;
    QVariant footerValue(int column) const;
    // Where the footer draws a column's cell: under the column as it is
    // scrolled and sized now. Empty for a hidden column.
    QRect footerCellRect(int column) const;

    // An invalid colour leaves selected rows to the palette's highlight.
    void setSelectionColour(const QColor &colour) { m_selectionColour = colour; update(); }
    QColor selectionColour() const { return m_selectionColour; }
    // Called for every painted cell after the selection colour has been applied;
    // invalid colours mean the palette's.
    void setCellStyleHook(CellStyleHook hook);
    void cellColours(int row, int column, QColor &background, QColor &text) const;
    // A cell as shown, and its typed value as the model holds it.
    QString cellText(int row, int column) const;
    QVariant cellValue(int row, int column) const;

    // The columns of these fields are edited in place (double click, F2 or
    // typing), written through the model's setData; empty: the grid is read-only.
    void setEditableColumns(const QStringList &fieldNames);
    QStringList editableColumns() const;
    // Writes a cell edit still open to the model and closes its editor.
    void commitEdit();
    // A value the model refuses (a save that failed) is not lost: the editor
    // opens again on its cell holding what was typed, with the focus; Esc then
    // gives it up. Off, a refused edit closes as any other.
    void setKeepRefusedEdits(bool on) { m_keepRefusedEdits = on; }
    bool keepRefusedEdits() const { return m_keepRefusedEdits; }
    // The field whose value names a row. A refusal may reload the rows: the
    // editor opens again on the row with the same value, and on none when that
    // row is gone. Without it, only on a row the view still holds (it may have
    // moved, but not through a reset).
    void setRowKeyField(const QString &fieldName) { m_rowKeyField = fieldName; }
    QString rowKeyField() const { return m_rowKeyField; }
    // What a reopened editor tells of the cell it covers.
    static QString StoredNowText(const QString &cellText);

    QTableView *view() const { return m_view; }
    // The model the view shows, owned by the grid.
    DataGridModel *model() const { return m_model; }

Q_SIGNALS:
    void ColumnClick(int column);
    // Once the user lets go of a header divider after changing a width.
    void ChangedColumnsWidth();
    // A double click in the rows area; -1 below the last row.
    void DblClick(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Focus given to the grid goes on to its rows. (A focus proxy would put
    // the rows twice into the tab chain and trap Tab between them.)
    void focusInEvent(QFocusEvent *event) override;

private:
    class CellDelegate;
    // An edit the model refused, as it was typed and where.
    struct RefusedEdit
    {
        QPersistentModelIndex cell;
        QString field;
        QVariant key;
        QVariant typed;
    };
    RefusedEdit noteEdit(const QModelIndex &index, const QVariant &typed) const;
    void reopenRefusedEdit(const RefusedEdit &edit);
    QVariant rowKey(int row) const;

    void modelAboutToBeReset();
    void modelReset();
    void queryCurrentChanged(int row);
    void viewCurrentChanged(int row);
    void sectionResized(int logical, int oldSize, int newSize);
    void updateColumn(int column, const std::function<void(DataGridColumn &)> &change);
    void applyHeaderState();
    void syncViewToDataSet();
    int firstVisibleColumn() const;
    // The view's current cell leaves a column that was hidden: the arrow keys
    // cannot move from a hidden cell.
    void keepCurrentOnAVisibleColumn();
    void invalidateSums();
    void computeSums() const;

    QTableView *m_view;
    DataGridModel *m_model;
    DataGridFooter *m_footer;
    QWidget *m_headerViewport;
    QWidget *m_rowsViewport;
    QPointer<Query> m_query;
    QPointer<QueryModel> m_queryModel;
    QColor m_selectionColour;
    CellStyleHook m_cellStyleHook;
    bool m_multiSelect = false;
    bool m_spaceChoosesRow = false;
    bool m_footerVisible = false;
    bool m_keepRefusedEdits = false;
    QString m_rowKeyField;
    bool m_syncing = false;
    bool m_headerPressed = false;
    bool m_widthChanged = false;
    // What the last reset showed: a reset that only brings a new sort order keeps the sums.
    QString m_lastSort;
    int m_lastCount = -1;
    QStringList m_lastFields;
    mutable bool m_sumsValid = false;
    mutable QList<QVariant> m_sums;
};
