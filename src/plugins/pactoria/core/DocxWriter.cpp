/*
 * Builds a .docx package in memory and only then writes it to disk. DocumentXml walks the
 * WordDocument's body once and turns each paragraph and table block into WordprocessingML, using a
 * QXmlStreamWriter over a byte array. WriteDocx zips that XML into a QBuffer through QuaZip,
 * together with four fixed parts: the content types, the package and document relationships, and
 * the styles. SafeFile::Write is reached only after every entry has been added and the zip has
 * closed without error. A packing failure fills errorText and returns false before the file is
 * touched.
 */
#include "pactoria/core/DocxWriter.h"

#include "core/base/SafeFile.h"
#include "pactoria/core/WordDocument.h"

#include <QBuffer>
#include <QVariant>
#include <QXmlStreamWriter>

#include <cmath>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Declares the content type of each part: rels and xml files by extension, then overrides for the
// main document and the styles. The part names here must match the entry names WriteDocx adds.
const char ContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";

// Package-level relationship that points the reader at word/document.xml as the main document.
const char PackageRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/>)"
    R"(</Relationships>)";

// Relationships of document.xml, stored as word/_rels/document.xml.rels. The Target is relative to
// word/, so it resolves to word/styles.xml.
const char DocumentRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/>)"
    R"(</Relationships>)";

// Defaults as a Chinese Word's blank document has them: 宋体 10.5 points,
// single lines without spacing, tables with Word's cell margins.
const char Styles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
    R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
    R"(<w:rFonts w:ascii="宋体" w:eastAsia="宋体" w:hAnsi="宋体" w:cs="Times New Roman"/>)"
    R"(<w:kern w:val="2"/><w:sz w:val="21"/><w:szCs w:val="21"/>)"
    R"(<w:lang w:val="en-US" w:eastAsia="zh-CN" w:bidi="ar-SA"/>)"
    R"(</w:rPr></w:rPrDefault>)"
    R"(<w:pPrDefault><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>)"
    R"(</w:pPrDefault></w:docDefaults>)"
    R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/>)"
    R"(<w:pPr><w:widowControl w:val="0"/></w:pPr></w:style>)"
    R"(<w:style w:type="character" w:default="1" w:styleId="DefaultParagraphFont">)"
    R"(<w:name w:val="Default Paragraph Font"/><w:uiPriority w:val="1"/><w:semiHidden/><w:unhideWhenUsed/>)"
    R"(</w:style>)"
    R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>)"
    R"(<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/>)"
    R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar>)"
    R"(<w:top w:w="0" w:type="dxa"/><w:left w:w="108" w:type="dxa"/>)"
    R"(<w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>)"
    R"(</w:tblCellMar></w:tblPr></w:style>)"
    R"(<w:style w:type="numbering" w:default="1" w:styleId="NoList"><w:name w:val="No List"/>)"
    R"(<w:uiPriority w:val="99"/><w:semiHidden/><w:unhideWhenUsed/></w:style>)"
    R"(</w:styles>)";

// Points to twentieths of a point, rounded; 10.5 pt gives 210.
int twips(double points)
{
    return qRound(points * 20);
}

// XML 1.0 cannot carry the other control characters.
QString xmlText(const QString &text)
{
    QString out;
    for (const QChar ch : text) {
        // Control characters other than tab, LF and CR are dropped, not escaped. Everything from
        // space upward passes through, and writeCharacters escapes the markup characters.
        if (ch >= u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r')
            out += ch;
    }
    return out;
}

// Streams one WordDocument as the main document part into the byte array it is given. write()
// emits the XML declaration and ends the document, so each object produces one part.
class DocumentXml
{
public:
    explicit DocumentXml(QByteArray *out) : m_xml(out) {}

    void write(const WordDocument &document)
    {
        m_xml.writeStartDocument(u"1.0"_s, true);
        m_xml.writeStartElement(u"w:document"_s);
        m_xml.writeAttribute(u"xmlns:w"_s, u"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_s);
        m_xml.writeStartElement(u"w:body"_s);
        // Blocks are written in body order. Any block that is not a Paragraph is read as a Table.
        for (const Block &block : document.Body()) {
            if (const auto *p = std::get_if<Paragraph>(&block))
                paragraph(*p);
            else
                table(std::get<Table>(block));
        }
        // The section properties close the body. Page size and margins come from WordDocument's
        // point values converted to twips, while the header and footer distances are fixed twip
        // values.
        m_xml.writeStartElement(u"w:sectPr"_s);
        empty(u"w:pgSz"_s, {{u"w:w"_s, twips(WordDocument::PageWidth)}, {u"w:h"_s, twips(WordDocument::PageHeight)}});
        const int tb = twips(WordDocument::MarginTopBottom);
        const int lr = twips(WordDocument::MarginLeftRight);
        empty(u"w:pgMar"_s, {{u"w:top"_s, tb}, {u"w:right"_s, lr}, {u"w:bottom"_s, tb}, {u"w:left"_s, lr},
                             {u"w:header"_s, 851}, {u"w:footer"_s, 992}, {u"w:gutter"_s, 0}});
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    using Attributes = QList<std::pair<QString, QVariant>>;

    // Writes a content-less element with its attributes. Each QVariant is turned to text with
    // toString(), so ints and strings can be mixed in one list.
    void empty(const QString &name, const Attributes &attributes)
    {
        m_xml.writeEmptyElement(name);
        for (const auto &[key, value] : attributes)
            m_xml.writeAttribute(key, value.toString());
    }

    // The font is written only when the format names one, so an empty name falls back to the
    // styles' defaults. The size is always written, in half-points; 10.5 pt gives 21.
    void runProperties(const RunFormat &format)
    {
        m_xml.writeStartElement(u"w:rPr"_s);
        if (!format.font.isEmpty())
            empty(u"w:rFonts"_s,
                  {{u"w:ascii"_s, format.font}, {u"w:hAnsi"_s, format.font}, {u"w:eastAsia"_s, format.font}});
        if (format.bold) {
            m_xml.writeEmptyElement(u"w:b"_s);
            m_xml.writeEmptyElement(u"w:bCs"_s);
        }
        const int halfPoints = qRound(format.size * 2);
        empty(u"w:sz"_s, {{u"w:val"_s, halfPoints}});
        empty(u"w:szCs"_s, {{u"w:val"_s, halfPoints}});
        m_xml.writeEndElement();
    }

    // Indents in characters go in hundredths; the twips beside them are for
    // readers that know no character units, one character being the font size.
    void indents(const Paragraph &p)
    {
        const ParagraphFormat &f = p.format;
        // The width of one character is taken from the first run's size, or from the paragraph
        // mark when there are no runs.
        const double charWidth = p.runs.isEmpty() ? p.mark.size : p.runs.first().format.size;
        Attributes attributes;
        auto side = [&](const QString &name, double chars) {
            // Sides with a zero indent are left out. For example, 2 characters at 10.5 pt give
            // leftChars 200 and left 420 twips.
            if (chars != 0)
                attributes += {{u"w:"_s + name + u"Chars"_s, qRound(chars * 100)},
                               {u"w:"_s + name, twips(chars * charWidth)}};
        };
        side(u"left"_s, f.leftIndentChars);
        side(u"right"_s, f.rightIndentChars);
        const double first = f.firstLineIndent;
        // A positive first-line indent is written as firstLine and a negative one as hanging, both
        // as magnitudes. When the indent is not in characters, its value is in points and only the
        // twips attribute is written.
        const QString kind = first > 0 ? u"firstLine"_s : u"hanging"_s;
        if (first != 0 && f.firstLineInChars)
            attributes += {{u"w:"_s + kind + u"Chars"_s, qRound(std::abs(first) * 100)},
                           {u"w:"_s + kind, twips(std::abs(first) * charWidth)}};
        else if (first != 0)
            attributes += {{u"w:"_s + kind, twips(std::abs(first))}};
        // No w:ind element is written when every indent is zero.
        if (!attributes.isEmpty())
            empty(u"w:ind"_s, attributes);
    }

    void paragraph(const Paragraph &p)
    {
        // Inside pPr the order is spacing, indents, justification, then the paragraph mark's run
        // properties; one w:r per run follows.
        m_xml.writeStartElement(u"w:p"_s);
        m_xml.writeStartElement(u"w:pPr"_s);
        const ParagraphFormat &f = p.format;
        // Automatic spacing is a flag of its own; without it the spacing is none.
        empty(u"w:spacing"_s, {{f.spaceBeforeAuto ? u"w:beforeAutospacing"_s : u"w:before"_s, int(f.spaceBeforeAuto)},
                               {f.spaceAfterAuto ? u"w:afterAutospacing"_s : u"w:after"_s, int(f.spaceAfterAuto)},
                               {u"w:line"_s, 240},
                               {u"w:lineRule"_s, u"auto"_s}});
        indents(p);
        // Indexed by int(f.alignment), so this order has to follow the Alignment enumerators.
        static const QString alignments[] = {u"left"_s, u"center"_s, u"right"_s, u"both"_s};
        if (f.alignment != Alignment::Left)
            empty(u"w:jc"_s, {{u"w:val"_s, alignments[int(f.alignment)]}});
        // The mark's format goes inside pPr, where it formats the paragraph mark and so gives an
        // empty paragraph its font and size.
        runProperties(p.mark);
        m_xml.writeEndElement();
        for (const TextRun &run : p.runs) {
            m_xml.writeStartElement(u"w:r"_s);
            runProperties(run.format);
            m_xml.writeStartElement(u"w:t"_s);
            // preserve keeps leading and trailing spaces of the run's text.
            m_xml.writeAttribute(u"xml:space"_s, u"preserve"_s);
            m_xml.writeCharacters(xmlText(run.text));
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // Writes tblPr, then tblGrid with one gridCol per grid width, then the rows. A preferred width
    // of zero or less writes width 0 of type auto, leaving the width to the reader.
    void table(const Table &t)
    {
        m_xml.writeStartElement(u"w:tbl"_s);
        m_xml.writeStartElement(u"w:tblPr"_s);
        if (t.preferredWidth > 0)
            empty(u"w:tblW"_s, {{u"w:w"_s, twips(t.preferredWidth)}, {u"w:type"_s, u"dxa"_s}});
        else
            empty(u"w:tblW"_s, {{u"w:w"_s, 0}, {u"w:type"_s, u"auto"_s}});
        if (t.leftIndent != 0)
            empty(u"w:tblInd"_s, {{u"w:w"_s, twips(t.leftIndent)}, {u"w:type"_s, u"dxa"_s}});
        // Grid borders draw the four outer lines and both inside lines as single lines of sz 4, in
        // eighths of a point.
        if (t.gridBorders) {
            m_xml.writeStartElement(u"w:tblBorders"_s);
            for (const QString &side : {u"top"_s, u"left"_s, u"bottom"_s, u"right"_s, u"insideH"_s, u"insideV"_s})
                empty(u"w:"_s + side,
                      {{u"w:val"_s, u"single"_s}, {u"w:sz"_s, 4}, {u"w:space"_s, 0}, {u"w:color"_s, u"auto"_s}});
            m_xml.writeEndElement();
        }
        if (t.fixedLayout)
            empty(u"w:tblLayout"_s, {{u"w:type"_s, u"fixed"_s}});
        m_xml.writeEndElement();
        m_xml.writeStartElement(u"w:tblGrid"_s);
        for (const double width : t.gridWidths)
            empty(u"w:gridCol"_s, {{u"w:w"_s, twips(width)}});
        m_xml.writeEndElement();
        for (const TableRow &row : t.rows) {
            m_xml.writeStartElement(u"w:tr"_s);
            for (const TableCell &cell : row.cells)
                tableCell(cell);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    // The cell width is always written in twips, and gridSpan only when above 1. A vMerge of
    // restart begins a vertical merge, and a bare vMerge continues the one above.
    void tableCell(const TableCell &cell)
    {
        m_xml.writeStartElement(u"w:tc"_s);
        m_xml.writeStartElement(u"w:tcPr"_s);
        empty(u"w:tcW"_s, {{u"w:w"_s, twips(cell.width)}, {u"w:type"_s, u"dxa"_s}});
        if (cell.gridSpan > 1)
            empty(u"w:gridSpan"_s, {{u"w:val"_s, cell.gridSpan}});
        if (cell.vMerge == VMerge::Restart)
            empty(u"w:vMerge"_s, {{u"w:val"_s, u"restart"_s}});
        else if (cell.vMerge == VMerge::Continue)
            m_xml.writeEmptyElement(u"w:vMerge"_s);
        m_xml.writeEndElement();
        // A cell without a paragraph is not a valid cell.
        for (const Paragraph &p : cell.paragraphs.isEmpty() ? QList<Paragraph>{Paragraph()} : cell.paragraphs)
            paragraph(p);
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

// Adds one entry. It succeeds only if every byte was written and the entry closed with ZIP_OK.
bool addEntry(QuaZip &zip, const QString &name, const QByteArray &data)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    const bool written = file.write(data) == data.size();
    file.close();
    return written && file.getZipError() == ZIP_OK;
}

} // namespace

bool WriteDocx(const WordDocument &document, const QString &fileName, QString *errorText)
{
    QByteArray documentXml;
    DocumentXml(&documentXml).write(document);

    QBuffer package;
    QuaZip zip(&package);
    // Each step runs only if all before it succeeded.
    bool built = zip.open(QuaZip::mdCreate);
    built = built && addEntry(zip, u"[Content_Types].xml"_s, ContentTypes);
    built = built && addEntry(zip, u"_rels/.rels"_s, PackageRelationships);
    built = built && addEntry(zip, u"word/document.xml"_s, documentXml);
    built = built && addEntry(zip, u"word/_rels/document.xml.rels"_s, DocumentRelationships);
    built = built && addEntry(zip, u"word/styles.xml"_s, Styles);
    // The zip is closed in every case, so its final error can be checked before the buffer is
    // used.
    zip.close();
    if (!built || zip.getZipError() != ZIP_OK) {
        if (errorText)
            *errorText = SafeFile::WriteErrorText(fileName, u"the document could not be packed"_s);
        return false;
    }
    // Only the finished package reaches the file, and SafeFile::Write reports its own failures
    // through errorText.
    return SafeFile::Write(fileName, package.data(), errorText);
}
