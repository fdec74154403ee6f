#pragma once

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

class QTimer;

// Follows the plain files lying directly in one folder. The platform watcher only says that
// something changed; the monitor compares listings after a quiet period and reports single file
// names: a new file once its size has held for one interval and it can be opened, a removed
// file at once. Made, used and deleted in one thread (the GUI thread), where both signals are
// emitted.
class DirectoryMonitorQFS : public QObject
{
    Q_OBJECT

public:
    class DirectoryMonitorQFSPrivate;

    // Reports nothing.
    DirectoryMonitorQFS();
    explicit DirectoryMonitorQFS(QDir dir);
    ~DirectoryMonitorQFS() override;

    // For tests: the private part, or null.
    DirectoryMonitorQFSPrivate *privatePart() const { return d; }

signals:
    void fileAdded(const QString &name);
    void fileRemoved(const QString &name);

private:
    DirectoryMonitorQFSPrivate *d = nullptr;
};

// The watcher, the timers and the listing of a monitor. The thread object lives in the creating
// thread, so its watcher, timers and slots run there; the thread itself only waits in its event
// loop until the monitor goes.
class DirectoryMonitorQFS::DirectoryMonitorQFSPrivate : public QThread
{
    Q_OBJECT

public:
    struct PendingFile
    {
        QFileInfo info;
        qint64 size = 0;
    };

    DirectoryMonitorQFSPrivate(DirectoryMonitorQFS *publicObject, const QDir &dir);
    ~DirectoryMonitorQFSPrivate() override;

    // The folder's plain file names, hidden files left out, unsorted.
    static QStringList listFiles(const QDir &dir);

    QTimer *directoryTimer() const { return m_directoryTimer; }
    QTimer *fileTimer() const { return m_fileTimer; }
    QStringList listing() const { return m_listing; }
    // Names of the pending files, in queue order.
    QStringList pendingNames() const;
    const QFileSystemWatcher &watcher() const { return m_watcher; }
    // Whether a file whose size held can be read now; opening it for reading unless replaced.
    using OpenCheck = std::function<bool(const QString &path)>;
    void setOpenCheck(OpenCheck check) { m_openCheck = std::move(check); }

public slots:
    void onFileChanged(const QString &path);
    void onDirectoryChanged(const QString &path);
    void onDirectoryTimeout();
    void onFileTimeout();

protected:
    void run() override;

private:
    DirectoryMonitorQFS *m_public;
    QFileSystemWatcher m_watcher;
    QDir m_dir;
    QStringList m_listing;
    QTimer *m_directoryTimer = nullptr;
    QTimer *m_fileTimer = nullptr;
    QList<PendingFile *> m_pending;
    OpenCheck m_openCheck;
};
