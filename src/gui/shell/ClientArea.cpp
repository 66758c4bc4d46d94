#include "gui/shell/ClientArea.h"

#include <QEvent>

ClientArea::ClientArea(QWidget *parent)
    : QMdiArea(parent)
{
}

bool ClientArea::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        // A dialog owned by a child finds this area among its parents; its keys are its own.
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() != window())
            return false;
        break;
    default:
        break;
    }
    return QMdiArea::eventFilter(watched, event);
}
