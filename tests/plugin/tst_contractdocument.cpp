/*
 * Writes a sample contract with WriteContractDocument, reads the .docx back as JSON through
 * read_docx.py under a Python that has the docx module, and checks the package parts, the body's
 * order and wording, run formats, indents, and the geometry and merges of both tables.
 * initTestCase writes the three-line sample once into m_blocks, and every slot that reads m_blocks
 * depends on that having passed. Other slots drive WordDocument directly (selection formatting,
 * cell merges) or call LayOutContract without writing a file. The rest check refused contracts,
 * write failures, a full disk and the naming rules of ContractFileName.
 */
#include "pactoria/core/ContractLayout.h"
#include "pactoria/core/DocxWriter.h"
#include "pactoria/core/OperateWord.h"
#include "core/base/SafeFile.h"
#include "TestLayout.h"
#include "pactoria/core/WordDocument.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The thirteen headings in clause order; sampleContract takes clause j's heading from index j, so
// clauseCount must stay at or below this list's size.
const QStringList ClauseHeadings = {
    u"一、产品名称、型号、数量、金额、供货时间"_s, u"二、质量要求技术标准："_s, u"三、交（提）货地点、方式："_s,
    u"四、运输方式及到达站港和费用负担："_s,     u"五、合理损耗及计算方法："_s, u"六、包装标准、包装物的供应与回收："_s,
    u"七、验收标准、方法及提出异议期限："_s,     u"八、随机备品、配件工具数量及供应办法："_s,
    u"九、结算方式及期限："_s,                 u"十、如需提供担保，另立合同担保书："_s, u"十一、违约责任："_s,
    u"十二、解决合同纠纷的方式："_s,           u"十三、其他约定事项："_s};

// Builds a filled contract with lineCount product lines and the first clauseCount clauses. Line i
// has quantity i+2 at price 3.5, amount 3.5×(i+2) and tax 0.595×(i+2) as raw numbers; for example
// i = 1 gives quantity 3, amount 10.5 and tax 1.785, which the writer must format (productTable
// checks that). The sums, tax sum, total and capitals are fixed strings, not derived from the
// lines.
ContractContent sampleContract(int lineCount, int clauseCount = 13)
{
    ContractContent c;
    c.formNumber = u"GF-90-0101"_s;
    c.title = u"工矿企业购销合同书"_s;
    c.customer = u"北方机械厂"_s;
    c.supplier = u"南方电器公司"_s;
    c.contractNumber = u"HT-2024/017"_s;
    c.signingDate = QDate(2024, 3, 5);
    c.deliveryTerm = u"合同签订后壹个月内交货"_s;
    c.bottom1 = u"本合同一式肆份"_s;
    c.bottom2 = u" 有效期限："_s;
    c.bottom3 = u"监督部门:"_s;
    const QStringList products = {u"变压器"_s, u"电缆"_s, u"配电柜"_s, u"开关"_s};
    // Line fields in order: line number, an empty second field, name (cycling through four
    // products by i % 4), model, unit, quantity, price, amount, tax; productTable maps table
    // columns onto these positions.
    for (int i = 0; i < lineCount; ++i)
        c.lines.append({QString::number(i + 1), QString(), products[i % 4], u"S11-%1"_s.arg(100 * (i + 1)), u"台"_s,
                        QString::number(i + 2), u"3.5"_s, QString::number(3.5 * (i + 2)),
                        QString::number(0.595 * (i + 2))});
    c.sum = u"1,234.50"_s;
    c.sumTax = u"209.87"_s;
    c.total = u"1,444.37"_s;
    c.capitals = u"壹仟肆佰肆拾肆元叁角柒分"_s;
    // Clause fields are number, heading, name and content; only heading and name reach the
    // document.
    for (int j = 0; j < clauseCount; ++j)
        c.clauses.append({QString::number(j + 1), ClauseHeadings[j], u"条款%1"_s.arg(j), u"内容%1"_s.arg(j)});
    // Party fields in the order signatureTable's party lambda reads them: name, phone, bank,
    // account, tax number, postcode.
    c.buyer = {u"北方机械厂"_s, u"010-12345678"_s, u"工商银行北京分行"_s, u"6222000011112222"_s,
               u"91110000123456789X"_s, u"100000"_s};
    c.seller = {u"南方电器公司"_s, u"020-87654321"_s, u"建设银行广州分行"_s, u"4367000033334444"_s,
                u"91440000987654321Y"_s, u"510000"_s};
    return c;
}

// Converts centimetres to twips, twenty to the point, rounded to a whole twip because the reader
// reports grids and widths as integers. Rounding each column separately can differ from rounding
// their sum, which productTable allows for.
int twipsOfCm(double cm)
{
    return qRound(cm * OperateWord::PointsPerCm * 20);
}

// Collects each item's text field, an empty string where it has none, so a table row or a list of
// paragraphs compares as a plain string list.
QStringList texts(const QJsonArray &items)
{
    QStringList out;
    for (const QJsonValue &item : items)
        out.append(item.toObject().value(u"text"_s).toString());
    return out;
}

// Builds the JSON the reader reports for one run; every run compared through this helper is in the
// 宋体 font, so only text, size and bold vary between them.
QJsonObject run(const QString &text, double size, bool bold)
{
    return {{u"text"_s, text}, {u"size"_s, size}, {u"bold"_s, bold}, {u"font"_s, u"宋体"_s}};
}

} // namespace

// Shares one temporary directory and one read-back body across slots; the Python interpreter found
// in initTestCase is reused by every readDocx call.
class TestContractDocument : public QObject
{
    Q_OBJECT

private:
    // Path of a Python that can import docx; initTestCase fails the run when none is found.
    QString m_python;
    // Holds every document written through writeAndRead, removed together with the test object.
    QTemporaryDir m_dir;
    QJsonArray m_blocks; // the contract with three lines and 13 clause rows, read back

    // Runs read_docx.py on file and parses its output into *document. A document whose blocks
    // array is empty also counts as a failure, so a reader that produced nothing cannot pass as an
    // empty body.
    bool readDocx(const QString &file, QJsonObject *document)
    {
        return ReadBackJson(m_python, QFINDTESTDATA("read_docx.py"), {file}, document)
            && !document->value(u"blocks"_s).toArray().isEmpty();
    }

    // Writes content to name inside m_dir and reads it back. A writer failure logs the error text
    // and returns false before the reader runs; *blocks is set only when both steps succeed.
    bool writeAndRead(const ContractContent &content, const QString &name, QJsonArray *blocks)
    {
        const QString file = m_dir.filePath(name);
        QString error;
        if (!WriteContractDocument(content, file, &error)) {
            qWarning().noquote() << error;
            return false;
        }
        QJsonObject document;
        if (!readDocx(file, &document))
            return false;
        *blocks = document.value(u"blocks"_s).toArray();
        return true;
    }

    // Keeps the table blocks in body order, so index 0 is the product table and index 1 the
    // signature table.
    QJsonArray tables(const QJsonArray &blocks) const
    {
        QJsonArray out;
        for (const QJsonValue &b : blocks) {
            if (b.toObject().value(u"type"_s) == u"table"_s)
                out.append(b);
        }
        return out;
    }

    // Returns the first block of m_blocks whose text starts with start, or an empty object; the
    // callers' comparisons then fail on undefined values instead of crashing.
    QJsonObject paragraphStarting(const QString &start) const
    {
        for (const QJsonValue &b : m_blocks) {
            if (b.toObject().value(u"text"_s).toString().startsWith(start))
                return b.toObject();
        }
        return {};
    }

private Q_SLOTS:
    // Checks each prerequisite in turn so a missing script or Python module fails here with its
    // own message rather than in every later slot; the three-line document written last fills
    // m_blocks for the slots that follow.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(!QFINDTESTDATA("read_docx.py").isEmpty(), "read_docx.py not found beside the test source");
        m_python = PythonWith(u"docx"_s);
        QVERIFY2(!m_python.isEmpty(),
                 "python3 with the docx module is needed to read the documents back (Debian package python3-docx)");
        QVERIFY(writeAndRead(sampleContract(3), u"three.docx"_s, &m_blocks));
    }

    // The package must hold exactly these five parts, in the order the reader lists them; any
    // extra or missing part breaks the comparison.
    void packageHoldsTheParts()
    {
        QJsonObject document;
        QVERIFY(readDocx(m_dir.filePath(u"three.docx"_s), &document));
        QCOMPARE(document.value(u"parts"_s).toArray().toVariantList(),
                 QVariantList({u"[Content_Types].xml"_s, u"_rels/.rels"_s, u"word/_rels/document.xml.rels"_s,
                               u"word/document.xml"_s, u"word/styles.xml"_s}));
    }

    // Encodes each block as 'p' or 't' and gathers the non-empty texts in order, so one comparison
    // fixes the pattern of blanks and tables and another the wording. A blank paragraph must carry
    // no first-line or left indent at all.
    void bodyOrder()
    {
        QString kinds;
        QStringList written;
        for (const QJsonValue &b : std::as_const(m_blocks)) {
            const QJsonObject block = b.toObject();
            kinds += block.value(u"type"_s) == u"table"_s ? u't' : u'p';
            if (!block.value(u"text"_s).toString().isEmpty())
                written.append(block.value(u"text"_s).toString());
            else if (block.value(u"type"_s) == u"paragraph"_s)
                QVERIFY2(block.value(u"first_line"_s).isNull() && block.value(u"left_chars"_s).isNull(),
                         "an indent of a line reached the blank paragraph after it");
        }
        // Blank paragraphs between the parts, one after each clause, the
        // insertion point's paragraph after each table, four before the closing lines.
        QCOMPARE(kinds, QString(9, u'p') + u't' + QString(25, u'p') + u't' + QString(6, u'p'));
        // Clause 0's heading stands alone before the product table, while clauses 1 to 12 carry
        // heading and name in one paragraph. The buyer and supplier lines each put seven spaces
        // before the contract number or the signing date.
        QStringList expected = {u"GF-90-0101"_s, u"工矿企业购销合同书"_s,
                                u"需方: 北方机械厂( 甲方 )       合同编号：HT-2024/017"_s,
                                u"供方: 南方电器公司( 乙方 )       签订日期：2024年03月05日"_s, ClauseHeadings[0]};
        for (int j = 1; j < 13; ++j)
            expected.append(ClauseHeadings[j] + u"条款%1"_s.arg(j));
        // The first closing line joins bottom1, 39 spaces and bottom2 in one paragraph; bottom3 is
        // the last text in the body.
        expected += {u"本合同一式肆份"_s + QString(39, u' ') + u" 有效期限："_s, u"监督部门:"_s};
        QCOMPARE(written, expected);
    }

    // Each row names how a paragraph starts, its point size, and its first-line indent in
    // characters.
    void headingLines_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("indentChars"); // 0: none
        QTest::newRow("form number") << u"GF-90-0101"_s << 12.0 << 4.0;
        QTest::newRow("title") << u"工矿企业购销合同书"_s << 18.0 << 6.0;
        QTest::newRow("buyer") << u"需方: "_s << 11.0 << 0.0;
        QTest::newRow("supplier") << u"供方: "_s << 11.0 << 0.0;
        QTest::newRow("first clause") << ClauseHeadings[0] << 14.0 << 0.0;
    }

    // A heading must be one bold run of its whole text at the given size. The indent in points is
    // characters × size, e.g. the form number's 4 characters at 12 points give 48 points and the
    // title's 6 at 18 give 108.
    void headingLines()
    {
        QFETCH(QString, start);
        QFETCH(double, size);
        QFETCH(double, indentChars);
        const QJsonObject p = paragraphStarting(start);
        QCOMPARE(p.value(u"runs"_s).toArray(), QJsonArray({run(p.value(u"text"_s).toString(), size, true)}));
        QCOMPARE(p.value(u"first_line_chars"_s).toDouble(), indentChars);
        // Beside the characters, the indent in points for readers without character units.
        QCOMPARE(p.value(u"first_line"_s).toDouble(), indentChars * size);
    }

    // Rebuilds the expected grid from nine widths in cm, checks the table's width, indent, fixed
    // layout and inner borders, then the header, the three line rows, the merged delivery term,
    // the totals row and the capitals row.
    void productTable()
    {
        const QJsonObject table = tables(m_blocks).at(0).toObject();
        // The widths of a table for a wider page, shrunk to lie within the margins of A4.
        const double fit = WordDocument::TextWidth / (18.3 * OperateWord::PointsPerCm);
        // One width per column from 序号 to 交货期; all are scaled by the same factor, so their
        // proportions are kept.
        QList<double> widths = {1.27, 4.02, 3.31, 1.05, 1.05, 2.01, 1.93, 1.93, 1.71};
        for (double &cm : widths)
            cm *= fit;
        QJsonArray grid;
        for (double cm : widths)
            grid.append(twipsOfCm(cm));
        QCOMPARE(table.value(u"grid"_s).toArray(), grid);
        QCOMPARE(table.value(u"width"_s).toInt(), twipsOfCm(18.3 * fit));
        // Whatever the rounding, the table must not be wider than the text width in twips.
        QVERIFY(table.value(u"width"_s).toInt() <= qRound(WordDocument::TextWidth * 20));
        QCOMPARE(table.value(u"indent"_s).toInt(), 0);
        QCOMPARE(table.value(u"layout"_s).toString(), u"fixed"_s);
        QCOMPARE(table.value(u"borders"_s).toObject().value(u"insideV"_s).toString(), u"single"_s);

        const QJsonArray rows = table.value(u"rows"_s).toArray();
        QCOMPARE(rows.size(), 6);
        const QJsonArray header = rows.at(0).toArray();
        QCOMPARE(texts(header), QStringList({u"序号"_s, u"产品名称"_s, u"型号"_s, u"单位"_s, u"数量"_s,
                                             u"单价(元)"_s, u"总金额(元)"_s, u"税金(元)"_s, u"交货期"_s}));
        // Header point sizes per column: the three money columns use 8 points and the others 9;
        // the line rows reuse the same sizes.
        const QList<double> sizes = {9, 9, 9, 9, 9, 8, 8, 8, 9};
        const ContractContent content = sampleContract(3);
        // Price, amount and tax with two decimals (1.785 goes up, as on an invoice).
        const QList<QStringList> figures = {{u"3.50"_s, u"7.00"_s, u"1.19"_s},
                                            {u"3.50"_s, u"10.50"_s, u"1.79"_s},
                                            {u"3.50"_s, u"14.00"_s, u"2.38"_s}};
        // Only the header loops over all nine columns; the line rows stop at c < 8 because the
        // delivery-term column is one merged cell checked below.
        for (int c = 0; c < 9; ++c) {
            const QJsonObject cell = header.at(c).toObject();
            QCOMPARE(cell.value(u"width"_s).toInt(), twipsOfCm(widths[c]));
            QCOMPARE(cell.value(u"paragraphs"_s)[0][u"runs"_s][0][u"size"_s].toDouble(), sizes[c]);
            // The line rows take their column's size; the figures stand on the right.
            for (int r = 1; r <= 3 && c < 8; ++r) {
                // Columns 0 to 4 read the line's fields with the empty second field skipped:
                // column 0 reads field 0 and column c ≥ 1 reads field c+1, so column 1 is the name
                // (field 2) and column 4 the quantity (field 5). Columns 5 to 7 take the formatted
                // figures.
                const QString text = c >= 5 ? figures[r - 1][c - 5] : content.lines[r - 1].value(c == 0 ? 0 : c + 1);
                const QJsonObject paragraph = rows.at(r)[c][u"paragraphs"_s][0].toObject();
                QCOMPARE(paragraph[u"runs"_s][0], QJsonValue(run(text, sizes[c], false)));
                // Quantity and the three money columns are right-aligned; the first four columns
                // report no alignment at all.
                QCOMPARE(paragraph[u"alignment"_s].toString(), c >= 4 ? u"right"_s : QString());
            }
        }

        // Takes 1-based row and column, like the WordDocument cell calls, and maps them onto the
        // 0-based JSON arrays.
        auto cell = [&rows](int r, int c) { return rows.at(r - 1).toArray().at(c - 1).toObject(); };
        // The delivery term sits in the first line row and is merged down over the other two line
        // rows; the continued cells hold no text.
        QCOMPARE(cell(2, 9).value(u"text"_s).toString(), u"合同签订后壹个月内交货"_s);
        QCOMPARE(cell(2, 9).value(u"vmerge"_s).toString(), u"restart"_s);
        QCOMPARE(cell(3, 9).value(u"vmerge"_s).toString(), u"continue"_s);
        QCOMPARE(cell(4, 9).value(u"vmerge"_s).toString(), u"continue"_s);
        QCOMPARE(cell(3, 9).value(u"text"_s).toString(), QString());

        // With three lines the totals row is index 4: the label spans six columns, followed by
        // sum, tax and an empty last cell that stays outside the delivery-term merge, unlike the
        // one-line case.
        const QJsonArray totals = rows.at(4).toArray();
        QCOMPARE(texts(totals), QStringList({u"合计:"_s, u"1,234.50"_s, u"209.87"_s, QString()}));
        QCOMPARE(totals.at(0)[u"span"_s].toInt(), 6);
        // Each of the six rounded columns differs from its exact width by at most half a twip, so
        // their sum may differ from the rounded exact total by up to 3 twips.
        QVERIFY(qAbs(totals.at(0)[u"width"_s].toInt()
                     - twipsOfCm(widths[0] + widths[1] + widths[2] + widths[3] + widths[4] + widths[5]))
                <= 3); // the merged cell's width is the sum of the rounded columns
        QCOMPARE(totals.at(1)[u"paragraphs"_s][0][u"alignment"_s].toString(), u"right"_s);
        QCOMPARE(totals.at(2)[u"paragraphs"_s][0][u"alignment"_s].toString(), u"right"_s);
        // The merged label cell keeps a single right-aligned paragraph; merging does not add the
        // empty paragraphs of the spanned cells.
        QCOMPARE(totals.at(0)[u"paragraphs"_s].toArray().size(), 1);
        QCOMPARE(totals.at(0)[u"paragraphs"_s][0][u"alignment"_s].toString(), u"right"_s);
        QVERIFY(totals.at(3)[u"vmerge"_s].isNull());

        // The last row is one cell across all nine columns: the capitals followed by the total
        // after a yuan sign.
        const QJsonArray capitals = rows.at(5).toArray();
        QCOMPARE(capitals.size(), 1);
        QCOMPARE(capitals.at(0)[u"span"_s].toInt(), 9);
        QCOMPARE(capitals.at(0)[u"text"_s].toString(),
                 u"人民币金额（大写）：（含税价）  壹仟肆佰肆拾肆元叁角柒分    ￥1,444.37"_s);
    }

    // Clauses 1 to 12 each get a bold 14-point heading run and a plain 10-point name run with no
    // first-line indent; clause 0 is left out because its heading stands alone before the product
    // table.
    void clauseParagraphs()
    {
        for (int j = 1; j < 13; ++j) {
            const QJsonObject p = paragraphStarting(ClauseHeadings[j]);
            // The name follows the heading in plain 10 points; the content is not written.
            QCOMPARE(p.value(u"runs"_s).toArray(),
                     QJsonArray({run(ClauseHeadings[j], 14, true), run(u"条款%1"_s.arg(j), 10, false)}));
            QVERIFY(p.value(u"first_line"_s).isNull());
        }
    }

    // Checks the three-column signature table: a grid scaled by the same fit rule as the product
    // table, one row of three cells, sixteen paragraphs in each party cell, and the notary cell's
    // text and indents.
    void signatureTable()
    {
        const QJsonObject table = tables(m_blocks).at(1).toObject();
        // Within the margins; the notary column wide enough for 签(公)证机关（章）
        // after its indent of 1 cm, in 10 points, without a break inside it.
        const double fit = WordDocument::TextWidth / (17.56 * OperateWord::PointsPerCm);
        QCOMPARE(table.value(u"grid"_s).toArray(),
                 QJsonArray({twipsOfCm(6.0 * fit), twipsOfCm(6.0 * fit), twipsOfCm(5.56 * fit)}));
        QCOMPARE(table.value(u"width"_s).toInt(), twipsOfCm(17.56 * fit));
        QCOMPARE(table.value(u"indent"_s).toInt(), 0);
        // Grid values are twips, so dividing by 20 gives points; after two 5.4-point cell margins
        // and a 1 cm indent, at least 100 points must remain for the notary caption.
        const double notaryPoints = table.value(u"grid"_s)[2].toInt() / 20.0;
        const double cellMargins = 2 * 5.4; // Word's default left and right cell margins
        QVERIFY(notaryPoints - cellMargins - OperateWord::PointsPerCm >= 10 * 10); // ten characters of 10 points
        const QJsonArray rows = table.value(u"rows"_s).toArray();
        QCOMPARE(rows.size(), 1);
        const QJsonArray cells = rows.at(0).toArray();
        QCOMPARE(cells.size(), 3);

        const ContractContent content = sampleContract(3);
        // Expected paragraphs of a party cell: caption, name, then each labelled item followed by
        // an empty paragraph; the two representative labels carry no value.
        auto party = [](const QString &caption, const ContractParty &p) {
            return QStringList{caption,          p.name,     u"法定代表人:"_s,
                               QString(),        u"委托代表人:"_s, QString(),
                               u"电话:"_s + p.phone, QString(), u"开户行:"_s + p.bank,
                               QString(),        u"账号:"_s + p.account, QString(),
                               u"税号:"_s + p.taxNumber, QString(), u"邮编:"_s + p.postcode,
                               QString()};
        };
        QCOMPARE(texts(cells.at(0)[u"paragraphs"_s].toArray()), party(u"需方单位名称（章）"_s, content.buyer));
        QCOMPARE(texts(cells.at(1)[u"paragraphs"_s].toArray()), party(u"供方单位名称（章）"_s, content.seller));
        const QJsonArray buyer = cells.at(0)[u"paragraphs"_s].toArray();
        QCOMPARE(buyer.at(0)[u"runs"_s][0][u"size"_s].toDouble(), 10.0);
        // Indents come back in points at twip precision, so 1.5 cm is rounded to whole twips and
        // divided by 20; the name paragraph is indented and the first label after it is not.
        QCOMPARE(buyer.at(1)[u"first_line"_s].toDouble(), qRound(1.5 * OperateWord::PointsPerCm * 20) / 20.0);
        QVERIFY(buyer.at(2)[u"first_line"_s].isNull());

        const QJsonArray notary = cells.at(2)[u"paragraphs"_s].toArray();
        QCOMPARE(texts(notary), QStringList({u"签（公）证意见："_s, QString(), QString(), QString(), QString(),
                                             QString(), u"经办人："_s, QString(), u"签(公)证机关（章）"_s,
                                             u"年      月      日"_s,
                                             u"（注：除国家另有规定外，（公）证实行自愿原则）"_s}));
        // The notary cell's ninth and tenth paragraphs are indented 1 cm and 1.5 cm, compared at
        // twip precision in the same way.
        QCOMPARE(notary.at(8)[u"first_line"_s].toDouble(), qRound(OperateWord::PointsPerCm * 20) / 20.0);
        QCOMPARE(notary.at(9)[u"first_line"_s].toDouble(), qRound(1.5 * OperateWord::PointsPerCm * 20) / 20.0);
    }

    // The first closing line is a single 9-point run with negative left and right character
    // indents, pinned to the exact values the layout uses, and no first-line indent; the last
    // block is the bottom3 line, indented 8.48 cm at twip precision.
    void closingLines()
    {
        const QJsonObject line = paragraphStarting(u"本合同一式肆份"_s);
        QCOMPARE(line.value(u"runs"_s).toArray(),
                 QJsonArray({run(u"本合同一式肆份"_s + QString(39, u' ') + u" 有效期限："_s, 9, false)}));
        QCOMPARE(line.value(u"left_chars"_s).toDouble(), -3.42);
        QCOMPARE(line.value(u"right_chars"_s).toDouble(), -4.16);
        QVERIFY(line.value(u"first_line"_s).isNull());
        const QJsonObject last = m_blocks.last().toObject();
        QCOMPARE(last.value(u"runs"_s).toArray(), QJsonArray({run(u"监督部门:"_s, 9, false)}));
        QCOMPARE(last.value(u"first_line"_s).toDouble(), qRound(8.48 * OperateWord::PointsPerCm * 20) / 20.0);
    }

    // With one product line the delivery term restarts in the only line row and the totals row's
    // last cell continues it, so the table has header, line, totals and capitals rows: four in
    // all.
    void oneLineMergesTheTotalsRowIntoTheDeliveryTerm()
    {
        QJsonArray blocks;
        QVERIFY(writeAndRead(sampleContract(1), u"one.docx"_s, &blocks));
        const QJsonArray rows = tables(blocks).at(0)[u"rows"_s].toArray();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(1).toArray().size(), 9);
        QCOMPARE(rows.at(1)[8][u"text"_s].toString(), u"合同签订后壹个月内交货"_s);
        QCOMPARE(rows.at(1)[8][u"vmerge"_s].toString(), u"restart"_s);
        const QJsonArray totals = rows.at(2).toArray();
        QCOMPARE(texts(totals), QStringList({u"合计:"_s, u"1,234.50"_s, u"209.87"_s, QString()}));
        QCOMPARE(totals.at(3)[u"vmerge"_s].toString(), u"continue"_s);
        QCOMPARE(rows.at(3).toArray().size(), 1);
    }

    // An unset date prints blanks for year, month and day instead of numbers.
    void signingDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("set") << QDate(2024, 11, 5) << u"2024年11月05日"_s;
        QTest::newRow("unset") << QDate() << u"    年  月  日"_s;
    }

    // Lays the contract out without writing a file; the supplier line is expected at body index 5,
    // so any block added before it breaks this slot.
    void signingDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        ContractContent content = sampleContract(2, 2);
        content.signingDate = date;
        const WordDocument doc = LayOutContract(content);
        QCOMPARE(std::get<Paragraph>(doc.Body().at(5)).text(),
                 u"供方: 南方电器公司( 乙方 )       签订日期："_s + text);
    }

    // Drives WordDocument's selection calls: formatting applies to the selected text, with nothing
    // selected it changes only the typing format, and a paragraph mark keeps a format of its own.
    void selectionFormatsAsWordDoes()
    {
        WordDocument doc;
        doc.TypeText(u"abc"_s);
        doc.HomeKey(WdUnit::Line);
        doc.EndKey(WdUnit::Line, true);
        // Extending from line start to line end takes in the paragraph mark, returned as \r;
        // shrinking by one character leaves only the text, so the size and bold set next reach the
        // runs but not the mark.
        QCOMPARE(doc.SelectedText(), u"abc\r"_s);
        doc.MoveLeft(WdUnit::Character, 1, true);
        QCOMPARE(doc.SelectedText(), u"abc"_s);
        doc.SetFontSize(12);
        doc.ToggleBold();
        // Collapsing to the line's end takes the typing format from the text before the insertion
        // point: 12-point bold.
        doc.EndKey(WdUnit::Line);
        QCOMPARE(doc.TypingFormat(), (RunFormat{u"宋体"_s, 12, true}));
        doc.ToggleBold();
        doc.SetFontSize(10);
        doc.EndKey(WdUnit::Line); // staying put keeps the typing format
        doc.TypeText(u"d"_s);
        doc.TypeParagraph();
        doc.SetFontSize(14); // an empty paragraph: the mark too
        doc.MoveLeft(WdUnit::Character, 1);
        doc.TypeText(u"e"_s);

        // The first paragraph thus holds abc in 12-point bold and d in 10-point plain, while its
        // mark keeps the default 10.5 points because it was never selected.
        const auto &first = std::get<Paragraph>(doc.Body().at(0));
        QCOMPARE(first.runs.size(), 2);
        QCOMPARE(first.runs[0].format, (RunFormat{u"宋体"_s, 12, true}));
        QCOMPARE(first.runs[1].format, (RunFormat{u"宋体"_s, 10, false}));
        QCOMPARE(first.mark, (RunFormat{u"宋体"_s, 10.5, false}));
        const auto &second = std::get<Paragraph>(doc.Body().at(1));
        QCOMPARE(second.mark, (RunFormat{u"宋体"_s, 14, false}));
        QCOMPARE(second.runs[0].format, second.mark);

        // A character-unit indent carries into the paragraph TypeParagraph starts; setting a point
        // indent there switches only that new paragraph back to points.
        doc.SetCharacterUnitFirstLineIndent(2);
        doc.TypeParagraph();
        doc.SetFirstLineIndent(20);
        const auto &third = std::get<Paragraph>(doc.Body().at(2));
        QCOMPARE(std::get<Paragraph>(doc.Body().at(1)).format.firstLineInChars, true);
        QCOMPARE(third.format.firstLineInChars, false);
        QCOMPARE(third.format.firstLineIndent, 20.0);
    }

    // Merges across a row and down a column of a 3 by 4 table, then checks spans, widths, where
    // the text went and the vMerge marks.
    void mergeCells()
    {
        WordDocument doc;
        doc.SetFontSize(12);
        doc.AddTable(3, 4);
        doc.SetCellText(1, 1, 1, u"a"_s);
        doc.SetCellText(1, 1, 3, u"b"_s);
        // Selecting cell 1 and extending right by 3 reaches cell 4, so the merge covers the whole
        // first row and leaves one cell spanning four grid columns.
        doc.SelectCell(1, 1, 1);
        doc.MoveRight(WdUnit::Character, 3, true);
        doc.MergeCells();
        const Table &table = doc.Tables(1);
        QCOMPARE(table.rows[0].cells.size(), 1);
        const TableCell &merged = doc.Cell(1, 1, 1);
        QCOMPARE(merged.gridSpan, 4);
        // The merged cell takes the full text width, so the new table's columns together span the
        // text width.
        QCOMPARE(merged.width, WordDocument::TextWidth);
        // The non-empty cells' texts survive as two paragraphs, and b keeps the 12 points that
        // were the typing format when the table was added.
        QCOMPARE(merged.paragraphs.size(), 2);
        QCOMPARE(merged.paragraphs[1].runs[0].text, u"b"_s);
        QCOMPARE(merged.paragraphs[1].runs[0].format.size, 12.0);

        doc.SetCellText(1, 2, 2, u"x"_s);
        doc.SetCellText(1, 3, 2, u"y"_s);
        doc.SelectCell(1, 2, 2);
        // Extending down one line from row 2 selects rows 2 and 3 of column 2; the vertical merge
        // moves both texts into the top cell and empties the one below, while column 3 stays
        // unmerged.
        doc.MoveDown(WdUnit::Line, 1, true);
        doc.MergeCells();
        QCOMPARE(doc.Cell(1, 2, 2).vMerge, VMerge::Restart);
        QCOMPARE(doc.Cell(1, 2, 2).paragraphs.size(), 2);
        QCOMPARE(doc.Cell(1, 3, 2).vMerge, VMerge::Continue);
        QVERIFY(doc.Cell(1, 3, 2).isEmpty());
        QCOMPARE(doc.Cell(1, 2, 3).vMerge, VMerge::None);
        // The table went in before the paragraph the insertion point was in.
        QCOMPARE(doc.Body().size(), 2);
        QVERIFY(std::holds_alternative<Paragraph>(doc.Body().at(1)));
    }

    void refusesAnIncompleteContract_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("clauses");
        QTest::newRow("no line") << 0 << 13;
        QTest::newRow("no clause") << 2 << 0;
    }

    // A contract with no product line or no clause is refused with an error text, and the target
    // directory stays empty, so no partial file is left behind.
    void refusesAnIncompleteContract()
    {
        QFETCH(int, lines);
        QFETCH(int, clauses);
        QTemporaryDir dir;
        QString error;
        QVERIFY(!WriteContractDocument(sampleContract(lines, clauses), dir.filePath(u"c.docx"_s), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(FilesBelow(dir.path()), QStringList());
    }

    void writeFailures_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("missing folder") << false;
        QTest::newRow("read-only folder") << true;
    }

    // Covers a folder that does not exist and one without write permission; the error must name
    // the target path with native separators and nothing may be left in the directory.
    void writeFailures()
    {
        QFETCH(bool, readOnly);
        QTemporaryDir dir;
        QString folder = dir.filePath(u"missing"_s);
        if (readOnly) {
            folder = dir.path();
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            // Permission bits do not stop root, so a probe file decides whether the read-only case
            // can be tested; when it can be written, write permission is restored before skipping
            // so the temporary directory can still be removed.
            QFile probe(dir.filePath(u"probe"_s));
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("the folder stays writable for this user (root)");
            }
        }
        const QString file = folder + u"/contract.docx"_s;
        QString error;
        const bool written = WriteContractDocument(sampleContract(1, 2), file, &error);
        // Permissions are restored before any check, since a failing QVERIFY returns at once and
        // would leave a directory QTemporaryDir cannot clean.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!written);
        QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
        QCOMPARE(FilesBelow(dir.path()), QStringList());
    }

    // Fills a small filesystem at mountPoint and then writes over an existing file there: the
    // write must fail, name the file in its error, and leave the earlier bytes untouched.
    void fullDiskLeavesTheOldFile()
    {
        QTemporaryDir base;
        const QString mountPoint = base.filePath(u"small"_s);
        QVERIFY(QDir().mkpath(mountPoint));
        FullDisk disk(mountPoint);
        if (!disk.isValid())
            QSKIP(qPrintable(disk.skipReason()));
        const QString file = mountPoint + u"/contract.docx"_s;
        QVERIFY(SafeFile::Write(file, QByteArray("the old contract")));
        QVERIFY(disk.fill());
        QString error;
        const bool written = WriteContractDocument(sampleContract(3), file, &error);
        disk.release();
        QVERIFY(!written);
        QCOMPARE(ReadFileBytes(file), QByteArray("the old contract"));
        QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
        // Only when the helper really mounted a filesystem is the listing checked: the old
        // contract must be the one file in it.
        if (disk.mounted())
            QCOMPARE(FilesBelow(mountPoint), QStringList({u"contract.docx"_s}));
    }

    // The rows show the naming rule: number and date joined by an underscore, each reserved
    // character or tab replaced by an underscore, a default name when the number is empty or
    // blank, no date part when the date is unset, and (2), (3) appended while a name is taken.
    void contractFileName_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        const QDate date(2024, 3, 5);
        QTest::newRow("number and date") << u"HT-017"_s << date << QStringList() << u"HT-017_2024-03-05.docx"_s;
        QTest::newRow("slash") << u"HT-2024/017"_s << date << QStringList() << u"HT-2024_017_2024-03-05.docx"_s;
        QTest::newRow("forbidden characters") << u"a\\b:c*d?e\"f<g>h|i\tj"_s << date << QStringList()
                                              << u"a_b_c_d_e_f_g_h_i_j_2024-03-05.docx"_s;
        QTest::newRow("no number") << QString() << date << QStringList() << u"销售合同_2024-03-05.docx"_s;
        QTest::newRow("no date") << u"HT-017"_s << QDate() << QStringList() << u"HT-017.docx"_s;
        QTest::newRow("neither") << u"  "_s << QDate() << QStringList() << u"销售合同.docx"_s;
        QTest::newRow("taken") << u"HT-017"_s << QDate() << QStringList({u"HT-017.docx"_s}) << u"HT-017 (2).docx"_s;
        QTest::newRow("taken twice") << u"HT-017"_s << date
                                     << QStringList({u"HT-017_2024-03-05.docx"_s, u"HT-017_2024-03-05 (2).docx"_s})
                                     << u"HT-017_2024-03-05 (3).docx"_s;
    }

    // Creates the taken names first so ContractFileName sees them in the folder; the result is the
    // full path inside that folder.
    void contractFileName()
    {
        QFETCH(QString, number);
        QFETCH(QDate, date);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : existing)
            QVERIFY(SafeFile::Write(dir.filePath(name), QByteArray("x")));
        QCOMPARE(ContractFileName(dir.path(), number, date), dir.filePath(expected));
    }
};

// Runs without a GUI application; no slot here shows a widget.
QTEST_GUILESS_MAIN(TestContractDocument)
#include "tst_contractdocument.moc"
