#include "PactoriaHost.h"
#include "core/base/ProgramDir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

// pactoria-host [book.tqx]: the sample book when none is given.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const QString book = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath()
                                         : QDir(ProgramDir()).filePath(u"db/Sample.tqx"_s);
    PactoriaHost host(book);
    host.show();
    return app.exec();
}
