#pragma once

#include <QMdiArea>

// The main window's client area. Its child windows switch with Ctrl+Tab only
// while a key goes to the main window itself: a dialog over it keeps every key.
class ClientArea : public QMdiArea
{
    Q_OBJECT
public:
    explicit ClientArea(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
