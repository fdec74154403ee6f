#pragma once

// Writers behind the log file and the process log; private to the logging library.

#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

class QFile;
class QIODevice;

namespace LogClock {
// The clock of line times, headers and archive names. Tests replace it; null restores the
// system clock.
using NowFunction = QDateTime (*)();
void setNowFunction(NowFunction now);
QDateTime now();
} // namespace LogClock

QString messageContextText(const QMessageLogContext &context, bool withContext);
QString formatLogLine(QtMsgType type, const QString &contextText, const QString &message);
QString lineTimeStamp(const QDateTime &time);
QString currentLineTimeStamp();
QString archiveTimeStamp(const QDateTime &time);
QString archiveFileName(
    const QDir &folder, const QString &baseName, const QString &suffix, const QString &stamp, int number);
// Straight to a standard stream in one call, so that lines of several threads do not mix.
void writeStd(FILE *stream, const QByteArray &bytes);

// The archived and rotated files of one log that its folder keeps: each new one removes the
// oldest beyond these, so that with the size limit a log takes a bounded part of the disk.
constexpr int KeptLogArchives = 10;
// Removes the oldest archived and rotated files of the log of that base name and suffix in the
// folder (archive and rotation names), all but the newest KeptLogArchives.
void removeOldLogArchives(const QDir &folder, const QString &baseName, const QString &suffix);

// Base of all writers: one output file, opened on demand, rotated past the size limit and
// archived when closed. The lock guards the output, the counter and the paths; nothing done
// under it logs through Qt (diagnostics go straight to the standard streams). The open file is
// held with an exclusive flock(), which ends with its process: a file another writer holds (a
// second run of the program on the same home, the process log of another run) is never moved,
// archived or written to, and the log goes to a numbered name beside it, as beside a file that
// is not ours; two writers opening at the same moment end on two files. A writer moves its own
// file aside before it lets go of it. The first writer made keeps the process running past its
// file-size limit: the write past it fails (SIGXFSZ handled), as on a full disk.
class LogWriter
{
public:
    LogWriter();
    virtual ~LogWriter(); // closes the file without footer or archive

    virtual void setOutput(const QString &name) = 0;

    std::mutex &lock() { return m_lock; }

    // Lock held: the open output, opening or replacing the file as needed; null when no file
    // could be opened.
    QIODevice *outputDevice();
    // Lock held: whether a file could be opened for the current name in one of the folders,
    // without opening it for the log; the reason of the last failure otherwise.
    bool canOpen(QString *reason);
    // Lock held: footer, close, archive.
    void close();
    // Lock held: closes for good; later writes are dropped. Used when a writer is forgotten
    // while other threads may still hold it.
    void retire();

    // Takes the lock and appends the bytes to the output. Bytes the file did not take (none could
    // be opened, or the write failed: a full disk, a file past the size the system allows) are the
    // caller's to put elsewhere. The first failed write of a run of them is said on standard
    // error, and the file's return is said there and, with the count of lines it misses, in it.
    enum class Written {
        ToFile,
        NotToFile,
        Retired, // closed for good
    };
    Written write(const QByteArray &bytes);

    QList<QDir> logFolders() const;

    QString name() const;
    void setFolderName(const QString &folderName);
    void setMaximumSize(qint64 bytes);
    void setArchiveOnOpenAndClose(bool on);
    void setHeaderAndFooter(bool on);
    void setExplicitLogFolder(const QDir &folder);
    void setStartTime(const QDateTime &time);

    // What lies where a log file is to be opened.
    enum class Existing {
        Nothing,
        EmptyFile,
        OurLog, // its first line is a log header
        OtherFile, // not one of our logs, or unreadable: never moved, removed or written to
        NotAFile, // a FIFO, a device or a socket: never opened, read or written, archiving or not
        Folder,
    };

    // Read without the lock by the message handlers.
    std::atomic<bool> debugToStdout {false};
    std::atomic<bool> formattedConsole {true};
    std::atomic<bool> context {false};

protected:
    // Stores the output name, and with restartClock the current time as start time.
    void setName(const QString &name, bool restartClock);
    // Lock held: a file was opened (its descriptor) or is about to be closed (-1).
    virtual void outputChanged(int fileDescriptor) { Q_UNUSED(fileDescriptor) }
    bool hasOutput() const { return m_output != nullptr; }
    // What the lines this writer could not write became, as its notice of the failure says.
    void setUnwrittenLinesGo(const char *where) { m_unwrittenLinesGo = where; }

private:
    // Where the name leads in a folder. A file there that is not one of our logs is left alone
    // and the log goes to the first free or own numbered name beside it ("name-1.log", ...);
    // the path is empty when there is none.
    struct Target
    {
        QString path;
        Existing existing = Existing::Nothing;
        QStringList headerParts; // start time and number of an own log
        bool replacesOtherFile = false;
        // The file at the name is held by another writer, not foreign.
        bool besideHeldLog = false;
    };
    Target targetInFolder(const QDir &folder) const;
    // Lock held: renames the open file to its archive name (or, without archiving, to a name
    // with the time), then keeps the folder's newest archives.
    void moveOutputAside();
    void closeOutput();

    int m_counter = 0;
    QString m_name = QStringLiteral("invalid");
    qint64 m_maximumSize;
    QDateTime m_startTime;
    mutable std::mutex m_lock;
    std::unique_ptr<QFile> m_output;
    QString m_currentPath;
    bool m_archive = true;
    bool m_headerAndFooter = true;
    bool m_hasExplicitFolder = false;
    QDir m_explicitFolder;
    QString m_folderName = QStringLiteral("qorm");
    bool m_retired = false;
    // Lines not written since the file last took one; the failure was said when it began.
    qint64 m_unwritten = 0;
    const char *m_unwrittenLinesGo = "they are lost";
};

class FileLogWriter : public LogWriter
{
public:
    // Stores the name and restarts the start time.
    void setOutput(const QString &name) override;
};

// The main log of the process. Its open file is where a crash writes its backtrace.
class DebugLogWriter : public FileLogWriter
{
public:
    DebugLogWriter();
    ~DebugLogWriter() override;

protected:
    void outputChanged(int fileDescriptor) override;
};

// Appends a sample of /proc/self/status to its file at the interval of the setting
// "log/process-log-interval".
class ProcessLogWriter : public QObject, public LogWriter
{
public:
    ProcessLogWriter();
    ~ProcessLogWriter() override;

    void setOutput(const QString &name) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    std::unique_ptr<QFile> m_input;
    int m_timerId = -1;
};
