/*
 * Test helpers: a recorder that installs a message hook for its lifetime, logging each request and
 * answering from a queue, and a runner that shows a dialog, applies test steps to it and returns
 * its result.
 */
#include "TestSupport.h"

#include <QDialog>
#include <QtTest>

MessageRecorder::MessageRecorder()
{
    SetMessageHook([this](const MessageRequest &r) {
        m_messages << r;
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        if (r.defaultButton != QMessageBox::NoButton)
            return r.defaultButton;
        return QMessageBox::Ok;
    });
}

MessageRecorder::~MessageRecorder()
{
    // Removes the hook so that later message boxes never call into this destroyed recorder.
    SetMessageHook({});
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const auto &m : m_messages)
        t << m.text;
    return t;
}

std::function<int(QDialog *)> runner(std::function<void(QDialog *)> steps)
{
    return [steps](QDialog *dialog) {
        dialog->show();
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("dialog did not become active");
        steps(dialog);
        return dialog->result();
    };
}
