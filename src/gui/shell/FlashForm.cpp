/*
 * Shows a borderless dialog that holds only a picture, centred on the primary screen, and closes
 * it about two seconds after it appears. Showing the dialog starts two timers. A one-second timer
 * counts ticks. A quarter-second timer, on its first timeout, stops itself and pumps events until
 * two ticks have counted, then stops the counter and closes the dialog. ShowSplashScreen registers
 * the resource file beside the program, loads the picture, runs the dialog modally and unregisters
 * the file again.
 */
#include "gui/shell/FlashForm.h"

#include "core/base/ProgramDir.h"
#include "ui_FlashForm.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QResource>
#include <QScreen>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

TFrmFlashForm::TFrmFlashForm(const QPixmap &picture)
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Dialog), m_ui(std::make_unique<Ui::FrmFlashForm>())
{
    m_ui->setupUi(this);
    m_imgFlash = m_ui->ImgFlash;
    m_imgFlash->setPixmap(picture);
    m_imgFlash->move(0, 0);
    m_imgFlash->resize(picture.size());
    setFixedSize(picture.size());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(u"Timer1"_s);
    m_timer1->setInterval(250);
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(u"Timer2"_s);
    m_timer2->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, &TFrmFlashForm::Timer1Timer);
    connect(m_timer2, &QTimer::timeout, this, &TFrmFlashForm::Timer2Timer);
}

TFrmFlashForm::~TFrmFlashForm() = default;

void TFrmFlashForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFrmFlashForm::FormShow()
{
    m_tickCount = 0;
    m_timer1->start();
    m_timer2->start();
}

void TFrmFlashForm::Timer2Timer()
{
    ++m_tickCount;
}

void TFrmFlashForm::Timer1Timer()
{
    m_timer1->stop();
    // Waiting for more events blocks until the next event arrives, so the loop wakes on each event
    // rather than spinning. The count reaches 2 about two seconds after the show.
    while (m_tickCount < 2)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    m_timer2->stop();
    close();
}

bool ShowSplashScreen()
{
    const QString file = ProgramDir() + u"Picvault.rcc"_s;
    // The picture library is loaded only for the life of the splash.
    if (!QResource::registerResource(file))
        return false;
    // The path names the picture inside the resource file just registered. A null picture means no
    // splash is shown and the function returns false, though the file is still unregistered.
    const QPixmap picture(u":/jpeg/ImgFlash"_s);
    bool shown = false;
    if (!picture.isNull()) {
        TFrmFlashForm form(picture);
        form.exec();
        shown = true;
    }
    QResource::unregisterResource(file);
    return shown;
}
