#include "Skin.h"

#include <QApplication>
#include <QFile>

void ApplySkin()
{
    static bool applied = false;
    if (applied || !qApp)
        return;
    QFile skin(QStringLiteral(":/forms/skin.qss"));
    if (!skin.open(QIODevice::ReadOnly))
        return;
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    applied = true;
}
