#include "gui/base/FocusReturn.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class FocusReturn : public QObject
{
public:
    explicit FocusReturn(QWidget *field)
        : QObject(field), m_field(field)
    {
        field->window()->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate) {
            // After Qt has given the window its own idea of the focus.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    focusField(m_field);
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    static void focusField(QWidget *field)
    {
        const QWidget *modal = QApplication::activeModalWidget();
        if (field && field->isVisible() && field->isEnabled() && (!modal || modal == field->window()))
            field->setFocus(Qt::ActiveWindowFocusReason);
    }

private:
    QPointer<QWidget> m_field;
};

} // namespace

void ReturnFocusTo(QWidget *field)
{
    if (!field || !field->isVisible() || !field->isEnabled())
        return;
    // In a window that is not active this only names the field the window will focus.
    field->setFocus(Qt::ActiveWindowFocusReason);
    if (!field->window()->isActiveWindow())
        new FocusReturn(field);
}
