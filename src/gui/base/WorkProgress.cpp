/*
 * Wraps a window-modal progress dialog whose range is 0 to 1000. The long work calls the lambda
 * from callback() after each part. Each call moves the bar, pumps events and returns false once
 * Cancel was pressed.
 */
#include "gui/base/WorkProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

using namespace Qt::Literals::StringLiterals;

WorkProgress::WorkProgress(QWidget *owner, const QString &label)
    : m_dialog(std::make_unique<QProgressDialog>(label, u"Cancel"_s, 0, 1000, owner))
{
    m_dialog->setObjectName(u"dlgWorkProgress"_s);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(400);
    // Neither auto-close nor auto-reset, so reaching 1000 leaves the dialog and its canceled flag
    // alone.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

WorkProgress::~WorkProgress() = default;

std::function<bool(qint64, qint64)> WorkProgress::callback()
{
    return [dialog = m_dialog.get()](qint64 done, qint64 total) {
        // Scales done over total onto 0 to 1000: 3 of 4 gives 750. A total of zero or below shows
        // 0.
        dialog->setValue(total > 0 ? int(done * 1000 / total) : 0);
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    };
}
