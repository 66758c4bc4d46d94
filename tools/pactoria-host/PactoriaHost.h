#pragma once

#include <QLibrary>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <optional>

class QMdiArea;

class QDialog;

// The book the host works on, as its argument names it.
struct HostBook
{
    QString label;            // what the status bar shows
    QString connectionString;
    QString passwordHash;     // the list's password of the book; empty: none
};

// A book file (the sample book when argument is empty), else a book of the
// list by its name (a book on a server too); none, with the message, when
// there is no such book. A file the list names keeps the list's password.
std::optional<HostBook> HostBookOf(const QString &argument, QString *message);

// Asks for the book's password as the gate does: the list's, or a server
// book's own (read once the server is reached, its password asked when the
// server wants one). True when the book has none or it was given; false when
// the user cancelled or the book could not be reached (said in a message).
// run shows the dialogs modally (exec by default).
bool HostMayOpen(const HostBook &book, QWidget *parent, const std::function<int(QDialog *)> &run = {});

// The host frame: a main window around an MDI area, with a menu that opens
// sales-contract windows from the plug-in beside the executable.
class PactoriaHost : public QMainWindow
{
    Q_OBJECT
public:
    // Contract windows work on the book file given.
    explicit PactoriaHost(const QString &bookFile, QWidget *parent = nullptr);
    // Any book by its connection string (a book on a server too); label names
    // it in the status bar.
    PactoriaHost(const QString &label, const QString &connectionString, QWidget *parent = nullptr);
    ~PactoriaHost() override;

    QMdiArea *mdiArea() const { return m_area; }
    // Loads the plug-in if needed and asks it for a contract window; the
    // failure's text when there is one, else empty.
    QString OpenContract();

protected:
    // 退出 and the frame's close button close the contract windows first; one
    // that is kept open keeps the frame open.
    void closeEvent(QCloseEvent *event) override;

private:
    QMdiArea *m_area;
    QLibrary m_library;
    QString m_connectionString;
};
