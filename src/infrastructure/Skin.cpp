/*
 * Applies the resource style sheet once; a call with no application or with an unreadable sheet
 * changes nothing, and later calls retry.
 */
#include "Skin.h"

#include <QApplication>
#include <QFile>

using namespace Qt::Literals::StringLiterals;

void ApplySkin()
{
    static bool applied = false;
    if (applied || !qApp)
        return;
    QFile skin(u":/forms/skin.qss"_s);
    if (!skin.open(QIODevice::ReadOnly))
        return;
    qApp->setStyleSheet(QString::fromUtf8(skin.readAll()));
    applied = true;
}
