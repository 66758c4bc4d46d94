/*
 * Checks that CharacterCount counts code points, so a surrogate pair counts once, and that
 * LeftCharacters keeps the first limit of them without splitting a pair. Each row gives a text, a
 * limit, the kept text and the character count of the whole text.
 */
#include "core/values/TextLimit.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestTextLimit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutsAtCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("characters");

        const QString emoji = u"\U0001F600"_s; // two UTF-16 units, one character
        QTest::newRow("short text stays") << u"abc"_s << 50 << u"abc"_s << 3;
        // The 49 letters and the emoji make 50 characters but 51 UTF-16 units, so the emoji is
        // kept whole and the b is dropped.
        QTest::newRow("emoji as the last allowed character")
            << QString(49, u'a') + emoji + u"b"_s << 50 << QString(49, u'a') + emoji << 51;
        QTest::newRow("emoji just past the limit") << QString(50, u'a') + emoji << 50 << QString(50, u'a') << 51;
        QTest::newRow("only emoji") << emoji.repeated(5) << 3 << emoji.repeated(3) << 5;
        QTest::newRow("chinese counts once a character") << u"电费房租"_s << 2 << u"电费"_s << 4;
        // A limit of zero keeps nothing.
        QTest::newRow("zero") << u"abc"_s << 0 << QString() << 3;
    }

    void cutsAtCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        QFETCH(int, characters);
        QCOMPARE(CharacterCount(text), characters);
        const QString cut = LeftCharacters(text, limit);
        QCOMPARE(cut, kept);
        // What is kept is valid UTF-16 and survives UTF-8 both ways.
        QCOMPARE(QString::fromUtf8(cut.toUtf8()), cut);
        // A cut ending on a high surrogate would mean a pair was split in half, and such a lone
        // half would not survive the UTF-8 round trip above.
        QVERIFY(cut.isEmpty() || !cut.back().isHighSurrogate());
    }
};

QTEST_GUILESS_MAIN(TestTextLimit)
#include "tst_textlimit.moc"
