#pragma once

// What a host needs to call the plug-in; the library is loaded at run time and
// RunApp looked up by name, so nothing here is linked.
class QApplication;
class QScreen;

// Opens a sales-contract window as an MDI child of the host's main window (the
// window whose central widget is a QMdiArea) on its own connection to the book
// named by the connection string, and returns at once. The texts are UTF-8 and
// may be null; extraText and extraWord are reserved. The book is opened as
// Tellmont opens it: when another program holds it, the user is asked whether
// to open it read-only. Gives null on success, an empty text when the user
// chose not to open it, or the reason of the failure (UTF-8, valid until the
// next call); after a failure no window is left. Call on the GUI thread; keep the library loaded while any
// of its windows is open.
extern "C" {
using RunAppFunction = const char *(*)(QApplication *application, QScreen *screen, const char *extraText,
                                       const char *connectionString, unsigned short extraWord);
}
