/*
 * Creates uniquely named part files beside a target. A record file in ini/ holds each part's path,
 * and a QLockFile of the same name is held by the live object. The destructor deletes the part if
 * it still exists, then the record. RemoveStalePartFiles walks the records, takes each lock no
 * running process holds, deletes the part the record names and then the record.
 */
#include "core/base/PartFile.h"

#include "core/base/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString Marker = u".tellmont-part-"_s;
const QString RecordPrefix = u"part-"_s;
const QString RecordSuffix = u".path"_s;
const QString LockSuffix = u".lock"_s;

QString recordFolder()
{
    return ProgramDir() + u"ini"_s;
}

} // namespace

PartFile::PartFile(const QString &target)
{
    // For target "C:/x/a.tqx" this gives "C:/x/a.tqx.tellmont-part-" followed by the first 8 hex
    // digits of a new id, in upper case.
    const QString name = QFileInfo(target).absoluteFilePath() + Marker
                         + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
    // The record comes first: a kill at any later point leaves a part file
    // that the record names. Without a writable ini/ there is no record.
    if (QFileInfo(recordFolder()).isDir()) {
        // The record's name carries its own full id, unrelated to the part's 8 digits. Only the
        // record's content links it to the part.
        const QString record = recordFolder() + u'/' + RecordPrefix + QUuid::createUuid().toString(QUuid::Id128);
        auto lock = std::make_unique<QLockFile>(record + LockSuffix);
        // A zero stale time means the lock is never stale by age, so a long export keeps its
        // record.
        lock->setStaleLockTime(0);
        // No waiting. A lock that cannot be taken leaves the part unrecorded.
        if (lock->tryLock(0)) {
            QFile file(record + RecordSuffix);
            const QByteArray path = name.toUtf8();
            if (file.open(QIODevice::WriteOnly) && file.write(path) == path.size() && file.flush()) {
                m_record = record;
                m_lock = std::move(lock);
            } else {
                // A record that could not be written in full is removed, and the lock is released
                // as it goes out of scope.
                file.remove();
            }
        }
    }
    QFile part(name);
    // NewOnly fails on an existing file, so a name clash is an error instead of reusing someone
    // else's file.
    if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        m_error = part.errorString();
        // The record is removed so it cannot name a file this object did not create.
        if (m_lock) {
            QFile::remove(m_record + RecordSuffix);
            m_lock.reset();
        }
        return;
    }
    m_fileName = name;
}

PartFile::~PartFile()
{
    if (!m_fileName.isEmpty() && QFileInfo::exists(m_fileName))
        QFile::remove(m_fileName);
    if (m_lock) {
        // The record goes while the lock is still held, so no other process ever finds it with a
        // free lock.
        QFile::remove(m_record + RecordSuffix);
        m_lock->unlock();
    }
}

bool PartFile::IsPartFileName(const QString &fileName)
{
    return QFileInfo(fileName).fileName().contains(Marker);
}

void RemoveStalePartFiles()
{
    const QDir folder(recordFolder());
    const QStringList records =
        folder.entryList({RecordPrefix + u'*' + RecordSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : records) {
        const QString record = folder.filePath(name.chopped(RecordSuffix.size()));
        QLockFile lock(record + LockSuffix);
        // Only a writer that no longer runs leaves its lock stale, never its age.
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        QFile file(record + RecordSuffix);
        if (file.open(QIODevice::ReadOnly)) {
            // At most 64 KiB of the path is read.
            const QString part = QString::fromUtf8(file.read(64 * 1024));
            file.close();
            // Never anything but a part file, whatever the record says.
            if (PartFile::IsPartFileName(part))
                QFile::remove(part);
        }
        // The record goes even when it could not be read or names no part file, so it is not
        // visited again.
        file.remove();
        lock.unlock();
    }
}
