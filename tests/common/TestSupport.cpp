#include "TestSupport.h"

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
    SetMessageHook({});
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const auto &m : m_messages)
        t << m.text;
    return t;
}
