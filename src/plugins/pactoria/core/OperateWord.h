#pragma once

#include "pactoria/core/WordDocument.h"

// The small automation routines the contract layout is written in, acting on
// one new document and its selection. One object per export.
class OperateWord
{
public:
    static constexpr double PointsPerCm = 28.35;

    OperateWord() { OpenWord(); }

    // Starts over with a new, empty document.
    void OpenWord();
    // A table of rows × columns at the selection; it becomes TableIndex.
    void AddTable(int rows, int columns);
    void GoLineEnd();
    void WriteText(const QString &text);
    // A new paragraph without spacing or first-line indent, typing in 宋体 10.5.
    void NewParagraph();
    // Bold toggles, as the automation call does.
    void SetSelectionFont(const QString &name, bool bold, double size);

    WordDocument &Document() { return m_document; }
    const WordDocument &Document() const { return m_document; }
    int TableIndex() const { return m_tableIndex; }

private:
    WordDocument m_document;
    int m_tableIndex = 0;
};
