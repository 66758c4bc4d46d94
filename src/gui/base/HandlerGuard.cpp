#include "gui/base/HandlerGuard.h"

#include "core/data/DbError.h"
#include "gui/base/Messages.h"

#include <QApplication>

using namespace Qt::Literals::StringLiterals;

bool RunGuarded(const std::function<void()> &work)
{
    QString text;
    try {
        work();
        return true;
    } catch (const DbError &e) {
        text = e.text();
    } catch (const std::exception &e) {
        text = QString::fromLocal8Bit(e.what());
    }
    // Shown outside the catch block: the box runs an event loop of its own.
    ShowErrorText(text);
    return false;
}
