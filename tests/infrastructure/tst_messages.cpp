#include "gui/base/Messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// The one message routine as the user sees it: a real box, closed by the test.
class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The caption stands in the title bar beside the frame's icon and three
    // buttons; a short text must not make the box too narrow for it.
    void boxIsWideEnoughForItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("caption wider than the text") << u"The account book could not be opened"_s << u"OK?"_s;
        QTest::newRow("Chinese caption, short text") << u"提示信息：没有安装Word应用程序"_s << u"!"_s;
        QTest::newRow("text wider than the caption")
            << u"Message"_s << u"A text that is much wider than the caption of its box, on one line"_s;
    }

    void boxIsWideEnoughForItsCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        int width = 0;
        int textWidth = 0;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            width = box->width();
            textWidth = QFontMetrics(box->font()).horizontalAdvance(text);
            box->done(QMessageBox::Ok);
        });
        ShowPlainMessage(nullptr, text, caption, QMessageBox::Information);
        QVERIFY(width > 0);
        const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
        // Room for the caption and for three title-bar buttons beside it.
        QVERIFY2(width >= title.horizontalAdvance(caption) + 3 * 32,
                 qPrintable(u"box %1 px for a caption of %2 px"_s.arg(width).arg(title.horizontalAdvance(caption))));
        QVERIFY(width >= textWidth);
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
