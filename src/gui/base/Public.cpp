#include "gui/base/Public.h"

#include "core/base/IniFile.h"
#include "core/base/ProgramDir.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

using namespace Qt::Literals::StringLiterals;

bool PermissionCheck(const QString &)
{
    return true;
}

void SetWaitCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void SetArrowCursor()
{
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

QString ConfiguredInputMethod()
{
    return IniFile(ProgramDir() + u"Connect.ini"_s)
        .ReadString(u"IME"_s, u"CURIME"_s, u"Error"_s);
}

void ApplyInputMethod(QWidget *container)
{
    if (!container)
        return;
    const QString name = ConfiguredInputMethod();
    // The edit kinds that take an input method, by exact class: plain and data
    // edits are line edits here, memos plain text edits, currency edits spin
    // boxes, the data combo box and pick edit combo boxes.
    static const char *const kinds[] = {"QLineEdit", "QPlainTextEdit", "QDoubleSpinBox", "QComboBox"};
    const auto children = container->children();
    for (QObject *child : children) {
        if (!child->isWidgetType())
            continue;
        for (const char *kind : kinds) {
            if (qstrcmp(child->metaObject()->className(), kind) == 0) {
                child->setProperty("inputMethodName", name);
                break;
            }
        }
    }
}
