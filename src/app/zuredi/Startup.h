#pragma once

#include <functional>

// The program's start-up and shut-down: the application object, its options and settings
// defaults, the style, the login, the splash screen while the databases are connected and the
// long-lived services made, the main window, the event loop, then the clean-up in a fixed order.
namespace Startup {

// Runs the login dialog modally; its result (0 when the user cancelled). The program's login
// dialog installs itself here; without one nobody can log in and the program ends with 0.
using LoginDialog = std::function<int()>;
void setLoginDialog(LoginDialog run);
// The program's own: the Zuredi admin-server login, modal, without parent.
int runZurediLoginDialog();

// The whole run; the process exit code.
int run(int argc, char **argv);
// Told the exit code when the program ends at once instead of returning from run() (background
// work still running at the end, the end clock run out, or the display connection broken), for
// whoever drives the program and waits for its end. Called from any thread, at most once; it must
// not use Qt.
void setEndsAtOnce(void (*told)(int result));

// The steps of run() that tests take on their own.
void initCommandLineParser();
// The defaults of the program's own settings, and a "client-id" when none is stored.
void initSettings();
// The database step after the login. While the server does not answer (after
// databaseWaitNoticeMs) a box names it and offers to quit; false when the user quit there.
bool initDatabaseConnection();
constexpr int databaseWaitNoticeMs = 2000;

} // namespace Startup
