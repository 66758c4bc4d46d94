/*
 * Returns the folder set by SetProgramDir, or the executable's when none or an empty one is set,
 * in '/' form ending in '/'.
 */
#include "core/base/ProgramDir.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
}

QString ProgramDir()
{
    QString dir = overrideDir();
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    dir = QDir::fromNativeSeparators(dir);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

void SetProgramDir(const QString &dir)
{
    overrideDir() = dir;
}
