#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// What revealing a file asks of the desktop: to have the file manager show it, else to start a
// program detached. Tests put their own in place. (Opening goes through QDesktopServices, whose
// URL handlers tests replace.)
class DesktopLauncher
{
public:
    virtual ~DesktopLauncher();

    // Asks the file manager to show and select the file; done(false) when it cannot. The call
    // does not wait for the answer.
    virtual void showItem(const QUrl &url, std::function<void(bool shown)> done);
    // Starts the program with its arguments as a list, not waited for.
    virtual bool startDetached(const QString &program, const QStringList &arguments);

    // Shows the file in the file manager; failing that, opens the folder that holds it.
    static void reveal(const QString &path);

    // The launcher in use; never null.
    static DesktopLauncher *instance();
    // Puts a launcher in place (not owned); null restores the desktop's.
    static void install(DesktopLauncher *launcher);
};
