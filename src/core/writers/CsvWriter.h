#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Writes a table as CSV after RFC 4180: UTF-8 with a byte-order mark (so that
// spreadsheets take the encoding), commas between fields, CRLF after every
// record, and a field that holds a comma, a double quote, CR or LF in double
// quotes with its quotes doubled. Values as a spreadsheet reads them back:
// dates as yyyy-MM-dd, Money and numbers plain with a '.' point, bool as
// TRUE/FALSE, null empty.
class CsvWriter
{
public:
    // The file is replaced atomically; on failure it is left as it was and
    // errorText says why.
    // Heading lines, when given, come first, one record each, then an empty record.
    static bool Write(const QString &fileName, const QStringList &captions, const QList<QVector<QVariant>> &rows,
                      QString *errorText = nullptr, const QStringList &headings = {});
};
