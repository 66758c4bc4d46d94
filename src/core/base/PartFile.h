#pragma once

#include <QString>

#include <memory>

class QLockFile;

// A file a library writes beside its target before it is renamed over it,
// named "<target>.tellmont-part-<8 hex digits>" so that a leftover is known as
// ours. While the object lives its name is recorded in ini/ under a lock of
// this process; when the process is killed meanwhile, the record outlives the
// lock's holder and RemoveStalePartFiles() deletes the leftover.
class PartFile
{
public:
    // Creates the empty part file beside target; fileName() is empty and
    // errorString() says why when the folder takes no new file.
    explicit PartFile(const QString &target);
    // Removes the part file if it was not renamed, and its record.
    ~PartFile();
    PartFile(const PartFile &) = delete;
    PartFile &operator=(const PartFile &) = delete;

    QString fileName() const { return m_fileName; }
    QString errorString() const { return m_error; }

    // Whether a file name is one of a part file.
    static bool IsPartFileName(const QString &fileName);

private:
    QString m_fileName;
    QString m_error;
    QString m_record;
    std::unique_ptr<QLockFile> m_lock;
};

// Deletes the part files left by writers that no longer run (a killed export),
// as recorded in ini/; those of running writers stay. Called at start and
// before each export.
void RemoveStalePartFiles();
