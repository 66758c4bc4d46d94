#include "StartUp.h"
#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The pictures and the skin are compiled into a static library.
    Q_INIT_RESOURCE(forms);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/forms/tellmont.png")));
    return RunTellmont();
}
