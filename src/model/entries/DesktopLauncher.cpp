/*
 * Asks the file manager over the session bus to show a file, and falls back to opening its folder
 * with xdg-open. reveal() takes both steps through instance(), so an installed launcher receives
 * them in place of the desktop's. With a bus connection the answer comes after reveal() has
 * returned, so the fallback runs from a callback.
 */
#include "model/entries/DesktopLauncher.h"

#include "LibraryLogging.h"
#include <QFileInfo>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>

namespace {

// Not owned, so install(nullptr) has to come before the installed launcher is destroyed.
DesktopLauncher *installed = nullptr;

DesktopLauncher &desktop()
{
    static DesktopLauncher launcher;
    return launcher;
}

} // namespace

DesktopLauncher::~DesktopLauncher() = default;

void DesktopLauncher::showItem(const QUrl &url, std::function<void(bool shown)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList {url.toString()} << QString();
    // Has no parent; the handler frees it, with deleteLater() because the watcher is still
    // emitting its signal there.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [done](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<> reply = *finished;
        if (reply.isError())
            qCDebug(lcLibrary) << "ShowItems:" << reply.error().message();
        done(!reply.isError());
        finished->deleteLater();
    });
}

bool DesktopLauncher::startDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

DesktopLauncher *DesktopLauncher::instance()
{
    return installed ? installed : &desktop();
}

void DesktopLauncher::install(DesktopLauncher *launcher)
{
    installed = launcher;
}

void DesktopLauncher::reveal(const QString &path)
{
    // Copied into the callback, which may outlive path; "/media/a/clip.mov" gives "/media/a".
    const QString folder = QFileInfo(path).absolutePath();
    instance()->showItem(QUrl::fromLocalFile(path), [folder](bool shown) {
        if (!shown)
            instance()->startDetached(QStringLiteral("xdg-open"), {folder});
    });
}
