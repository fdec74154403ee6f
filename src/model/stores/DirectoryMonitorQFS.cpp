/*
 * Turns the platform's bare change notifications into single-file signals. A notification starts
 * the directory timer, whose tick lists the folder again and compares the result with the stored
 * listing. Missing names are signalled at once, while new ones are queued for the file timer,
 * which watches their sizes and signals one file when it is ready. The queue and the listing are
 * touched only by the constructor, the destructor and these slots, so they need no lock.
 */
#include "model/stores/DirectoryMonitorQFS.h"

#include "LibraryLogging.h"
#include "util/core/CheckedConnect.h"
#include "util/settings/Settings.h"

#include <QFile>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

const Settings::Key &monitorTimeoutKey()
{
    static const Settings::Key key("monitor-timeout", Settings::Key::Reset);
    return key;
}

int monitorTimeout()
{
    // In milliseconds. Read when a monitor is built, so a changed setting reaches only monitors
    // made afterwards.
    return Settings::instance()->value(monitorTimeoutKey(), 3000).toInt();
}

QStringList sorted(QSet<QString> names)
{
    // A QSet has no dependable order; sorting makes the order of signals and of the queue
    // repeatable.
    QStringList list(names.begin(), names.end());
    std::sort(list.begin(), list.end());
    return list;
}

bool openForReading(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

DirectoryMonitorQFS::DirectoryMonitorQFS() = default;

DirectoryMonitorQFS::DirectoryMonitorQFS(QDir dir)
    : d(new DirectoryMonitorQFSPrivate(this, dir))
{
}

DirectoryMonitorQFS::~DirectoryMonitorQFS()
{
    qCDebug(lcLibrary) << "DirectoryMonitor >> DTOR";
    // Null for a default-constructed monitor, where the delete does nothing.
    delete d;
    qCDebug(lcLibrary) << "DirectoryMonitor << DTOR";
}

DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::DirectoryMonitorQFSPrivate(
    DirectoryMonitorQFS *publicObject, const QDir &dir)
    : m_public(publicObject)
    , m_dir(dir)
    , m_openCheck(openForReading)
{
    qCDebug(lcLibrary) << "DirectoryMonitorPrivate CTOR";
    // Both timers are children of this object and go with it. Neither runs yet: a directory
    // notification starts the first, a queued file the second.
    m_directoryTimer = new QTimer(this);
    m_fileTimer = new QTimer(this);
    checked_connect(&m_watcher, SIGNAL(directoryChanged(QString)), this, SLOT(onDirectoryChanged(QString)));
    checked_connect(&m_watcher, SIGNAL(fileChanged(QString)), this, SLOT(onFileChanged(QString)));
    m_directoryTimer->setInterval(monitorTimeout());
    m_fileTimer->setInterval(monitorTimeout());
    checked_connect(m_directoryTimer, SIGNAL(timeout()), this, SLOT(onDirectoryTimeout()));
    checked_connect(m_fileTimer, SIGNAL(timeout()), this, SLOT(onFileTimeout()));
    // The first listing and the watch are taken here, in the watcher's thread, so that no change
    // notification can come before the listing is stored and the watcher is used by one thread.
    m_listing = listFiles(m_dir);
    m_watcher.addPath(m_dir.absolutePath());
    start(QThread::InheritPriority);
}

DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::~DirectoryMonitorQFSPrivate()
{
    qCDebug(lcLibrary) << "DirectoryMonitorPrivate >> DTOR";
    // The thread has to leave its event loop before the QThread is destroyed, as Qt does not allow
    // destroying a running one.
    quit();
    wait();
    qCDebug(lcLibrary) << "DirectoryMonitorPrivate << DTOR";
    if (isRunning() || !isFinished())
        qCDebug(lcLibrary) << "\nDirectoryMonitorPrivate - not shutdown";
    // The queue owns its files; those never reported are freed here.
    qDeleteAll(m_pending);
    m_pending.clear();
}

QStringList DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::listFiles(const QDir &dir)
{
    QStringList names;
    const QFileInfoList infos = dir.entryInfoList(QDir::Files, QDir::NoSort);
    for (const QFileInfo &info : infos)
        names << info.fileName();
    return names;
}

QStringList DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::pendingNames() const
{
    QStringList names;
    for (const PendingFile *file : m_pending)
        names << file->info.fileName();
    return names;
}

void DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::run()
{
    exec();
}

void DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::onFileChanged(const QString &path)
{
    qCDebug(lcLibrary) << "onFileChanged:" << path << "size:" << QFileInfo(path).size();
}

void DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::onDirectoryChanged(const QString &path)
{
    qCDebug(lcLibrary) << "onDirectoryChanged:" << path;
    // Starting a running timer begins its interval again, so a burst gives one comparison: with
    // 3000 ms, changes at 0, 1 and 2 s are compared at 5 s.
    m_directoryTimer->start();
}

void DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::onDirectoryTimeout()
{
    // The timer repeats until two listings in a row agree. From {a, b} to {b, c}, one tick signals
    // a as removed and queues c; the next finds no difference and stops.
    const QSet<QString> old(m_listing.begin(), m_listing.end());
    m_listing = listFiles(m_dir);
    const QSet<QString> now(m_listing.begin(), m_listing.end());
    if (old == now) {
        m_directoryTimer->stop();
        return;
    }
    // Both differences are reported, so a rename is a removal and an addition and no name is lost
    // when files come and go within one interval.
    for (const QString &name : sorted(old - now)) {
        // A file that goes while still queued must not be reported as added later. Walking
        // backwards keeps the remaining indexes right after takeAt.
        for (int i = m_pending.size() - 1; i >= 0; --i) {
            if (m_pending.at(i)->info.fileName() == name)
                delete m_pending.takeAt(i);
        }
        emit m_public->fileRemoved(name);
    }
    for (const QString &name : sorted(now - old)) {
        auto *file = new PendingFile;
        file->info = QFileInfo(m_dir.absoluteFilePath(name));
        file->size = file->info.size();
        m_pending.append(file);
        // A running timer is left alone, since restarting it for each new file would keep putting
        // off those already queued.
        if (!m_fileTimer->isActive())
            m_fileTimer->start();
    }
}

void DirectoryMonitorQFS::DirectoryMonitorQFSPrivate::onFileTimeout()
{
    if (m_pending.isEmpty()) {
        m_fileTimer->stop();
        return;
    }
    for (int i = 0; i < m_pending.size(); ++i) {
        PendingFile *file = m_pending.at(i);
        // QFileInfo caches what it read; without the refresh the old size would be compared with
        // itself.
        file->info.refresh();
        const qint64 size = file->info.size();
        // A file queued at 10 MB and found at 25 MB is kept with the new size and has to show 25
        // MB again on a later tick.
        if (size != file->size) {
            file->size = size;
            continue;
        }
        if (!m_openCheck(file->info.absoluteFilePath())) {
            // Passed over for this tick: the files queued after it are not held back.
            qCDebug(lcLibrary).nospace() << "DirectoryMonitor: file size of " << file->info.fileName()
                                         << " stabilised at " << size << " but file isn't finailised";
            continue;
        }
        m_pending.removeAt(i);
        qCDebug(lcLibrary) << "DirectoryMonitor: file size of" << file->info.fileName() << "stabilised at" << size;
        m_watcher.addPath(file->info.absoluteFilePath());
        // Copied before the file is deleted, because the signal still needs it.
        const QString name = file->info.fileName();
        delete file;
        emit m_public->fileAdded(name);
        // One file is reported per tick, so three ready files take three ticks.
        return;
    }
}
