/*
 * A dialog that edits the saved update-server address and runs a blocking update check.
 * checkForUpdate keeps a guarded pointer to its stack-local check, so reject can cancel it and a
 * repeated call is ignored. When a newer version exists, it starts the updater and then ends the
 * program through replaceable hooks.
 */
#include "gui/update/ExeUpdateForm.h"
#include "ui_ExeUpdateForm.h"

#include "core/base/AppSettings.h"
#include "core/base/ProgramDir.h"
#include "core/update/UpdateCheck.h"
#include "gui/base/Messages.h"
#include "gui/base/Public.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QShowEvent>

using namespace Qt::Literals::StringLiterals;

namespace {

TfrmExeUpdateForm::StartProgramHook &startProgramHook()
{
    // Empty until a test sets it; the functions below then fall back to the real process calls.
    static TfrmExeUpdateForm::StartProgramHook hook;
    return hook;
}

TfrmExeUpdateForm::ExitHook &exitHook()
{
    static TfrmExeUpdateForm::ExitHook hook;
    return hook;
}

bool startProgram(const QString &program)
{
    if (startProgramHook())
        return startProgramHook()(program);
    // The updater starts with no arguments and keeps running after this process ends.
    return QProcess::startDetached(program, {});
}

void exitProgram(int code)
{
    if (exitHook())
        exitHook()(code);
    else
        QCoreApplication::exit(code);
}

}

void TfrmExeUpdateForm::SetStartProgramHook(StartProgramHook hook)
{
    startProgramHook() = std::move(hook);
}

void TfrmExeUpdateForm::SetExitHook(ExitHook hook)
{
    exitHook() = std::move(hook);
}

TfrmExeUpdateForm::TfrmExeUpdateForm(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::frmExeUpdateForm>())
{
    m_ui->setupUi(this);
    // As high as the wrapped note needs, with no empty band above the buttons.
    const int width = 480;
    // The width is fixed first so that a wrapping label can report the height it needs at 480.
    const int height = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
    setFixedSize(QSize(width, height).expandedTo(minimumSizeHint()));

    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmExeUpdateForm::checkForUpdate);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TfrmExeUpdateForm::cancel);
    connect(m_ui->Button3, &QPushButton::clicked, this, &TfrmExeUpdateForm::saveServerAddress);
}

TfrmExeUpdateForm::~TfrmExeUpdateForm() = default;

void TfrmExeUpdateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimised, and leave
    // edits in the field untouched.
    if (!event->spontaneous())
        FormShow();
}

void TfrmExeUpdateForm::FormShow()
{
    m_ui->edtIP->setText(UpdateIpSetting.get());
}

void TfrmExeUpdateForm::saveServerAddress()
{
    QString error;
    // The setting fills error when it refuses the text, and that text is shown.
    if (!UpdateIpSetting.set(m_ui->edtIP->text(), &error)) {
        ShowMessageBox(this, error, 1);
        return;
    }
    ShowMessageBox(this, u"保存成功!"_s, 1);
}

void TfrmExeUpdateForm::checkForUpdate()
{
    // Ignores the call while a check is in progress.
    if (m_check)
        return;

    const QPointer<TfrmExeUpdateForm> self(this);
    UpdateCheck check;
    // m_check is a QPointer, so it turns null when check goes out of scope at the end of this
    // call.
    m_check = &check;
    m_ui->Button1->setEnabled(false);
    SetWaitCursor();
    const bool newer = check.run();
    SetArrowCursor();
    // The dialog may be deleted while run() is under way; in that case no member may be touched.
    if (!self)
        return;
    m_check = nullptr;
    m_ui->Button1->setEnabled(true);
    if (check.wasCancelled())
        return;

    // Saying "latest version" after a failed check would hide the failure.
    if (check.outcome() == UpdateCheck::Outcome::Failed) {
        // failedHere separates a local failure to store the answer from a server that could not be
        // reached.
        const QString cause = check.failedHere()
            ? u"Cannot check for an update: the server answered, but its answer could not be saved on this "
              "computer (is the disk full?).\n"_s
            : u"Cannot check for an update: the server could not be reached or answered wrongly.\n"_s;
        ShowPlainMessage(this, cause + check.failure(), u"Message"_s, QMessageBox::Warning);
        return;
    }
    if (!newer) {
        ShowMessageBox(this, u"Have the latest version, no update!"_s, 1);
        return;
    }

    // Ending Tellmont without a running updater would leave the user with neither.
    const QString program = ProgramDir() + u"refreshor"_s;
    if (!startProgram(program)) {
        ShowMessageBox(this, u"Cannot start the updater "_s + QDir::toNativeSeparators(program), 1);
        return;
    }
    // Closes the dialog first; exitProgram then ends the event loop with code 0, unless a test
    // hook takes the call.
    done(QDialog::Rejected);
    exitProgram(0);
}

void TfrmExeUpdateForm::cancel()
{
    reject();
}

void TfrmExeUpdateForm::reject()
{
    // Closing while the server is asked stops the download; the check then ends quietly.
    if (m_check)
        m_check->cancel();
    QDialog::reject();
}

bool TfrmExeUpdateForm::isChecking() const
{
    return !m_check.isNull();
}
