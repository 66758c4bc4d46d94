#pragma once

#include <QString>

class WordDocument;

// Writes the document as a Word document (.docx: WordprocessingML in a zip
// package). The file is replaced atomically; on failure it is left as it was
// and errorText names the file and the reason.
bool WriteDocx(const WordDocument &document, const QString &fileName, QString *errorText = nullptr);
