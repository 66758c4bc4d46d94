#include "gui/accounts/DatabaseBackupForm.h"
#include "core/base/AppSettings.h"
#include "gui/base/Skin.h"
#include "ui_DatabaseBackupForm.h"

#include "core/accounts/AccountRegistry.h"
#include "core/data/Connection.h"
#include "core/data/CurrentAccount.h"
#include "core/data/Tdm.h"
#include "gui/base/Messages.h"
#include "gui/base/WorkProgress.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QStyle>

using namespace Qt::Literals::StringLiterals;

namespace {

TfrmDatabaseBackupForm::FileChooser &fileChooser()
{
    static TfrmDatabaseBackupForm::FileChooser chooser;
    return chooser;
}

QString chooseFile(QWidget *parent)
{
    const QString folder = StartFolder(BackupFolderSetting);
    if (fileChooser())
        return fileChooser()(parent, folder);
    return QFileDialog::getSaveFileName(parent, QString(), folder, TfrmDatabaseBackupForm::FileFilter(), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

// The open book's file; the record spells the folder "DB", which only a
// case-insensitive file system finds as it is.
QString sourceFile()
{
    if (QFileInfo(CurrentAccountPath).isFile())
        return CurrentAccountPath;
    return FindDbFile(CurrentAccountFile);
}

} // namespace

void TfrmDatabaseBackupForm::SetFileChooser(FileChooser chooser)
{
    fileChooser() = std::move(chooser);
}

QString TfrmDatabaseBackupForm::FileFilter()
{
    return u"Veldoro File (*.tqx);;All file(*.*) (*)"_s;
}

QString TfrmDatabaseBackupForm::BackupFileName(const QString &chosen)
{
    if (chosen.endsWith(u".tqx"_s, Qt::CaseInsensitive))
        return chosen;
    return chosen + u".tqx"_s;
}

TfrmDatabaseBackupForm::TfrmDatabaseBackupForm(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmDatabaseBackupForm>())
{
    m_ui->setupUi(this);
    setFixedSize(size());
    ApplySkin();
    m_ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(40, 40));
    m_ui->edtPath->installEventFilter(this);
    // The path comes from Browse only: a field that refuses typing is no tab
    // stop, so the dialog opens on Browse and nothing typed goes astray.
    m_ui->edtPath->setFocusPolicy(Qt::ClickFocus);
    // Enter presses the focused button, as in the other dialogs.
    for (QPushButton *button : {m_ui->btn1, m_ui->btnOK, m_ui->btnCancel})
        button->setAutoDefault(true);
    connect(m_ui->btn1, &QPushButton::clicked, this, &TfrmDatabaseBackupForm::chooseBackupFile);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TfrmDatabaseBackupForm::btnOKClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &TfrmDatabaseBackupForm::btnCancelClick);
}

TfrmDatabaseBackupForm::~TfrmDatabaseBackupForm() = default;

bool TfrmDatabaseBackupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ui->edtPath && event->type() == QEvent::MouseButtonDblClick) {
        edtPathDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmDatabaseBackupForm::copyTo(const QString &target, QString *reason)
{
    // A server book has no file to copy: its rows make a new book file.
    if (dm && dm->adc->engine() == Connection::Engine::Server) {
        WorkProgress progress(this, u"Writing the book into a file..."_s);
        if (!CopyBookToFile(dm->adc, target, reason, progress.callback()))
            return false;
    } else if (!CopyBookFile(sourceFile(), target, reason)) {
        return false;
    }
    m_copiedTo = target;
    return true;
}

void TfrmDatabaseBackupForm::reportFailure(const QString &target, const QString &reason)
{
    ShowMessageBox(this,
                   u"File backup failed!\r\rTarget: %1\rReason: %2"_s.arg(QDir::toNativeSeparators(target), reason),
                   1);
}

void TfrmDatabaseBackupForm::chooseBackupFile()
{
    const QString chosen = chooseFile(this);
    if (chosen.isEmpty())
        return;
    m_ui->edtPath->clear();
    m_ui->edtPath->setText(BackupFileName(chosen));
    RememberFolder(BackupFolderSetting, chosen);
    QString reason;
    if (!copyTo(m_ui->edtPath->text(), &reason))
        reportFailure(m_ui->edtPath->text(), reason);
}

void TfrmDatabaseBackupForm::edtPathDblClick()
{
    m_ui->btn1->click();
}

void TfrmDatabaseBackupForm::btnOKClick()
{
    const QString target = m_ui->edtPath->text();
    if (target.isEmpty()) {
        ShowMessageBox(this, u"Please specify a file path!"_s, 1);
        m_ui->btn1->setFocus();
        return;
    }
    QString reason;
    if (dm && dm->adc->engine() == Connection::Engine::Server) {
        // Read through the open connection; nothing to close.
        if ((m_copiedTo != target || !QFileInfo::exists(target)) && !copyTo(target, &reason)) {
            reportFailure(target, reason);
            return;
        }
        ShowMessageBox(this, u"File backup successful!"_s, 1);
        accept();
        return;
    }
    // The same connection is closed for the copy and opened again, so every
    // query bound to it keeps working afterwards.
    if (dm)
        dm->adc->Close();
    const bool copied = (m_copiedTo == target && QFileInfo::exists(target)) || copyTo(target, &reason);
    const bool connected = dm ? dm->Connect(CurrentAccountFile) : OpenSession(CurrentAccountFile);
    if (!connected) {
        reject();
        return;
    }
    // The book is open again; the dialog stays for another target.
    if (!copied) {
        reportFailure(target, reason);
        return;
    }
    ShowMessageBox(this, u"File backup successful!"_s, 1);
    accept();
}

void TfrmDatabaseBackupForm::btnCancelClick()
{
    reject();
}
