#include "PactoriaHost.h"
#include "core/accounts/AccountRegistry.h"
#include "core/base/ProgramDir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// pactoria-host [book.tqx | NAME]: a book file, or a book of the list by its
// name (a book on a server too); the sample book when none is given.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() > 1 && !QFileInfo(args.at(1)).isFile()) {
        QString error;
        for (const RegisteredBook &book : RegisteredBooks(&error)) {
            if (book.name != args.at(1))
                continue;
            PactoriaHost host(book.path.isEmpty() ? book.name : QDir::toNativeSeparators(book.path),
                              book.connectionString);
            host.show();
            return app.exec();
        }
        std::fprintf(stderr, "%s\n",
                     qPrintable(u"No account book is registered as \"%1\", nor is there such a book file."_s.arg(
                         args.at(1))));
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    const QString book = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath()
                                         : QDir(ProgramDir()).filePath(u"db/Sample.tqx"_s);
    PactoriaHost host(book);
    host.show();
    return app.exec();
}
