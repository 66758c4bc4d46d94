#pragma once

#include <QString>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

// A temporary copy of the runtime layout (db, ini, rep, help, Picvault.rcc)
// that ProgramDir() points at for the lifetime of the object.
class TempProgramDir
{
public:
    TempProgramDir();
    ~TempProgramDir();
    QString path() const; // with trailing '/'
    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// Opens a session on a book of the temporary layout and fills the current-account
// record as opening from the registry would. Returns false when the book cannot be connected.
bool OpenTestBook(const QString &fileName = u"Sample.tqx"_s, const QString &accountName = u"Sample"_s);
