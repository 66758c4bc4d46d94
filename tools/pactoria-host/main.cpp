#include "PactoriaHost.h"

#include <QApplication>

#include <cstdio>

// pactoria-host [book.tqx | NAME]: a book file, or a book of the list by its
// name (a book on a server too); the sample book when none is given. A book
// with a password is opened once it is given; exit 2 for no such book, 3
// when the password was not given.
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
    // The book's password, as the gate asks it.
    if (!HostMayOpen(*book, nullptr))
        return 3;
    PactoriaHost host(book->label, book->connectionString);
    host.show();
    return app.exec();
}
