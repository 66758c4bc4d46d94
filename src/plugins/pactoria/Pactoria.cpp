#include "pactoria/Pactoria.h"

#include "core/data/BookOpening.h"
#include "core/data/DbError.h"
#include "pactoria/gui/ContractAddForm.h"

#include <QApplication>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The application and screen that were current when the library was loaded.
// Qt has one of each per process, shared by host and plug-in, so a host can
// only hand its own; they are kept to check that it did.
struct LoadState
{
    QPointer<QCoreApplication> application;
    QPointer<QScreen> screen;
    QList<QPointer<QMdiSubWindow>> windows;
};

LoadState &State()
{
    static LoadState state;
    return state;
}

__attribute__((constructor)) void LibraryAttach()
{
    State().application = QCoreApplication::instance();
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        State().screen = QGuiApplication::primaryScreen();
}

// The windows' code lives in this library: none may outlive it.
__attribute__((destructor)) void LibraryDetach()
{
    if (!QCoreApplication::instance())
        return;
    for (const QPointer<QMdiSubWindow> &window : std::as_const(State().windows))
        delete window.data();
    State().windows.clear();
}

QMdiArea *HostFrame()
{
    QList<QMainWindow *> frames;
    if (auto *active = qobject_cast<QMainWindow *>(QApplication::activeWindow()))
        frames.append(active);
    const auto tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops)
        if (auto *frame = qobject_cast<QMainWindow *>(w); frame && frame->isVisible())
            frames.append(frame);
    for (QMainWindow *frame : std::as_const(frames))
        if (auto *area = qobject_cast<QMdiArea *>(frame->centralWidget()))
            return area;
    return nullptr;
}

void OpenContractWindow(QApplication *application, QScreen *screen, const QString &extraText,
                        const QString &connectionString)
{
    if (!application || application != QCoreApplication::instance())
        throw DbError(u"The host's application object is not the application of this process."_s);
    if (screen && !QGuiApplication::screens().contains(screen))
        throw DbError(u"The host's screen object is not a screen of this process."_s);
    QMdiArea *area = HostFrame();
    if (!area)
        throw DbError(u"The host's main window is not an MDI frame."_s);
    // Built in full before it joins the frame: a failure leaves nothing behind.
    auto form = std::make_unique<TfrmContractAddForm>(nullptr, extraText, connectionString);
    const QSize designSize = form->size();
    QMdiSubWindow *window = area->addSubWindow(form.release());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(window->widget()->windowTitle());
    window->show();
    // The frame around the window's own design size, within the host's area.
    window->resize((window->size() - window->widget()->size() + designSize).boundedTo(area->viewport()->size()));
    State().windows.removeAll(nullptr);
    State().windows.append(window);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const char *RunApp(QApplication *application, QScreen *screen,
                                                                     const char *extraText,
                                                                     const char *connectionString,
                                                                     unsigned short extraWord)
{
    Q_UNUSED(extraWord)
    static QByteArray failure;
    failure.clear();
    try {
        // The caller's texts are copied at once; nothing keeps a pointer to them.
        OpenContractWindow(application, screen, QString::fromUtf8(extraText), QString::fromUtf8(connectionString));
        return nullptr;
    } catch (const BookOpenCancelled &) {
        // The user chose not to open the book: no window and nothing to report.
        return "";
    } catch (const DbError &e) {
        failure = e.text().toUtf8();
    } catch (const std::exception &e) {
        failure = e.what();
    } catch (...) {
        failure = "The contract window could not be opened.";
    }
    if (failure.isEmpty())
        failure = "The contract window could not be opened.";
    return failure.constData();
}
