#include "gui/shell/StartUp.h"

#include <QApplication>
#include <QIcon>

using namespace Qt::Literals::StringLiterals;

// The window program; `tellmont` starts it for everything but `due` and `copy`.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The pictures and the skin are compiled into a static library.
    Q_INIT_RESOURCE(forms);
    QApplication::setWindowIcon(QIcon(u":/forms/tellmont.png"_s));
    return RunTellmont();
}
