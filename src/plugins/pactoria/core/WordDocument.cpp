/*
 * Keeps a Word-like document and a selection on it in memory, driven by calls shaped after Word's
 * selection object. The body is a list of blocks, each a Paragraph or a Table. A Place names a
 * paragraph either in the body (row below 0) or inside a table cell. The selection is either a
 * character range in one paragraph, from m_anchor to m_active, or a block of cells given by anchor
 * and active rows and grid columns; a character offset one past the text takes in the paragraph
 * mark. Edits split runs at the selection's edges, change them and merge equal neighbours again,
 * and m_typing is the format newly typed text gets.
 */
#include "pactoria/core/WordDocument.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Counts the characters over all runs; the paragraph mark is not counted.
qsizetype lengthOf(const Paragraph &p)
{
    qsizetype n = 0;
    for (const TextRun &run : p.runs)
        n += run.text.size();
    return n;
}

// The format the insertion point takes at offset: the character before it, the
// first one at the start, the paragraph mark in an empty paragraph.
RunFormat formatAt(const Paragraph &p, qsizetype offset)
{
    qsizetype end = 0;
    for (const TextRun &run : p.runs) {
        end += run.text.size();
        // Empty runs never match. With runs "ab" and "cd", offset 0 and offset 2 give the format
        // of "ab", and offset 3 gives that of "cd".
        if (offset <= end && !run.text.isEmpty())
            return run.format;
    }
    return p.mark;
}

// Splits the runs so that one starts at pos; returns its index.
qsizetype splitAt(Paragraph &p, qsizetype pos)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < p.runs.size(); ++i) {
        const qsizetype length = p.runs[i].text.size();
        // A position on a run boundary needs no split. With runs "abc" and "de" and pos 1, the
        // first run becomes "a", "bc" is inserted after it, and 1 is returned.
        if (pos == start)
            return i;
        if (pos < start + length) {
            TextRun tail{p.runs[i].text.mid(pos - start), p.runs[i].format};
            p.runs[i].text.truncate(pos - start);
            p.runs.insert(i + 1, tail);
            return i + 1;
        }
        start += length;
    }
    // A position at or past the end returns runs.size(), the index to append at.
    return p.runs.size();
}

// Drops empty runs and appends each run to the previous one when their formats compare equal, so
// the pieces left by splitting join up again.
void normalize(Paragraph &p)
{
    QList<TextRun> runs;
    for (const TextRun &run : std::as_const(p.runs)) {
        if (run.text.isEmpty())
            continue;
        if (!runs.isEmpty() && runs.last().format == run.format)
            runs.last().text += run.text;
        else
            runs.append(run);
    }
    p.runs = runs;
}

// Removes the characters in [from, to). Both ends are first made into run boundaries, so the runs
// between them are exactly the removed text; from must not exceed to.
void removeText(Paragraph &p, qsizetype from, qsizetype to)
{
    const qsizetype first = splitAt(p, from);
    const qsizetype last = splitAt(p, to);
    p.runs.remove(first, last - first);
    normalize(p);
}

} // namespace

QString Paragraph::text() const
{
    QString s;
    for (const TextRun &run : runs)
        s += run.text;
    return s;
}

// True when no paragraph has runs, so a cell whose paragraphs are all empty, or that has no
// paragraphs, counts as empty.
bool TableCell::isEmpty() const
{
    return std::all_of(paragraphs.begin(), paragraphs.end(), [](const Paragraph &p) { return p.runs.isEmpty(); });
}

// Starts with one empty body paragraph whose mark carries the typing format, so the selection has
// a paragraph to sit in.
WordDocument::WordDocument()
{
    m_typing.font = u"宋体"_s;
    Paragraph first;
    first.mark = m_typing;
    m_body.append(first);
}

// A negative row means a body paragraph. Otherwise the block must be a table, and row, cell and
// paragraph index into it; every index must be valid.
const Paragraph &WordDocument::paragraphAt(const Place &place) const
{
    if (place.row < 0)
        return std::get<Paragraph>(m_body[place.block]);
    return std::get<Table>(m_body[place.block]).rows[place.row].cells[place.cell].paragraphs[place.paragraph];
}

Paragraph &WordDocument::paragraphAt(const Place &place)
{
    // The non-const overload reuses the const lookup. The object is non-const here, so casting
    // away the constness is valid.
    return const_cast<Paragraph &>(std::as_const(*this).paragraphAt(place));
}

// Maps a 1-based table number, counted in body order, to its block index. For a body of paragraph,
// table, paragraph, table, table 2 is block 3; a missing number asserts and returns -1.
qsizetype WordDocument::tableBlock(int index) const
{
    int seen = 0;
    for (qsizetype i = 0; i < m_body.size(); ++i) {
        if (std::holds_alternative<Table>(m_body[i]) && ++seen == index)
            return i;
    }
    Q_ASSERT_X(false, "WordDocument", "no such table");
    return -1;
}

int WordDocument::TablesCount() const
{
    return int(std::count_if(m_body.begin(), m_body.end(),
                             [](const Block &b) { return std::holds_alternative<Table>(b); }));
}

Table &WordDocument::Tables(int index)
{
    return std::get<Table>(m_body[tableBlock(index)]);
}

const Table &WordDocument::Tables(int index) const
{
    return std::get<Table>(m_body[tableBlock(index)]);
}

const TableCell &WordDocument::Cell(int table, int row, int column) const
{
    // Row and column are 1-based.
    return Tables(table).rows[row - 1].cells[column - 1];
}

Table &WordDocument::selectedTable()
{
    return std::get<Table>(m_body[m_place.block]);
}

// The first grid column of a cell is the sum of the spans before it. With spans 2, 1, 3, cell 2
// starts at grid 3.
int WordDocument::gridStart(const TableRow &row, int cell)
{
    int grid = 0;
    for (int i = 0; i < cell; ++i)
        grid += row.cells[i].gridSpan;
    return grid;
}

// Checks whether the cell's grid range, from its start to start plus span minus 1, meets the range
// from firstGrid to lastGrid.
bool WordDocument::overlaps(const TableRow &row, int cell, int firstGrid, int lastGrid)
{
    const int start = gridStart(row, cell);
    return start <= lastGrid && start + row.cells[cell].gridSpan - 1 >= firstGrid;
}

// Returns the index of the cell covering the grid column. With spans 2 and 1, grids 0 and 1 give
// cell 0 and grid 2 gives cell 1; a grid past the row gives the last cell.
int WordDocument::cellAtGrid(const TableRow &row, int grid)
{
    int start = 0;
    for (int i = 0; i < row.cells.size(); ++i) {
        start += row.cells[i].gridSpan;
        if (grid < start)
            return i;
    }
    return int(row.cells.size()) - 1;
}

// The block spans the rows from the smaller to the larger of the anchor and active rows. Its grid
// columns are widened to cover the full spans of both end cells.
WordDocument::CellBlock WordDocument::selectedBlock() const
{
    const Table &table = std::get<Table>(m_body[m_place.block]);
    auto range = [&table](int row, int grid) {
        const TableRow &r = table.rows[row];
        const int cell = cellAtGrid(r, grid);
        const int start = gridStart(r, cell);
        return std::pair{start, start + r.cells[cell].gridSpan - 1};
    };
    const auto [a1, a2] = range(m_anchorRow, m_anchorGrid);
    const auto [b1, b2] = range(m_activeRow, m_activeGrid);
    return {std::min(m_anchorRow, m_activeRow), std::max(m_anchorRow, m_activeRow), std::min(a1, b1),
            std::max(a2, b2)};
}

// Collects every cell, row by row, that overlaps the block's grid range, as pairs of row and cell
// index.
QList<std::pair<int, int>> WordDocument::selectedCellIndexes() const
{
    QList<std::pair<int, int>> cells;
    const CellBlock block = selectedBlock();
    const Table &table = std::get<Table>(m_body[m_place.block]);
    for (int r = block.top; r <= block.bottom; ++r) {
        const TableRow &row = table.rows[r];
        for (int c = 0; c < row.cells.size(); ++c) {
            if (overlaps(row, c, block.firstGrid, block.lastGrid))
                cells.append({r, c});
        }
    }
    return cells;
}

// For a cell selection, returns every paragraph of each selected cell. Otherwise it returns only
// the insertion point's paragraph, whatever range is selected in it.
QList<Paragraph *> WordDocument::selectedParagraphs()
{
    if (!m_cellSelection)
        return {&paragraphAt(m_place)};
    QList<Paragraph *> paragraphs;
    for (const auto &[r, c] : selectedCellIndexes()) {
        for (Paragraph &p : selectedTable().rows[r].cells[c].paragraphs)
            paragraphs.append(&p);
    }
    return paragraphs;
}

// For a cell selection, each cell's paragraphs are joined with \r and the cells with \a. A
// character range appends \r when it takes in the mark.
QString WordDocument::SelectedText() const
{
    if (m_cellSelection) {
        const Table &table = std::get<Table>(m_body[m_place.block]);
        QStringList cells;
        for (const auto &[r, c] : selectedCellIndexes()) {
            QStringList texts;
            for (const Paragraph &p : table.rows[r].cells[c].paragraphs)
                texts.append(p.text());
            cells.append(texts.join(u'\r'));
        }
        return cells.join(u'\a');
    }
    const Paragraph &p = paragraphAt(m_place);
    const qsizetype from = std::min(m_anchor, m_active);
    const qsizetype to = std::max(m_anchor, m_active);
    return p.text().mid(from, to - from) + (to > lengthOf(p) ? u"\r"_s : QString());
}

// Turns the selection into an insertion point at offset in place.
void WordDocument::collapseTo(const Place &place, qsizetype offset)
{
    // Moving the insertion point picks up the format there; staying put keeps
    // what was set on it.
    const bool moved = m_cellSelection || place != m_place || m_anchor != offset || m_active != offset;
    m_cellSelection = false;
    m_place = place;
    m_anchor = m_active = offset;
    if (moved)
        m_typing = formatAt(paragraphAt(place), offset);
}

// The corners are given as rows and grid columns. The character offsets and m_typing are left
// unchanged.
void WordDocument::selectCells(qsizetype block, int anchorRow, int anchorGrid, int activeRow, int activeGrid)
{
    m_cellSelection = true;
    m_place = Place{block};
    m_anchorRow = anchorRow;
    m_anchorGrid = anchorGrid;
    m_activeRow = activeRow;
    m_activeGrid = activeGrid;
}

// Story goes to the end of the last body block, which must be a paragraph. With cells selected,
// the insertion point goes to the end of the last paragraph of the bottom cell at lastGrid.
// Otherwise it goes to the paragraph's end, or with extend the active end moves past the mark.
void WordDocument::EndKey(WdUnit unit, bool extend)
{
    if (unit == WdUnit::Story) {
        const Place last{m_body.size() - 1};
        collapseTo(last, lengthOf(paragraphAt(last)));
        return;
    }
    if (m_cellSelection) {
        const CellBlock block = selectedBlock();
        TableRow &row = selectedTable().rows[block.bottom];
        const int cell = cellAtGrid(row, block.lastGrid);
        const Place place{m_place.block, block.bottom, cell, row.cells[cell].paragraphs.size() - 1};
        collapseTo(place, lengthOf(paragraphAt(place)));
        return;
    }
    const qsizetype length = lengthOf(paragraphAt(m_place));
    if (extend)
        m_active = length + 1; // the line's end takes in the paragraph mark
    else
        collapseTo(m_place, length);
}

void WordDocument::HomeKey(WdUnit unit, bool extend)
{
    Q_ASSERT(unit == WdUnit::Line);
    Q_UNUSED(unit)
    if (m_cellSelection) {
        const CellBlock block = selectedBlock();
        collapseTo(Place{m_place.block, block.top, cellAtGrid(selectedTable().rows[block.top], block.firstGrid), 0},
                   0);
        return;
    }
    if (extend)
        m_active = 0;
    else
        collapseTo(m_place, 0);
}

// Stops at 0. When extending, only the active end moves, so the anchor holds.
void WordDocument::MoveLeft(WdUnit unit, int count, bool extend)
{
    Q_ASSERT(unit == WdUnit::Character && !m_cellSelection);
    Q_UNUSED(unit)
    const qsizetype to = std::max<qsizetype>(0, m_active - count);
    if (extend)
        m_active = to;
    else
        collapseTo(m_place, to);
}

void WordDocument::MoveRight(WdUnit unit, int count, bool extend)
{
    Q_ASSERT(unit == WdUnit::Character);
    Q_UNUSED(unit)
    if (m_cellSelection) {
        const TableRow &row = selectedTable().rows[m_activeRow];
        const int cell = std::min(cellAtGrid(row, m_activeGrid) + count, int(row.cells.size()) - 1);
        const int grid = gridStart(row, cell);
        selectCells(m_place.block, extend ? m_anchorRow : m_activeRow, extend ? m_anchorGrid : grid, m_activeRow,
                    grid);
        return;
    }
    const qsizetype length = lengthOf(paragraphAt(m_place));
    // In text, the active end can go one past the text only when extending, to take in the mark.
    const qsizetype to = std::min(m_active + count, extend ? length + 1 : length);
    if (extend)
        m_active = to;
    else
        collapseTo(m_place, to);
}

// Only for cell selections: the active row goes down by count rows, stopping at the last row, and
// the grid column stays.
void WordDocument::MoveDown(WdUnit unit, int count, bool extend)
{
    Q_ASSERT(unit == WdUnit::Line && m_cellSelection);
    Q_UNUSED(unit)
    const int row = std::min(m_activeRow + count, int(selectedTable().rows.size()) - 1);
    selectCells(m_place.block, extend ? m_anchorRow : row, extend ? m_anchorGrid : m_activeGrid, row, m_activeGrid);
}

void WordDocument::TypeText(const QString &text)
{
    // A cell selection first collapses to the start of its top-left cell.
    if (m_cellSelection)
        HomeKey(WdUnit::Line);
    Paragraph &p = paragraphAt(m_place);
    qsizetype at = std::min(m_anchor, m_active);
    // Typing replaces the selected characters.
    removeText(p, at, std::min(std::max(m_anchor, m_active), lengthOf(p)));
    // The new text takes m_typing and is then merged with neighbours of equal format. Typing "x"
    // at offset 1 of a run "ab" in the same format leaves one run "axb".
    p.runs.insert(splitAt(p, at), TextRun{text, m_typing});
    normalize(p);
    at += text.size();
    // The insertion point ends after the typed text, and m_typing stays as it was.
    m_anchor = m_active = at;
}

// Splits the paragraph at the insertion point. The runs after it go to a new paragraph with the
// same paragraph format, placed right after in the body or in the same cell.
void WordDocument::TypeParagraph()
{
    TypeText(QString()); // Enter replaces a selection as typing does
    Paragraph &p = paragraphAt(m_place);
    Paragraph next;
    const qsizetype split = splitAt(p, m_active);
    next.runs = p.runs.mid(split);
    p.runs.resize(split);
    next.format = p.format;
    // The new paragraph's mark takes the typing format when no runs were carried over, and the old
    // mark otherwise.
    next.mark = next.runs.isEmpty() ? m_typing : p.mark;
    Place place = m_place;
    if (place.row < 0) {
        m_body.insert(++place.block, next);
    } else {
        auto &paragraphs = selectedTable().rows[place.row].cells[place.cell].paragraphs;
        paragraphs.insert(++place.paragraph, next);
    }
    m_place = place;
    // The insertion point goes to the start of the new paragraph, and m_typing is kept.
    m_anchor = m_active = 0;
}

// Applies the change to what the selection covers. For cells, that is every run and mark in them;
// for an insertion point, the typing format plus the mark of an empty paragraph; otherwise, the
// runs in the range after splitting at its edges.
void WordDocument::changeFont(const std::function<void(RunFormat &)> &change)
{
    if (m_cellSelection) {
        for (Paragraph *p : selectedParagraphs()) {
            for (TextRun &run : p->runs)
                change(run.format);
            change(p->mark);
            normalize(*p);
        }
        return;
    }
    Paragraph &p = paragraphAt(m_place);
    const qsizetype length = lengthOf(p);
    const qsizetype from = std::min(m_anchor, m_active);
    const qsizetype to = std::max(m_anchor, m_active);
    if (from == to) {
        change(m_typing);
        // In an empty paragraph the mark is what the next typing reads.
        if (length == 0)
            change(p.mark);
        return;
    }
    const qsizetype first = splitAt(p, from);
    const qsizetype last = splitAt(p, std::min(to, length));
    for (qsizetype i = first; i < last; ++i)
        change(p.runs[i].format);
    // A range that reaches past the text takes in the mark as well.
    if (to > length)
        change(p.mark);
    normalize(p);
}

void WordDocument::SetFontName(const QString &name)
{
    changeFont([&name](RunFormat &f) { f.font = name; });
}

void WordDocument::SetFontSize(double size)
{
    changeFont([size](RunFormat &f) { f.size = size; });
}

void WordDocument::ToggleBold()
{
    // The first pass only reads: bold turns off if everything the selection covers is bold and on
    // otherwise. That pass's splits are merged again by normalize, so the text is unchanged.
    bool allBold = true;
    changeFont([&allBold](RunFormat &f) { allBold = allBold && f.bold; });
    changeFont([allBold](RunFormat &f) { f.bold = !allBold; });
}

void WordDocument::changeParagraphs(const std::function<void(ParagraphFormat &)> &change)
{
    // Paragraph formats go to every selected paragraph; the character range within a paragraph
    // does not matter.
    for (Paragraph *p : selectedParagraphs())
        change(p->format);
}

void WordDocument::SetSpaceBeforeAuto(bool on)
{
    changeParagraphs([on](ParagraphFormat &f) { f.spaceBeforeAuto = on; });
}

void WordDocument::SetSpaceAfterAuto(bool on)
{
    changeParagraphs([on](ParagraphFormat &f) { f.spaceAfterAuto = on; });
}

void WordDocument::SetFirstLineIndent(double points)
{
    // Point and character first-line indents share one field, and firstLineInChars tells
    // DocxWriter which unit the value is in.
    changeParagraphs([points](ParagraphFormat &f) {
        f.firstLineInChars = false;
        f.firstLineIndent = points;
    });
}

void WordDocument::SetCharacterUnitFirstLineIndent(double chars)
{
    changeParagraphs([chars](ParagraphFormat &f) {
        f.firstLineInChars = true;
        f.firstLineIndent = chars;
    });
}

void WordDocument::SetCharacterUnitLeftIndent(double chars)
{
    changeParagraphs([chars](ParagraphFormat &f) { f.leftIndentChars = chars; });
}

void WordDocument::SetCharacterUnitRightIndent(double chars)
{
    changeParagraphs([chars](ParagraphFormat &f) { f.rightIndentChars = chars; });
}

void WordDocument::SetAlignment(Alignment alignment)
{
    changeParagraphs([alignment](ParagraphFormat &f) { f.alignment = alignment; });
}

void WordDocument::AddTable(int rows, int columns)
{
    // Only at a body paragraph with no cell selection. The table goes before the insertion point's
    // paragraph, and the place then moves one block on, so it still names that paragraph.
    Q_ASSERT(!m_cellSelection && m_place.row < 0 && rows > 0 && columns > 0);
    const Paragraph &at = paragraphAt(m_place);
    Table table;
    table.fixedLayout = true;
    table.gridBorders = true;
    // The columns share TextWidth equally. Each cell starts with one empty paragraph built from
    // the current paragraph's format and m_typing.
    table.gridWidths.fill(TextWidth / columns, columns);
    TableCell cell;
    cell.width = TextWidth / columns;
    cell.paragraphs.append(Paragraph{{}, at.format, m_typing});
    TableRow row;
    row.cells.fill(cell, columns);
    table.rows.fill(row, rows);
    m_body.insert(m_place.block, table);
    ++m_place.block;
}

void WordDocument::SetCellText(int table, int row, int column, const QString &text)
{
    const qsizetype block = tableBlock(table);
    TableCell &cell = std::get<Table>(m_body[block]).rows[row - 1].cells[column - 1];
    // The cell's paragraphs are replaced by one copy of its last paragraph, keeping that
    // paragraph's format and mark, with the text in the mark's format.
    Paragraph p = cell.paragraphs.last();
    p.runs.clear();
    if (!text.isEmpty())
        p.runs.append(TextRun{text, p.mark});
    cell.paragraphs = {p};
    // If the insertion point was in that cell, it moves to the end of the new text.
    if (!m_cellSelection && m_place.block == block && m_place.row == row - 1 && m_place.cell == column - 1)
        collapseTo(Place{block, row - 1, column - 1, 0}, text.size());
}

void WordDocument::SelectCell(int table, int row, int column)
{
    const qsizetype block = tableBlock(table);
    // The row and column are 1-based, and the cell's first grid column names both corners.
    const int grid = gridStart(std::get<Table>(m_body[block]).rows[row - 1], column - 1);
    selectCells(block, row - 1, grid, row - 1, grid);
}

void WordDocument::SelectTable(int table)
{
    const qsizetype block = tableBlock(table);
    const Table &t = std::get<Table>(m_body[block]);
    // The block runs from the first row and grid column to the last row and the last grid column.
    selectCells(block, 0, 0, int(t.rows.size()) - 1, int(t.gridWidths.size()) - 1);
}

void WordDocument::SelectColumn()
{
    // From an insertion point inside a table, the selection first becomes that cell. The block's
    // grid range is then kept and its rows are widened to the whole table.
    if (!m_cellSelection) {
        Q_ASSERT(m_place.row >= 0);
        const int grid = gridStart(selectedTable().rows[m_place.row], m_place.cell);
        selectCells(m_place.block, m_place.row, grid, m_place.row, grid);
    }
    const CellBlock block = selectedBlock();
    selectCells(m_place.block, 0, block.firstGrid, int(selectedTable().rows.size()) - 1, block.lastGrid);
}

void WordDocument::MergeCells()
{
    Q_ASSERT(m_cellSelection);
    const CellBlock block = selectedBlock();
    Table &table = selectedTable();
    auto inBlock = [&block](const TableRow &row, int c) { return overlaps(row, c, block.firstGrid, block.lastGrid); };
    auto contents = [](const TableCell &cell) { return cell.isEmpty() ? QList<Paragraph>() : cell.paragraphs; };
    // Row by row, the cells meeting the block's grid range join into the first of them, and their
    // spans and widths add up. The paragraphs of the non-empty cells are kept in order; if all
    // were empty, the first cell keeps its own.
    for (int r = block.top; r <= block.bottom; ++r) {
        TableRow &row = table.rows[r];
        int first = 0;
        while (!inBlock(row, first))
            ++first;
        int last = first;
        while (last + 1 < row.cells.size() && inBlock(row, last + 1))
            ++last;
        TableCell &merged = row.cells[first];
        QList<Paragraph> kept;
        for (int c = first; c <= last; ++c)
            kept += contents(row.cells[c]);
        for (int c = first + 1; c <= last; ++c) {
            merged.gridSpan += row.cells[c].gridSpan;
            merged.width += row.cells[c].width;
        }
        if (!kept.isEmpty())
            merged.paragraphs = kept;
        row.cells.remove(first + 1, last - first);
    }
    // Across rows, the top row's merged cell starts a vertical merge and the cells below continue
    // it. A non-empty lower cell's paragraphs move up, leaving it one empty paragraph with its
    // last paragraph's formats.
    if (block.bottom > block.top) {
        TableCell &top = table.rows[block.top].cells[cellAtGrid(table.rows[block.top], block.firstGrid)];
        top.vMerge = VMerge::Restart;
        for (int r = block.top + 1; r <= block.bottom; ++r) {
            TableCell &below = table.rows[r].cells[cellAtGrid(table.rows[r], block.firstGrid)];
            below.vMerge = VMerge::Continue;
            if (below.isEmpty())
                continue;
            // An empty top cell drops its empty paragraphs, so the moved text comes first.
            if (top.isEmpty())
                top.paragraphs.clear();
            top.paragraphs += below.paragraphs;
            Paragraph rest = below.paragraphs.last();
            rest.runs.clear();
            below.paragraphs = {rest};
        }
    }
    // The selection becomes the merged cell at the block's top-left corner.
    selectCells(m_place.block, block.top, block.firstGrid, block.top, block.firstGrid);
}

void WordDocument::SetColumnsPreferredWidth(double points)
{
    Q_ASSERT(m_cellSelection);
    const CellBlock block = selectedBlock();
    Table &table = selectedTable();
    // Every grid column in the block's range is set to points. Each cell of every row is then
    // recomputed as the sum of the grid columns it spans, so merged cells follow.
    for (int g = block.firstGrid; g <= block.lastGrid; ++g)
        table.gridWidths[g] = points;
    for (TableRow &row : table.rows) {
        for (int c = 0; c < row.cells.size(); ++c) {
            const int start = gridStart(row, c);
            double width = 0;
            for (int g = start; g < start + row.cells[c].gridSpan; ++g)
                width += table.gridWidths[g];
            row.cells[c].width = width;
        }
    }
}
