/*
 * Drives TEditForm subclasses through real key presses, clicks and close events against a test
 * book on a temporary program directory. init and cleanup rebuild both around each test.
 * NoteEditForm edits one row of t_note through OpenRow, ValidateRow, WriteRow and CancelQuestion;
 * CardEditForm instead binds widgets to t_card columns and loads them with LoadBoundFields. The
 * tests cover saving, failed opens and posts, the cancel question, bound fields and their length
 * limits, rows changed on a second connection, and where focus goes after an editor closes.
 * MessageRecorder captures each message box and supplies the answers, so no box blocks a test.
 */
#include "core/data/Connection.h"
#include "gui/base/EditForm.h"
#include "gui/base/Messages.h"
#include "core/data/Query.h"
#include "core/data/RowVersion.h"
#include "core/data/Tdm.h"
#include "TestSupport.h"
#include "TwoPeople.h"
#include "core/values/TextLimit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The smallest editor of the family: one note of t_note, with a required body
// and a cancel question of its own.
class NoteEditForm : public TEditForm
{
public:
    NoteEditForm()
        : m_query(new Query(dm->adc, this))
    {
        auto *layout = new QVBoxLayout(this);
        body = new QLineEdit(this);
        saveButton = new QPushButton(u"保存(Ctrl+S)"_s, this);
        closeButton = new QPushButton(u"关闭(Esc)"_s, this);
        layout->addWidget(body);
        layout->addWidget(saveButton);
        layout->addWidget(closeButton);
        // The actions test expects BindButtons to create actions named Action1 and Action2. They
        // carry the two buttons' texts and the Ctrl+S and Escape shortcuts.
        BindButtons(saveButton, closeButton);
    }

    Query *query() const { return m_query; }

    QLineEdit *body;
    QPushButton *saveButton;
    QPushButton *closeButton;
    // Counts OpenRow calls. shownAgainKeepsTheRow expects one call even after the dialog is hidden
    // and shown again.
    int opens = 0;
    // OpenRow reads the table name when it runs, so a test can switch it to t_vnote before show().
    QString table = u"t_note"_s;

protected:
    Query *RowQuery() const override { return m_query; }

    void OpenRow() override
    {
        ++opens;
        // Mode 1 is a new row. "where 1=2" matches nothing, giving an empty result with the
        // table's columns to insert into.
        if (Mode == 1) {
            OpenRowQuery(u"select * from "_s + table + u" where 1=2 "_s);
            body->clear();
        } else {
            // KeyValue is pasted into the statement as text. openFailureClosesWithCancel uses the
            // keys "2 or" and "99" to make the open fail.
            OpenRowQuery(u"select * from "_s + table + u" where NoteID="_s + KeyValue);
            body->setText(m_query->text(u"Body"_s));
        }
        // Focus goes to the body, so typed keys and Ctrl+S reach the field.
        body->setFocus();
    }

    bool ValidateRow() override
    {
        if (!body->text().isEmpty())
            return true;
        // An empty body shows one message and returns false. The saves test then expects the
        // dialog still open and its row still pending.
        ShowMessageBox(this, u"请输入内容!"_s, 1);
        return false;
    }

    void WriteRow() override { m_query->setValue(u"Body"_s, body->text()); }

    QString CancelQuestion() const override { return u"是否取消记事登记操作?"_s; }

private:
    Query *m_query;
};

// An editor whose fields are bound to the columns of t_card.
class CardEditForm : public TEditForm
{
public:
    CardEditForm()
        : m_query(new Query(dm->adc, this))
    {
        auto *layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        unit = new QComboBox(this);
        unit->setEditable(true);
        unit->addItems({u"kg"_s, u"m"_s});
        shown = new QLabel(this);
        layout->addWidget(name);
        layout->addWidget(unit);
        layout->addWidget(shown);
        // Column names are matched regardless of case: "UNIT" finds Unit, and the label bound to
        // "name" shows Name. Name is varchar(5), which limits its line edit.
        BindField(name, u"Name"_s);
        BindField(unit, u"UNIT"_s);
        BindField(shown, u"name"_s);
    }

    QLineEdit *name;
    QComboBox *unit;
    QLabel *shown;

protected:
    Query *RowQuery() const override { return m_query; }
    void OpenRow() override
    {
        OpenRowQuery(Mode == 1 ? u"select * from t_card where 1=2 "_s : u"select * from t_card where CardID="_s + KeyValue);
        // Bound widgets are filled only after the row query is open.
        LoadBoundFields();
    }
    QString CancelQuestion() const override { return u"Cancel?"_s; }

private:
    Query *m_query;
};

QString cards()
{
    Query q(dm->adc);
    // Joins every row as id:Name/Unit in CardID order into one string, so a single comparison
    // checks the whole table.
    dm->RunSql(&q, u"select group_concat(CardID||':'||Name||'/'||Unit, ',') from (select * from t_card order by CardID)"_s, 1);
    return q.value(0, 0).toString();
}

QString notes()
{
    Query q(dm->adc);
    dm->RunSql(&q, u"select group_concat(NoteID||':'||Body, ',') from (select * from t_note order by NoteID)"_s, 1);
    return q.value(0, 0).toString();
}

bool pending(const Query *q)
{
    // Insert or Edit means the query holds a row that has not been posted or cancelled.
    return q->state() == Query::State::Insert || q->state() == Query::State::Edit;
}

// Tabs once round the window's chain from the focused field; true when the
// focus stopped on the field on the way.
bool tabStopsOn(const QWidget *field)
{
    QWidget *start = QApplication::focusWidget();
    bool stopped = false;
    // The cap of 30 tabs ends a chain that never returns to its start. With no focused widget, the
    // loop does not run and the result is false.
    for (int i = 0; i < 30 && start; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stopped = stopped || QApplication::focusWidget() == field;
        if (QApplication::focusWidget() == start)
            break;
    }
    return stopped;
}

} // namespace

// A window of the family with two fields, standing behind an editor.
class TwoFieldsForm : public TTBas
{
public:
    TwoFieldsForm()
    {
        auto *layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        note = new QLineEdit(this);
        layout->addWidget(name);
        layout->addWidget(note);
    }
    QLineEdit *name;
    QLineEdit *note;
};

class TestEditForm : public QObject
{
    Q_OBJECT

private:
    // A fresh directory for each test, dropped in cleanup, so every test starts from the same two
    // tables.
    std::unique_ptr<TempProgramDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempProgramDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(OpenTestBook());
        // Two notes are seeded, so a new note gets NoteID 3 and key 2 edits "Call the bank".
        dm->adc->Execute(u"create table t_note (NoteID integer primary key autoincrement, Body varchar(40))"_s);
        dm->adc->Execute(u"insert into t_note (NoteID, Body) values (1, 'Buy stamps'), (2, 'Call the bank')"_s);
        // Name's declared length 5 drives the cuts in boundFields. Unit has no declared length, so
        // FreeTextLength applies to it.
        dm->adc->Execute(u"create table t_card (CardID integer primary key autoincrement, Name varchar(5), Unit text)"_s);
        dm->adc->Execute(u"insert into t_card (CardID, Name, Unit) values (1, 'Nut', 'kg')"_s);
    }

    void cleanup()
    {
        m_dir.reset();
    }

    void actions()
    {
        NoteEditForm dlg;
        QAction *save = dlg.findChild<QAction *>(u"Action1"_s);
        QAction *close = dlg.findChild<QAction *>(u"Action2"_s);
        QVERIFY(save && close);
        QCOMPARE(save->shortcut(), QKeySequence(u"Ctrl+S"_s));
        QCOMPARE(close->shortcut(), QKeySequence(Qt::Key_Escape));
        QCOMPARE(save->text(), u"保存(Ctrl+S)"_s);
        QCOMPARE(close->text(), u"关闭(Esc)"_s);
    }

    void saves_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("after");

        const QString added = u"1:Buy stamps,2:Call the bank,3:Water plants"_s;
        const QString changed = u"1:Buy stamps,2:Water plants"_s;
        // Mode 1 appends note 3; mode 0 with key 2 replaces note 2's body. Each mode is driven
        // both by Ctrl+S and by the Save button.
        QTest::newRow("new row, Ctrl+S") << 1 << false << QString() << added;
        QTest::newRow("new row, Save button") << 1 << true << QString() << added;
        QTest::newRow("edited row, Ctrl+S") << 0 << false << u"Call the bank"_s << changed;
        QTest::newRow("edited row, Save button") << 0 << true << u"Call the bank"_s << changed;
    }

    void saves()
    {
        QFETCH(int, mode);
        QFETCH(bool, button);
        QFETCH(QString, shown);
        QFETCH(QString, after);

        MessageRecorder rec;
        NoteEditForm dlg;
        dlg.Mode = mode;
        dlg.KeyValue = u"2"_s;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // A new row opens empty; an edited row shows its stored body.
        QCOMPARE(dlg.body->text(), shown);
        auto press = [&] {
            if (button)
                QTest::mouseClick(dlg.saveButton, Qt::LeftButton);
            else
                QTest::keyClick(dlg.body, Qt::Key_S, Qt::ControlModifier);
        };

        // A failed check keeps the dialog and its row.
        dlg.body->clear();
        press();
        QCOMPARE(rec.texts(), QStringList{u"请输入内容!"_s});
        QVERIFY(dlg.isVisible());
        QVERIFY(pending(dlg.query()));

        QTest::keyClicks(dlg.body, u"Water plants"_s);
        press();
        // The count stays at one: a successful save raises no message.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(notes(), after);
    }

    void openFailureClosesWithCancel_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("breakIt");
        QTest::addColumn<QString>("error");

        // Each row breaks the open a different way, and the error column is a substring expected
        // in the one critical message.
        QTest::newRow("table renamed away") << 1 << QString() << u"alter table t_note rename to t_old"_s
                                            << u"no such table: t_note"_s;
        QTest::newRow("key naming a bad statement") << 0 << u"2 or"_s << QString() << u"incomplete input"_s;
        QTest::newRow("no row with that key") << 0 << u"99"_s << QString() << u"Either BOF or EOF is True"_s;
    }

    void openFailureClosesWithCancel()
    {
        QFETCH(int, mode);
        QFETCH(QString, key);
        QFETCH(QString, breakIt);
        QFETCH(QString, error);

        if (!breakIt.isEmpty())
            dm->adc->Execute(breakIt);
        MessageRecorder rec;
        NoteEditForm dlg;
        dlg.Mode = mode;
        dlg.KeyValue = key;
        // exec() as the lists run their editors; the dialog must end its own loop.
        bool stuck = false;
        // Guard: if exec() has not returned within five seconds, the timer ends the loop with
        // Accepted and marks stuck. The test then fails instead of hanging.
        QTimer::singleShot(5000, &dlg, [&] {
            stuck = true;
            dlg.show();
            dlg.done(QDialog::Accepted);
        });
        const int result = dlg.exec();
        QVERIFY(!stuck);
        // A failed open must reject the dialog, show one Critical message, and leave no pending
        // row.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.lastText().contains(error), qPrintable(rec.lastText()));
        QCOMPARE(rec.messages().first().icon, QMessageBox::Critical);
        QVERIFY(!pending(dlg.query()));
    }

    void failedPostKeepsTheRow_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("remedy");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("after");

        // The triggers abort every insert or every update with a fixed text. The unique index
        // fails a new "Buy stamps" because note 1 already holds it. Each remedy removes the cause,
        // so the retry succeeds.
        const QString lockInserts =
            u"create trigger t_note_lock before insert on t_note begin select raise(abort, 'Notes are locked'); end"_s;
        const QString lockUpdates =
            u"create trigger t_note_lock before update on t_note begin select raise(abort, 'Notes are locked'); end"_s;
        QTest::newRow("new row, trigger aborts")
            << 1 << lockInserts << u"drop trigger t_note_lock"_s << u"Notes are locked"_s
            << u"1:Buy stamps,2:Call the bank,3:Buy stamps"_s;
        QTest::newRow("edited row, trigger aborts")
            << 0 << lockUpdates << u"drop trigger t_note_lock"_s << u"Notes are locked"_s
            << u"1:Buy stamps,2:Buy stamps"_s;
        QTest::newRow("new row, value already taken")
            << 1 << u"create unique index t_note_body on t_note (Body)"_s << u"delete from t_note where NoteID=1"_s
            << u"UNIQUE constraint failed: t_note.Body"_s << u"2:Call the bank,3:Buy stamps"_s;
    }

    void failedPostKeepsTheRow()
    {
        QFETCH(int, mode);
        QFETCH(QString, cause);
        QFETCH(QString, remedy);
        QFETCH(QString, error);
        QFETCH(QString, after);

        dm->adc->Execute(cause);
        const QString before = notes();
        MessageRecorder rec;
        NoteEditForm dlg;
        dlg.Mode = mode;
        dlg.KeyValue = u"2"_s;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // "Buy stamps" is the value that collides with note 1 under the unique index.
        dlg.body->setText(u"Buy stamps"_s);
        QTest::keyClick(dlg.body, Qt::Key_S, Qt::ControlModifier);

        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), error);
        QCOMPARE(rec.messages().first().icon, QMessageBox::Critical);
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.result() != QDialog::Accepted);
        QCOMPARE(dlg.body->text(), u"Buy stamps"_s);
        // After the failed post, the row stays in Insert or Edit with the typed text, so the
        // second Ctrl+S retries the same row.
        QCOMPARE(dlg.query()->state(), mode == 1 ? Query::State::Insert : Query::State::Edit);
        QCOMPARE(notes(), before);

        dm->adc->Execute(remedy);
        QTest::keyClick(dlg.body, Qt::Key_S, Qt::ControlModifier);
        // The retry after the remedy adds no message and accepts the dialog. In the index row,
        // note 1 has been deleted, so the new note is 3.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        QCOMPARE(notes(), after);
    }

    void cancelQuestion_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("yes");

        // Three ways to close, each answered No and Yes, make six rows.
        for (const QString &how : {u"Esc"_s, u"Close button"_s, u"close box"_s}) {
            QTest::addRow("%s, No stays", qPrintable(how)) << how << false;
            QTest::addRow("%s, Yes cancels", qPrintable(how)) << how << true;
        }
    }

    void cancelQuestion()
    {
        QFETCH(QString, how);
        QFETCH(bool, yes);

        const QString before = notes();
        MessageRecorder rec;
        rec.answer(yes ? QMessageBox::Yes : QMessageBox::No);
        NoteEditForm dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::keyClicks(dlg.body, u"Half a note"_s);
        if (how == u"Esc"_s)
            QTest::keyClick(dlg.body, Qt::Key_Escape);
        else if (how == u"Close button"_s)
            QTest::mouseClick(dlg.closeButton, Qt::LeftButton);
        else
            QCOMPARE(dlg.close(), yes);

        // Asked once, also when the Yes ends in a close of the window.
        QCOMPARE(rec.count(), 1);
        const MessageRequest &m = rec.messages().first();
        QCOMPARE(m.text, u"是否取消记事登记操作?"_s);
        QCOMPARE(m.caption, u"Message"_s);
        QCOMPARE(m.icon, QMessageBox::Information);
        QCOMPARE(m.buttons, QMessageBox::Yes | QMessageBox::No);
        // The question is informational, with Yes and No buttons, No as default and the caption
        // "Message".
        QCOMPARE(m.defaultButton, QMessageBox::No);
        QCOMPARE(dlg.isVisible(), !yes);
        if (yes) {
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            // Yes cancels the pending insert, leaving the query in Browse. No keeps the typed text
            // and the Insert state.
            QCOMPARE(dlg.query()->state(), Query::State::Browse);
        } else {
            QCOMPARE(dlg.body->text(), u"Half a note"_s);
            QCOMPARE(dlg.query()->state(), Query::State::Insert);
        }
        // The table is unchanged whichever way the question was answered.
        QCOMPARE(notes(), before);
    }

    void noQuestionOnceDecided_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("questions");
        QTest::newRow("after a save") << true << 0;
        QTest::newRow("after Yes to the cancel question") << false << 1;
    }

    void noQuestionOnceDecided()
    {
        QFETCH(bool, saved);
        QFETCH(int, questions);

        MessageRecorder rec;
        rec.answer(QMessageBox::Yes);
        NoteEditForm dlg;
        dlg.show();
        dlg.body->setText(u"Done"_s);
        if (saved)
            dlg.Action1Execute();
        else
            dlg.Action2Execute();
        const int result = dlg.result();
        // Some Qt versions let the dialog's own close after accept() or reject()
        // reach closeEvent.
        QCloseEvent close;
        // An extra close event after the dialog has decided must be accepted without a second
        // question and without changing the result. That gives zero questions after a save and one
        // after Yes.
        QCoreApplication::sendEvent(&dlg, &close);
        QVERIFY(close.isAccepted());
        QCOMPARE(rec.count(), questions);
        QCOMPARE(dlg.result(), result);
        QVERIFY(!dlg.isVisible());
    }

    // Bound fields show the row (column names in any case), write it back, and
    // hold a text column to its declared length at character boundaries.
    void boundFields()
    {
        {
            CardEditForm dlg;
            dlg.Mode = 0;
            dlg.KeyValue = u"1"_s;
            dlg.show();
            QCOMPARE(dlg.name->text(), u"Nut"_s);
            QCOMPARE(dlg.unit->currentText(), u"kg"_s);
            QCOMPARE(dlg.shown->text(), u"Nut"_s);
            // "Bolt", the emoji and "x" are six characters but seven UTF-16 units. The
            // five-character limit keeps the whole emoji and drops the x.
            dlg.name->setText(u"Bolt\U0001F529x"_s);
            QCOMPARE(dlg.name->text(), u"Bolt\U0001F529"_s);
            dlg.unit->setCurrentText(u"Stück"_s);
            // Triggering Action1 saves the bound values and accepts the dialog.
            dlg.Action1()->trigger();
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(cards(), u"1:Bolt\U0001F529/Stück"_s);
        {
            // With Mode and KeyValue left unset, the dialog opens an empty row, and the save below
            // adds CardID 2.
            CardEditForm dlg;
            dlg.show();
            QVERIFY(dlg.name->text().isEmpty());
            dlg.name->setText(u"Washer"_s);
            // "Washer" has six characters, so the varchar(5) column keeps "Washe".
            QCOMPARE(dlg.name->text(), u"Washe"_s);
            dlg.unit->setCurrentText(u"m"_s);
            dlg.Action1()->trigger();
        }
        QCOMPARE(cards(), u"1:Bolt\U0001F529/Stück,2:Washe/m"_s);
    }

    // A text column without a declared length holds FreeTextLength characters:
    // a longer paste is cut at a whole character, with a notice, and stored so.
    void freeTextIsCutAtAWholeCharacter()
    {
        CardEditForm dlg;
        dlg.show();
        // The emoji straddles the cut: its two units are the 32,767th and 32,768th.
        const QString kept = QString(FreeTextLength - 1, u'u') + u"\U0001F600"_s;
        QLineEdit *unit = dlg.unit->lineEdit();
        unit->selectAll();
        // The paste is padded with v's to 100000 UTF-16 units, far past the limit.
        unit->insert(kept + QString(100000 - kept.size(), u'v'));
        // kept is 32767 characters but 32768 units. Keeping it whole shows the limit counts
        // characters and does not split the emoji.
        QCOMPARE(dlg.unit->currentText(), kept);
        QVERIFY(unit->toolTip().contains(u"32767 characters"_s));
        dlg.name->setText(u"Rope"_s);
        dlg.Action1()->trigger();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        Query q(dm->adc);
        dm->RunSql(&q, u"select Unit from t_card where Name='Rope'"_s, 1);
        QCOMPARE(q.value(0, 0).toString(), kept);
    }

    // A field or label holding a very long stored text leaves the dialog its size.
    void aLongStoredTextKeepsTheDialogOnTheScreen()
    {
        // Both values are bound parameters of 100000 characters, far beyond Name's declared
        // length, written past the editor's own limit.
        dm->adc->Execute(u"insert into t_card (CardID, Name, Unit) values (2, ?, ?)"_s,
                         {QString(100000, u'N'), QString(100000, u'U')});
        CardEditForm dlg;
        dlg.Mode = 0;
        dlg.KeyValue = u"2"_s;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The label still holds the whole text; the dialog's size is held without cutting what it
        // shows.
        QCOMPARE(dlg.shown->text().size(), 100000);
        const QRect screen = dlg.screen()->availableGeometry();
        const int width = dlg.frameGeometry().width();
        QVERIFY2(width <= screen.width(), qPrintable(QString::number(width)));
        QVERIFY(dlg.frameGeometry().height() <= screen.height());
    }

    // Someone else saved or deleted the note since the editor opened it: the
    // save is refused with the reason, the typed text stays unless a reload
    // was asked for, and the other person's note is what the book keeps.
    void rowChangedByAnotherPerson_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shownAfter");
        // The changed case shows RowVersion's text, a blank line, then the reload question. A
        // deleted row shows only the deleted text.
        const QString changed = RowVersion::ChangedText() + u"\n\n"_s + TEditForm::ReloadQuestion();
        QTest::newRow("keep editing") << false << QMessageBox::No << changed << u"mine"_s;
        QTest::newRow("reload") << false << QMessageBox::Yes << changed << u"theirs"_s;
        QTest::newRow("deleted") << true << QMessageBox::Ok << RowVersion::DeletedText() << u"mine"_s;
    }

    void rowChangedByAnotherPerson()
    {
        QFETCH(bool, deleted);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, message);
        QFETCH(QString, shownAfter);
        // RowVersion starts at 0; the other person's update raises it, and that change is what
        // marks the row as changed.
        dm->adc->Execute(u"create table t_vnote (NoteID integer primary key, Body varchar(40), "
                         "RowVersion integer not null default 0)"_s);
        dm->adc->Execute(u"insert into t_vnote (NoteID, Body) values (1, 'Buy stamps')"_s);
        TwoPeople people;
        // people.second is a second connection to the same book, playing the other person;
        // people.first reads back what was stored.
        QVERIFY(OpenTwoPeopleWith(dm->adc->connectionString(), &people));

        MessageRecorder rec;
        rec.answer(answer);
        NoteEditForm dlg;
        dlg.table = u"t_vnote"_s;
        dlg.Mode = 0;
        dlg.KeyValue = u"1"_s;
        dlg.show();
        QCOMPARE(dlg.body->text(), u"Buy stamps"_s);
        people.second->Execute(deleted ? u"delete from t_vnote where NoteID = 1"_s
                                        : u"update t_vnote set Body = 'theirs', RowVersion = RowVersion + 1"_s);
        dlg.body->setText(u"mine"_s);
        dlg.Action1()->trigger();

        QCOMPARE(rec.texts(), QStringList{message});
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        // No keeps "mine" on screen, Yes reloads "theirs", and a deleted row leaves "mine" after
        // its Ok.
        QCOMPARE(dlg.body->text(), shownAfter);
        Query stored(people.first.get());
        stored.setSql(u"select Body from t_vnote"_s);
        stored.Open();
        // A deleted row reads back as a null string.
        QCOMPARE(stored.text(u"Body"_s), deleted ? QString() : u"theirs"_s);
        if (deleted)
            return;
        // Kept: the next save is refused again; reloaded: it goes through.
        rec.clear();
        rec.answer(QMessageBox::No);
        dlg.body->setText(u"mine again"_s);
        dlg.Action1()->trigger();
        const bool reloaded = answer == QMessageBox::Yes;
        // After a reload the editor holds the current version, so the next save goes through with
        // no message. A kept edit is refused again with one message.
        QCOMPARE(rec.count(), reloaded ? 0 : 1);
        QCOMPARE(dlg.result(), reloaded ? int(QDialog::Accepted) : 0);
        stored.Requery();
        QCOMPARE(stored.text(u"Body"_s), reloaded ? u"mine again"_s : u"theirs"_s);
    }

    void declaredLength_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<int>("length");
        // A VARCHAR(n) type, in any case and with spaces inside the parentheses, gives n. Any
        // other type, an unreadable length or no type gives 0.
        QTest::newRow("varchar") << u"VARCHAR(50)"_s << 50;
        QTest::newRow("spaces") << u"varchar ( 20 )"_s << 20;
        QTest::newRow("text") << u"TEXT"_s << 0;
        QTest::newRow("number") << u"DECIMAL(18,4)"_s << 0;
        QTest::newRow("broken") << u"VARCHAR(x)"_s << 0;
        QTest::newRow("none") << QString() << 0;
    }

    void declaredLength()
    {
        QFETCH(QString, declared);
        QFETCH(int, length);
        QCOMPARE(DeclaredLength(declared), length);
    }

    void shownAgainKeepsTheRow()
    {
        NoteEditForm dlg;
        dlg.show();
        dlg.body->setText(u"Typed before minimising"_s);
        dlg.hide();
        dlg.show();
        // Hiding and showing does not reopen the row: OpenRow ran once, and the typed text and
        // Insert state survive.
        QCOMPARE(dlg.opens, 1);
        QCOMPARE(dlg.body->text(), u"Typed before minimising"_s);
        QCOMPARE(dlg.query()->state(), Query::State::Insert);
    }
    // Typed on after Esc and Yes to the cancel question, the text goes to the
    // field of the window behind that had the focus: not into the closed editor,
    // nor into the invisible EdtSetFoust of either window.
    void typedTextAfterEscYesGoesBehind()
    {
        MessageRecorder rec;
        rec.answer(QMessageBox::Yes);
        TwoFieldsForm behind;
        // Keeps Qt from deleting this stack-allocated window if it gets closed.
        behind.setAttribute(Qt::WA_DeleteOnClose, false);
        behind.show();
        QVERIFY(QTest::qWaitForWindowActive(&behind));
        behind.note->setFocus();
        QTRY_VERIFY(behind.note->hasFocus());

        // Opened as a list window opens its editor: modal, over the window behind.
        NoteEditForm editor;
        // Parented with its own window flags, the editor stays a separate top-level window over
        // the form behind.
        editor.setParent(&behind, editor.windowFlags());
        editor.setWindowModality(Qt::ApplicationModal);
        editor.show();
        editor.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &editor);
        // The helper field is no tab stop and never the field a window opens on.
        QCOMPARE(editor.EdtSetFoust()->focusPolicy(), Qt::NoFocus);
        QCOMPARE(QApplication::focusWidget(), editor.body);
        // Tabbing round the editor's chain never lands on the helper field.
        QVERIFY(!tabStopsOn(editor.EdtSetFoust()));
        editor.body->setFocus();
        QTest::keyClicks(editor.body, u"Half"_s);
        QTest::keyClick(editor.body, Qt::Key_Escape);
        QCOMPARE(rec.count(), 1);
        QTRY_VERIFY(!editor.isVisible());

        // What the window manager does once the editor is gone.
        behind.activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), behind.note);
        QVERIFY(!tabStopsOn(behind.EdtSetFoust()));
        behind.note->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), u"after"_s);
        // The typed text reaches the note field alone. The behind window's name field, the closed
        // editor's body and both helper fields stay as they were.
        QCOMPARE(behind.note->text(), u"after"_s);
        QVERIFY(behind.name->text().isEmpty());
        QCOMPARE(editor.body->text(), u"Half"_s);
        QVERIFY(!editor.EdtSetFoust()->text().contains(u"after"_s));
        QVERIFY(!behind.EdtSetFoust()->text().contains(u"after"_s));
    }
};

// Widgets are shown here, so a full GUI application is created.
QTEST_MAIN(TestEditForm)
#include "tst_editform.moc"
