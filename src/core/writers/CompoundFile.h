#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

// Writes the pieces, in order, as the one stream named "Workbook" of a
// version 3 compound file (the container of an Excel 97-2003 workbook); a
// stream below the mini-stream cutoff is padded up to it. False when the
// device refuses a write.
bool WriteCompoundFile(QIODevice &out, const QList<QByteArray> &pieces);
