#include "gui/base/Skin.h"

#include <QApplication>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

QColor WindowsColour(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void ApplySkin()
{
    static bool applied = false;
    if (applied || !qApp)
        return;
    // The sheet lives in the resources of this static library, which only a
    // call like this one keeps in every program that links it.
    Q_INIT_RESOURCE(forms);
    QFile skin(u":/forms/skin.qss"_s);
    if (!skin.open(QIODevice::ReadOnly))
        return;
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    applied = true;
}
