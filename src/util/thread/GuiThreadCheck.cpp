#include "util/thread/GuiThreadCheck.h"
#include "LibraryLogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSet>
#include <QThread>

#include <atomic>
#include <mutex>

namespace Thread {

namespace {

bool enabledAtStart()
{
    bool set = false;
    const int value = qEnvironmentVariableIntValue("ZUREDI_GUI_THREAD_CHECK", &set);
    if (set)
        return value != 0;
#ifdef QT_NO_DEBUG
    return false;
#else
    return true;
#endif
}

std::atomic<bool> &enabledFlag()
{
    static std::atomic<bool> flag {enabledAtStart()};
    return flag;
}

// Blocking calls under way on this thread: only the outermost is checked.
thread_local int t_depth = 0;

// Only the GUI thread records; the lock is for the tests that read from elsewhere.
struct Record
{
    std::mutex mutex;
    QSet<QString> lines;
    QStringList warnings;
    int calls = 0;
};

// Never destroyed: objects that go at exit may still make blocking calls.
Record &record()
{
    static Record *instance = new Record;
    return *instance;
}

// From the source root on: the compiler may have been given the file by any path, and the
// checkout may itself sit in a folder named src, so the top folder nearest the file counts.
QString sourcePath(const char *file)
{
    const QString path = QString::fromUtf8(file);
    int from = -1;
    for (const QLatin1String root : {QLatin1String("src/"), QLatin1String("tests/")}) {
        if (path.startsWith(root))
            from = qMax(from, 0);
        const int at = path.lastIndexOf(QLatin1Char('/') + root);
        if (at >= 0)
            from = qMax(from, at + 1);
    }
    return from >= 0 ? path.mid(from) : path;
}

QString lineKey(const char *what, const CallSite &site, const QString &detail)
{
    if (!site.file)
        return QStringLiteral("%1 %2").arg(QLatin1String(what), detail);
    return QStringLiteral("%1@%2:%3")
        .arg(QLatin1String(what), QString::fromUtf8(site.file), QString::number(site.line));
}

} // namespace

bool BlockingCall::enter()
{
    return t_depth++ == 0;
}

void BlockingCall::leave()
{
    --t_depth;
}

bool BlockingCall::onGuiThread()
{
    if (!enabledFlag().load(std::memory_order_relaxed))
        return false;
    const QCoreApplication *app = QCoreApplication::instance();
    // A QGuiApplication, or a QApplication, which is one: this library links no Qt Gui.
    return app && QThread::currentThread() == app->thread() && app->inherits("QGuiApplication");
}

bool BlockingCall::firstFrom(const char *what, const CallSite &site, const QString &detail)
{
    Record &r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    ++r.calls;
    const QString key = lineKey(what, site, detail);
    if (r.lines.contains(key))
        return false;
    r.lines.insert(key);
    return true;
}

void BlockingCall::warn(const char *what, const CallSite &site, const QString &detail)
{
    QString text = QStringLiteral("GUI thread blocks on %1").arg(QLatin1String(what));
    if (!detail.isEmpty())
        text += QLatin1Char(' ') + detail;
    if (site.file) {
        text += QStringLiteral(", called from %1 (%2:%3)")
                    .arg(QString::fromUtf8(site.function ? site.function : "?"), sourcePath(site.file))
                    .arg(site.line);
    }
    {
        Record &r = record();
        std::lock_guard<std::mutex> lock(r.mutex);
        r.warnings.append(text);
    }
    qCWarning(lcLibrary).noquote() << text;
}

namespace GuiThreadCheck {

bool enabled()
{
    return enabledFlag().load();
}

void setEnabled(bool enabled)
{
    enabledFlag().store(enabled);
}

QStringList warnings()
{
    Record &r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.warnings;
}

int blockingCalls()
{
    Record &r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.calls;
}

void reset()
{
    Record &r = record();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.lines.clear();
    r.warnings.clear();
    r.calls = 0;
}

} // namespace GuiThreadCheck

} // namespace Thread
