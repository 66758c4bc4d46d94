#pragma once

#include "gui/base/Messages.h"
#include "TestLayout.h"

#include <QList>
#include <QString>

#include <functional>

class QDialog;

// Records every message box and answers it from a queue (default: the box's
// default button, or OK). Installed for its lifetime.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();

    void answer(QMessageBox::StandardButton button) { m_answers << button; }
    const QList<MessageRequest> &messages() const { return m_messages; }
    QStringList texts() const;
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    int count() const { return int(m_messages.size()); }
    void clear() { m_messages.clear(); }

private:
    QList<MessageRequest> m_messages;
    QList<QMessageBox::StandardButton> m_answers;
};

// A dialog runner for list windows (TListWindow::SetDialogRunner): shows the
// dialog, runs the test's steps on it without a nested event loop and hands
// back its result.
std::function<int(QDialog *)> runner(std::function<void(QDialog *)> steps);
