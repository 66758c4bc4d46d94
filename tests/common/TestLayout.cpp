#include "TestLayout.h"

#include "CurrentAccount.h"
#include "ProgramDir.h"
#include "Tdm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

static bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        const QString dst = to + u'/' + rel;
        if (QFileInfo(src).isDir()) {
            QDir().mkpath(dst);
        } else {
            QDir().mkpath(QFileInfo(dst).path());
            if (!QFile::copy(src, dst))
                return false;
            QFile(dst).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    return true;
}

TempProgramDir::TempProgramDir()
{
    const QString layout = QString::fromUtf8(TELLMONT_LAYOUT_DIR);
    m_valid = m_dir.isValid();
    for (const char *sub : {"db", "rep", "help"})
        m_valid = m_valid && copyTree(layout + u'/' + QLatin1String(sub), m_dir.path() + u'/' + QLatin1String(sub));
    QDir().mkpath(m_dir.path() + u"/ini"_s);
    if (QFile::exists(layout + u"/Picvault.rcc"_s))
        QFile::copy(layout + u"/Picvault.rcc"_s, m_dir.path() + u"/Picvault.rcc"_s);
    SetProgramDir(m_dir.path());
}

TempProgramDir::~TempProgramDir()
{
    CloseSession();
    ClearCurrentAccount();
    SetProgramDir(QString());
}

QString TempProgramDir::path() const
{
    return m_dir.path() + u'/';
}

bool OpenTestBook(const QString &fileName, const QString &accountName)
{
    if (!OpenSession(fileName))
        return false;
    CurrentAccountName = accountName;
    CurrentAccountID = u"1"_s;
    CurrentAccountFile = fileName;
    CurrentAccountPath = ProgramDir() + u"db/"_s + fileName;
    return true;
}
