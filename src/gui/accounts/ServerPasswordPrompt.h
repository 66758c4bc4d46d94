#pragma once

#include "core/data/ConnectionString.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// The question for a server's password that ~/.pgpass and PGPASSWORD do not
// give, asked by every window that opens a server book; the answer is kept by
// the connection only, never stored. again: the server did not take the last
// one. run executes the dialog (a test answers it there); nullopt when the
// user cancels.
std::optional<QString> AskServerPassword(QWidget *parent, const ServerBookAddress &place, bool again,
                                         const std::function<int(QDialog *)> &run);
