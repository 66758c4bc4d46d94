/*
 * Maps the small automation calls onto one WordDocument and keeps the number of the table last
 * added.
 */
#include "pactoria/core/OperateWord.h"

using namespace Qt::Literals::StringLiterals;

void OperateWord::OpenWord()
{
    m_document = WordDocument();
    m_tableIndex = 0;
}

void OperateWord::AddTable(int rows, int columns)
{
    m_document.AddTable(rows, columns);
    m_tableIndex = m_document.TablesCount();
}

void OperateWord::GoLineEnd()
{
    m_document.EndKey(WdUnit::Line);
}

void OperateWord::WriteText(const QString &text)
{
    GoLineEnd();
    m_document.TypeText(text);
}

void OperateWord::NewParagraph()
{
    GoLineEnd();
    m_document.TypeParagraph();
    // The new paragraph inherits the previous one's format, so its spacing and indent are reset
    // here, and the typing font is set back.
    m_document.SetSpaceBeforeAuto(false);
    m_document.SetSpaceAfterAuto(false);
    m_document.SetFirstLineIndent(0);
    SetSelectionFont(u"宋体"_s, false, 10.5);
}

void OperateWord::SetSelectionFont(const QString &name, bool bold, double size)
{
    m_document.SetFontName(name);
    m_document.SetFontSize(size);
    // Bold is flipped rather than set, so passing false leaves bold as it was.
    if (bold)
        m_document.ToggleBold();
}
