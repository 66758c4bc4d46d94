#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Every file the program writes goes through here. The bytes go to a temporary
// file beside the target; each write, the flush and the sync to disk are checked,
// and only then is the temporary file renamed to the target. On any failure the
// old file (if any) is left byte-identical, the temporary file is removed, and
// errorText names the file and the reason.
class SafeFile
{
public:
    // Writes the producer's output; the producer returns false when a write of
    // its own failed (the device's error string then says why).
    using Producer = std::function<bool(QIODevice &out)>;

    static bool Write(const QString &fileName, const QByteArray &data, QString *errorText = nullptr);
    static bool Write(const QString &fileName, const Producer &producer, QString *errorText = nullptr);

    // Copies source to target through a temporary file beside the target. An
    // existing target is never replaced, not even one that appears meanwhile.
    static bool Copy(const QString &source, const QString &target, QString *errorText = nullptr);

    // For a library that writes to a path of its own: finishedFile, written beside
    // fileName, is synced to disk and renamed over fileName in one step. On failure
    // finishedFile is removed and fileName left as it was.
    static bool Replace(const QString &fileName, const QString &finishedFile, QString *errorText = nullptr);

    // "Cannot write the file <name>: <reason>", the name in native separators.
    static QString WriteErrorText(const QString &fileName, const QString &reason);
};
