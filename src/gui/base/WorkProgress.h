#pragma once

#include <QString>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

// Progress with Cancel for long work done on the window's thread in parts
// (a book copied table by table): each call of callback() shows how far it
// is, keeps the windows painted and gives false once Cancel was pressed. The
// window shows only when the work goes on for more than a moment.
class WorkProgress
{
public:
    WorkProgress(QWidget *owner, const QString &label);
    ~WorkProgress();
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    std::function<bool(qint64 done, qint64 total)> callback();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};
