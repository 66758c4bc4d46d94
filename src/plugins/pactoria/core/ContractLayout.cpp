/*
 * Builds the sales contract as a series of word-processor steps on the WordDocument held by an
 * OperateWord, then hands the finished document to WriteDocx. LayOutContract types the heading
 * lines, the product table, the clauses after the first and the signature table, in that order.
 * Before each later part it moves the insertion point to the end of the story, because the table
 * steps leave the selection inside a table. The helpers share the insertion point and selection as
 * state: each assumes the place the previous step left it. ContractFileName picks a free output
 * name and does not depend on the layout.
 */
#include "pactoria/core/ContractLayout.h"

#include "pactoria/core/DocxWriter.h"
#include "pactoria/core/OperateWord.h"
#include "pactoria/core/WordDocument.h"

#include "core/values/DisplayFormat.h"
#include "core/values/Money.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

using namespace Qt::Literals::StringLiterals;

namespace {

// Points in a centimetre. Widths here are given in cm and multiplied by this, because the document
// takes points.
constexpr double Cm = OperateWord::PointsPerCm;

// Sets the reason only when the caller asked for one, and gives false so that a check can return
// in one line.
bool fail(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

// Selects the line the insertion point is on, without its paragraph mark, and
// makes it bold in the given size and first-line indent (in characters).
void FormatHeadingLine(WordDocument &doc, int size, int indent)
{
    // Home then an extending End selects the whole line; one extending step left takes the
    // paragraph mark back out of the selection.
    doc.EndKey(WdUnit::Line);
    doc.HomeKey(WdUnit::Line);
    doc.EndKey(WdUnit::Line, true);
    doc.MoveLeft(WdUnit::Character, 1, true);
    doc.SetFontSize(size);
    // A toggle, not a setting: bold is switched on only because the text before it was left plain,
    // as FormatLine leaves it.
    doc.ToggleBold();
    doc.SetCharacterUnitFirstLineIndent(indent);
}

// Formats the line just typed, then goes on at its end in plain 10 points.
void FormatLine(WordDocument &doc, int size, int indent)
{
    // Bold is toggled off again at the line end so the next text typed is plain. This relies on
    // the toggle above having turned it on.
    FormatHeadingLine(doc, size, indent);
    doc.EndKey(WdUnit::Line);
    doc.ToggleBold();
    doc.SetFontSize(10);
    // The indent 0 that goes with these is meant for what follows, not for the
    // line just indented; the paragraph started next begins at indent 0 anyway.
}

// Writes a header in row 1, then gives the whole column under it the header's font size and
// preferred width.
void SetHeaderCell(OperateWord &word, int column, const QString &text, int size, double widthCm)
{
    WordDocument &doc = word.Document();
    doc.SetCellText(word.TableIndex(), 1, column, text);
    // The column meant is the one whose header was just written.
    doc.SelectCell(word.TableIndex(), 1, column);
    doc.SelectColumn();
    doc.SetFontSize(size);
    doc.SetColumnsPreferredWidth(widthCm * Cm);
}

void SetParagraph(WordDocument &doc, double firstLineIndent)
{
    doc.SetSpaceBeforeAuto(false);
    doc.SetSpaceAfterAuto(false);
    doc.SetFirstLineIndent(firstLineIndent);
}

void NewParagraphs(OperateWord &word, int count)
{
    for (int i = 0; i < count; ++i)
        word.NewParagraph();
}

// Each text is followed by its count of paragraph marks; a count of 2 leaves an empty line before
// the next entry.
void WriteLines(OperateWord &word, const QList<std::pair<QString, int>> &lines)
{
    for (const auto &[text, paragraphs] : lines) {
        word.WriteText(text);
        NewParagraphs(word, paragraphs);
    }
}

// Fills one party's cell of the signature table: the caption, the name indented 1.5 cm, then the
// labelled fields with empty lines between them. The two representative lines carry no value.
void WriteParty(OperateWord &word, int column, const QString &caption, const ContractParty &party)
{
    WordDocument &doc = word.Document();
    doc.SelectCell(word.TableIndex(), 1, column);
    // Going to the line end before typing puts the text after what the cell already holds.
    word.GoLineEnd();
    word.WriteText(caption);
    word.NewParagraph();
    SetParagraph(doc, 1.5 * Cm);
    word.WriteText(party.name);
    word.NewParagraph();
    SetParagraph(doc, 0);
    WriteLines(word, {{u"法定代表人:"_s, 2},
                      {u"委托代表人:"_s, 2},
                      {u"电话:"_s + party.phone, 2},
                      {u"开户行:"_s + party.bank, 2},
                      {u"账号:"_s + party.account, 2},
                      {u"税号:"_s + party.taxNumber, 2},
                      {u"邮编:"_s + party.postcode, 1}});
}

// The tables are laid out for a wider page than A4 within its margins: they
// start at the margin and their columns shrink in proportion to fit.
constexpr double ProductTableCm = 18.3;
constexpr double SignatureTableCm = 17.56;

// Shrinks a designed width by the ratio of the text width to the table's designed width, and never
// widens it. A 4.02 cm column of the 18.3 cm table becomes 4.02 × TextWidth / (18.3 × Cm). When
// the text width is the larger, it stays 4.02.
double FitCm(double cm, double tableCm)
{
    return cm * qMin(1.0, WordDocument::TextWidth / (tableCm * Cm));
}

void SetUpTable(WordDocument &doc, int index, double widthCm)
{
    doc.SelectTable(index);
    Table &table = doc.Tables(index);
    table.fixedLayout = true;
    table.leftIndent = 0;
    // FitCm(w, w) × Cm works out to the smaller of the designed width in points and the text
    // width.
    table.preferredWidth = FitCm(widthCm, widthCm) * Cm;
}

// A figure of a line as the document shows it: with two decimals (a price
// with up to four), grouped by thousands; text that is no number stays as it is.
QString Figure(const QString &text, const QString &pattern)
{
    // Parsed in the current locale and then taken into Money. Text that does not parse, or that
    // lies past Money's range, is kept as typed.
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    bool inRange = false;
    const Money money = ok ? Money::fromDouble(value, &inRange) : Money();
    return inRange ? FormatFloat(pattern, money) : text;
}

void AlignRight(WordDocument &doc, int table, int row, int column)
{
    doc.SelectCell(table, row, column);
    doc.SetAlignment(Alignment::Right);
}

// The table has n + 3 rows and 9 columns: row 1 holds the headers, rows 2 to n + 1 the lines, row
// n + 2 the sums, and row n + 3 the amount in words.
void WriteProductTable(OperateWord &word, const ContractContent &content)
{
    WordDocument &doc = word.Document();
    const int n = int(content.lines.size());
    word.AddTable(n + 3, 9);
    const int table = word.TableIndex();
    SetUpTable(doc, table, ProductTableCm);

    struct Header
    {
        QString text;
        int size;
        double widthCm;
    };
    const Header headers[] = {{u"序号"_s, 9, 1.27},     {u"产品名称"_s, 9, 4.02},   {u"型号"_s, 9, 3.31},
                              {u"单位"_s, 9, 1.05},     {u"数量"_s, 9, 1.05},       {u"单价(元)"_s, 8, 2.01},
                              {u"总金额(元)"_s, 8, 1.93}, {u"税金(元)"_s, 8, 1.93}, {u"交货期"_s, 9, 1.71}};
    for (int c = 0; c < 9; ++c)
        SetHeaderCell(word, c + 1, headers[c].text, headers[c].size, FitCm(headers[c].widthCm, ProductTableCm));

    // The hidden product code (value 1) is left out. Quantity, price, amount
    // and tax stand right-aligned, the amounts with two decimals.
    const int values[] = {0, 2, 3, 4, 5, 6, 7, 8};
    // Table column c + 1 shows the line's value at values[c]. For c = 5 that is the price (index
    // 6), for c = 6 and 7 the amount and tax (7, 8), and all from c = 4 on are right-aligned.
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < 8; ++c) {
            QString text = content.lines[i].value(values[c]);
            if (c == 5)
                text = Figure(text, u"#,##0.00##"_s);
            else if (c >= 6)
                text = Figure(text, u"#,##0.00"_s);
            doc.SetCellText(table, i + 2, c + 1, text);
            if (c >= 4)
                AlignRight(doc, table, i + 2, c + 1);
        }
    }

    // The sums go in before the merge: merging the first cells of this row renumbers its later
    // cells, so columns 7 and 8 would then address other cells.
    doc.SetCellText(table, n + 2, 7, content.sum);
    doc.SetCellText(table, n + 2, 8, content.sumTax);
    AlignRight(doc, table, n + 2, 7);
    AlignRight(doc, table, n + 2, 8);
    doc.SetCellText(table, n + 2, 1, u"合计:"_s);
    // The selection is extended five steps right from the first cell and merged into one cell
    // holding 合计, aligned right.
    doc.SelectCell(table, n + 2, 1);
    doc.MoveRight(WdUnit::Character, 5, true);
    doc.MergeCells();
    doc.SetAlignment(Alignment::Right);

    // The whole last row is merged first, so the text written afterwards into its cell 1 spans the
    // table.
    doc.SelectCell(table, n + 3, 1);
    doc.MoveRight(WdUnit::Character, 8, true);
    doc.MergeCells();
    doc.SetCellText(table, n + 3, 1,
                    u"人民币金额（大写）：（含税价）  "_s + content.capitals + u"    ￥"_s + content.total);

    // Down over the line rows; a single line takes the totals row in.
    doc.SetCellText(table, 2, 9, content.deliveryTerm);
    doc.SelectCell(table, 2, 9);
    // From row 2 the selection goes down n − 1 rows to the last line row; with three lines it
    // spans rows 2 to 4. With one line, n − 1 would be 0 and leave a single cell.
    doc.MoveDown(WdUnit::Line, n == 1 ? 1 : n - 1, true);
    doc.MergeCells();
}

// One row of three cells: buyer, seller, and the notary's column. Before fitting, the notary
// column gets 17.56 − 12 = 5.56 cm, what is left after the two 6 cm columns.
void WriteSignatureTable(OperateWord &word, const ContractContent &content)
{
    WordDocument &doc = word.Document();
    word.AddTable(1, 3);
    SetUpTable(doc, word.TableIndex(), SignatureTableCm);
    // The notary column takes from the parties' what its lines need not to
    // break inside 签(公)证机关（章）.
    SetHeaderCell(word, 1, QString(), 10, FitCm(6.0, SignatureTableCm));
    SetHeaderCell(word, 2, QString(), 10, FitCm(6.0, SignatureTableCm));
    SetHeaderCell(word, 3, QString(), 10, FitCm(SignatureTableCm - 12.0, SignatureTableCm));

    WriteParty(word, 1, u"需方单位名称（章）"_s, content.buyer);
    WriteParty(word, 2, u"供方单位名称（章）"_s, content.seller);

    doc.SelectCell(word.TableIndex(), 1, 3);
    // As for a party, typing starts at the end of the cell's first line.
    word.GoLineEnd();
    WriteLines(word, {{u"签（公）证意见："_s, 6}, {u"经办人："_s, 2}});
    SetParagraph(doc, 1 * Cm);
    word.WriteText(u"签(公)证机关（章）"_s);
    word.NewParagraph();
    SetParagraph(doc, 1.5 * Cm);
    word.WriteText(u"年      月      日"_s);
    word.NewParagraph();
    SetParagraph(doc, 1 * Cm);
    word.WriteText(u"（注：除国家另有规定外，（公）证实行自愿原则）"_s);
}

} // namespace

// The product table is headed by value 1 of the first clause row. Each later clause row becomes a
// bold 14-point value 1 followed, on the same paragraph, by its value 2 in plain 10 points.
WordDocument LayOutContract(const ContractContent &content)
{
    Q_ASSERT(!content.lines.isEmpty() && !content.clauses.isEmpty());
    OperateWord word;
    WordDocument &doc = word.Document();
    // The gap typed between each party's name and the contract number or signing date.
    const QString sevenBlanks(7, u' ');
    // Without a signing date, blanks are left between 年, 月 and 日 to be filled in by hand.
    const QString date = content.signingDate.isValid() ? content.signingDate.toString(u"yyyy年MM月dd日"_s)
                                                       : u"    年  月  日"_s;

    word.WriteText(content.formNumber);
    FormatLine(doc, 12, 4);
    word.NewParagraph();
    word.WriteText(content.title);
    FormatLine(doc, 18, 6);
    NewParagraphs(word, 2);
    word.WriteText(u"需方: "_s + content.customer + u"( 甲方 )"_s + sevenBlanks + u"合同编号："_s
                   + content.contractNumber);
    FormatLine(doc, 11, 0);
    NewParagraphs(word, 2);
    word.WriteText(u"供方: "_s + content.supplier + u"( 乙方 )"_s + sevenBlanks + u"签订日期："_s + date);
    FormatLine(doc, 11, 0);
    NewParagraphs(word, 3);
    word.WriteText(content.clauses.first().value(1));
    FormatLine(doc, 14, 0);
    word.NewParagraph();

    WriteProductTable(word, content);

    doc.EndKey(WdUnit::Story);
    word.NewParagraph();
    for (qsizetype j = 1; j < content.clauses.size(); ++j) {
        // The format is set before the heading is typed, so the text typed next takes it.
        FormatHeadingLine(doc, 14, 0);
        word.WriteText(content.clauses[j].value(1));
        word.GoLineEnd();
        doc.SetFontSize(10);
        doc.ToggleBold();
        word.WriteText(content.clauses[j].value(2));
        NewParagraphs(word, 2);
    }

    WriteSignatureTable(word, content);

    // Leaves the signature table's last cell so the footer is typed below the table.
    doc.EndKey(WdUnit::Story);
    NewParagraphs(word, 4);
    SetParagraph(doc, 0);
    doc.SetFontSize(9);
    // Negative indents in characters let the footer run out past both margins.
    doc.SetCharacterUnitLeftIndent(-3.42);
    doc.SetCharacterUnitRightIndent(-4.16);
    // Thirty-nine spaces separate the two footer texts on one line.
    word.WriteText(content.bottom1 + QString(39, u' ') + content.bottom2);
    word.NewParagraph();
    SetParagraph(doc, 8.48 * Cm);
    doc.SetFontSize(9);
    word.WriteText(content.bottom3);
    // doc is a reference into the local OperateWord, so it is moved out before that object is
    // destroyed.
    return std::move(doc);
}

bool WriteContractDocument(const ContractContent &content, const QString &fileName, QString *errorText)
{
    // These checks mirror LayOutContract's assertion, so an empty contract gives an error text
    // rather than reaching the layout.
    if (content.lines.isEmpty())
        return fail(errorText, u"The contract has no product line."_s);
    if (content.clauses.isEmpty())
        return fail(errorText, u"The contract has no clause."_s);
    return WriteDocx(LayOutContract(content), fileName, errorText);
}

QString ContractFileName(const QString &dir, const QString &contractNumber, const QDate &signingDate)
{
    QString base;
    for (const QChar ch : contractNumber.trimmed())
        base += ch.category() == QChar::Other_Control || u"/\\:*?\"<>|"_s.contains(ch) ? u'_' : ch;
    if (base.isEmpty())
        base = u"销售合同"_s;
    if (signingDate.isValid())
        base += u'_' + signingDate.toString(u"yyyy-MM-dd"_s);
    const QDir folder(dir);
    QString name = folder.filePath(base + u".docx"_s);
    // A dangling symbolic link does not count as existing, so it is tested apart; a name held by a
    // link is never returned. The number starts at 2, so the second name is "<base> (2).docx".
    for (int i = 2; QFileInfo(name).exists() || QFileInfo(name).isSymLink(); ++i)
        name = folder.filePath(base + u" (%1).docx"_s.arg(i));
    return name;
}
