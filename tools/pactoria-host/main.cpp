#include "PactoriaHost.h"

#include <QApplication>

#include <cstdio>

// pactoria-host [book.tqx | NAME]: a book file, or a book of the list by its
// name (a book on a server too); the sample book when none is given.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    QString message;
    const std::optional<HostBook> book = HostBookOf(args.size() > 1 ? args.at(1) : QString(), &message);
    if (!book) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 2;
    }
    PactoriaHost host(book->label, book->connectionString);
    host.show();
    return app.exec();
}
