#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class frmHelpWindow;
}

class QTextBrowser;
class QUrl;

// The manual in a window of the program's own, so help needs no desktop
// browser: back and forward, a search field and the manual's links.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);
    ~HelpWindow() override;

    // Shows the one help window: made on first use, raised again while open.
    static HelpWindow *ShowHelp(QWidget *owner);
    // The open help window, or none.
    static HelpWindow *Instance();
    static QString ManualPath();
    static QString MissingManualText();
    static QString NotFoundText();

    QTextBrowser *browser() const;
    // Selects the next (or previous) place of the text, going round the manual
    // once; false, with the selection kept, when the manual lacks it.
    bool FindText(const QString &text, bool backward = false);
    // Hands the manual to the desktop's browser.
    bool OpenInBrowser();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void linkClicked(const QUrl &url);
    void findFromField(bool backward);
    void updateButtons();

    std::unique_ptr<Ui::frmHelpWindow> m_ui;
};
