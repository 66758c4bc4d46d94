/*
 * Builds a password-mode input dialog whose label names the user, database and host, with a
 * refusal line in front when again is set, and returns the typed text, or nullopt.
 */
#include "gui/accounts/ServerPasswordPrompt.h"

#include <QInputDialog>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

std::optional<QString> AskServerPassword(QWidget *parent, const ServerBookAddress &place, bool again,
                                         const std::function<int(QDialog *)> &run)
{
    QInputDialog ask(parent);
    ask.setObjectName(u"dlgServerPassword"_s);
    ask.setWindowTitle(u"Server password"_s);
    ask.setLabelText((again ? u"The server did not take that password.\n"_s : QString())
                     + u"The password of %1 for the database %2 on %3 (not stored):"_s.arg(place.user, place.database,
                                                                                          place.host));
    ask.setTextEchoMode(QLineEdit::Password);
    // A given run executes the dialog in place of exec; any result other than Accepted counts as a
    // cancel.
    if ((run ? run(&ask) : ask.exec()) != QDialog::Accepted)
        return std::nullopt;
    return ask.textValue();
}
