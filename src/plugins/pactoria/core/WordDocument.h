#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <variant>

// Character formatting: what a run carries, what a paragraph mark carries and
// what the insertion point gives the next typed text.
struct RunFormat
{
    QString font;
    double size = 10.5; // points
    bool bold = false;

    bool operator==(const RunFormat &) const = default;
};

struct TextRun
{
    QString text;
    RunFormat format;
};

enum class Alignment { Left, Center, Right, Justify };

struct ParagraphFormat
{
    // The first-line indent is kept in the unit it was last set in.
    bool firstLineInChars = false;
    double firstLineIndent = 0; // points, or characters when firstLineInChars
    double leftIndentChars = 0;
    double rightIndentChars = 0;
    Alignment alignment = Alignment::Left;
    // Off: the explicit spacing applies, which is none here.
    bool spaceBeforeAuto = false;
    bool spaceAfterAuto = false;
};

struct Paragraph
{
    QList<TextRun> runs;
    ParagraphFormat format;
    RunFormat mark; // the paragraph mark's own format

    QString text() const;
};

enum class VMerge { None, Restart, Continue };

struct TableCell
{
    QList<Paragraph> paragraphs; // never empty
    double width = 0;            // points
    int gridSpan = 1;
    VMerge vMerge = VMerge::None;

    bool isEmpty() const;
};

struct TableRow
{
    QList<TableCell> cells;
};

struct Table
{
    QList<TableRow> rows;
    QList<double> gridWidths;  // points, one per grid column
    double preferredWidth = 0; // points; 0 lets the columns decide
    double leftIndent = 0;     // points
    bool fixedLayout = false;
    bool gridBorders = false; // single lines around and between all cells
};

using Block = std::variant<Paragraph, Table>;

// Word's unit numbers for the selection's moves.
enum class WdUnit { Character = 1, Line = 5, Story = 6 };

// A word-processor document reduced to what the contract needs, with a
// selection that is moved, typed into and formatted the way Word's Selection
// object does it. A line is a whole paragraph here (there is no page layout);
// character moves stay inside their paragraph. Tables are numbered from 1 in
// document order, cells as Word's Cell(row, column) after merges.
class WordDocument
{
public:
    // A4 portrait; Word's Chinese default margins (2.54 cm, 3.17 cm).
    static constexpr double PageWidth = 595.3;
    static constexpr double PageHeight = 841.9;
    static constexpr double MarginTopBottom = 72;
    // Narrow enough that the contract's tables fit between the margins.
    static constexpr double MarginLeftRight = 51;
    static constexpr double TextWidth = PageWidth - 2 * MarginLeftRight;

    // An empty paragraph in 宋体 10.5 points with the insertion point in it.
    WordDocument();

    const QList<Block> &Body() const { return m_body; }
    RunFormat TypingFormat() const { return m_typing; }
    QString SelectedText() const;

    void EndKey(WdUnit unit, bool extend = false);
    void HomeKey(WdUnit unit, bool extend = false);
    void MoveLeft(WdUnit unit, int count = 1, bool extend = false);
    // From a cell selection: extends the selection by count cells along the row.
    void MoveRight(WdUnit unit, int count = 1, bool extend = false);
    // Moves a cell selection count rows down in its grid column (extending it).
    void MoveDown(WdUnit unit, int count = 1, bool extend = false);
    void TypeText(const QString &text);
    void TypeParagraph();

    // Selection.Font; on an insertion point they set the typing format.
    void SetFontName(const QString &name);
    void SetFontSize(double size);
    void ToggleBold();

    // Selection.ParagraphFormat, on every paragraph the selection touches.
    void SetSpaceBeforeAuto(bool on);
    void SetSpaceAfterAuto(bool on);
    void SetFirstLineIndent(double points);
    void SetCharacterUnitFirstLineIndent(double chars);
    void SetCharacterUnitLeftIndent(double chars);
    void SetCharacterUnitRightIndent(double chars);
    void SetAlignment(Alignment alignment);

    // Tables.Add at the selection's paragraph: fixed column widths over the text
    // width and single grid lines, as Word's default table behaviour does.
    void AddTable(int rows, int columns);
    int TablesCount() const;
    Table &Tables(int index);
    const Table &Tables(int index) const;
    const TableCell &Cell(int table, int row, int column) const;
    // Cell(row, column).Range.Text: one paragraph in the format of the cell's mark.
    void SetCellText(int table, int row, int column, const QString &text);
    void SelectCell(int table, int row, int column);
    void SelectTable(int table);
    // The whole columns the selection lies in.
    void SelectColumn();
    // Joins the selected cells: along a row into one cell spanning their grid
    // columns, down a column by vertical merging; non-empty contents are kept in order.
    void MergeCells();
    // Columns.PreferredWidth, in points, for the columns of the selection.
    void SetColumnsPreferredWidth(double points);

private:
    // A paragraph of the body (row < 0; block is its index) or of a table cell.
    struct Place
    {
        qsizetype block = 0;
        int row = -1;
        int cell = -1;
        qsizetype paragraph = 0;

        bool operator==(const Place &) const = default;
    };
    // A block of cells in grid coordinates, rows and grid columns inclusive.
    struct CellBlock
    {
        int top, bottom, firstGrid, lastGrid;
    };

    const Paragraph &paragraphAt(const Place &place) const;
    Paragraph &paragraphAt(const Place &place);
    qsizetype tableBlock(int index) const;
    Table &selectedTable();
    static int gridStart(const TableRow &row, int cell);
    static int cellAtGrid(const TableRow &row, int grid);
    static bool overlaps(const TableRow &row, int cell, int firstGrid, int lastGrid);
    CellBlock selectedBlock() const;
    QList<std::pair<int, int>> selectedCellIndexes() const; // (row, cell)
    QList<Paragraph *> selectedParagraphs();
    void collapseTo(const Place &place, qsizetype offset);
    void selectCells(qsizetype block, int anchorRow, int anchorGrid, int activeRow, int activeGrid);
    void changeFont(const std::function<void(RunFormat &)> &change);
    void changeParagraphs(const std::function<void(ParagraphFormat &)> &change);

    QList<Block> m_body;
    RunFormat m_typing;

    // The selection: characters [min, max) of one paragraph, max = length + 1
    // taking in the paragraph mark; or, when m_cellSelection, a block of cells.
    Place m_place;
    qsizetype m_anchor = 0;
    qsizetype m_active = 0;
    bool m_cellSelection = false;
    int m_anchorRow = 0;
    int m_anchorGrid = 0;
    int m_activeRow = 0;
    int m_activeGrid = 0;
};
