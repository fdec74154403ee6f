#include "util/logging/LogWriter.h"

#include "util/core/Helpers.h"
#include "util/files/FileUtils.h"
#include "util/logging/Log.h"
#include "util/settings/Settings.h"
#include "util/unix/SignalHandler.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimerEvent>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<LogClock::NowFunction> s_now {nullptr};

const char *const LineTimeFormat = "yyyy-MM-dd hh:mm:ss.zzz";
const char *const HeaderTimeFormat = "yyyy-MM-ddThh:mm:ss.zzz";
const char *const ArchiveTimeFormat = "yyyyMMdd.hhmmsszzz";
const char *const ProcessStatusPath = "/proc/self/status";

// The keys of the log settings, built once.
struct LogSettingKeys
{
    Settings::Key maxLogFileSize {"log/max-log-file-size", Settings::Key::Reset};
    Settings::Key processLogInterval {"log/process-log-interval", Settings::Key::Reset};
    Settings::Key logDir {"log/log-dir", Settings::Key::Reset};
};

const LogSettingKeys &settingKeys()
{
    static const LogSettingKeys keys;
    return keys;
}

const qint64 DefaultMaximumSize = 12582912;
const int DefaultProcessLogInterval = 2000;

} // namespace

void writeStd(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void LogClock::setNowFunction(NowFunction now)
{
    s_now.store(now);
}

QDateTime LogClock::now()
{
    const NowFunction now = s_now.load();
    return now ? now() : QDateTime::currentDateTime();
}

QString messageContextText(const QMessageLogContext &context, bool withContext)
{
    const QString category = QString::fromUtf8(context.category);
    if (!withContext)
        return category == QLatin1String("default") ? QString() : category;
    // One pass over the pattern: text inside the values is never taken for a placeholder.
    return QStringLiteral("\t%1#L%2\t%3\t%4\t")
        .arg(QString::fromUtf8(context.file), QString::number(context.line), QString::fromUtf8(context.function),
            category);
}

QString formatLogLine(QtMsgType type, const QString &contextText, const QString &message)
{
    static const char Letters[] = "DWCFI";
    const int index = int(type);
    const QChar letter = (index >= 0 && index < 5) ? QChar::fromLatin1(Letters[index]) : QLatin1Char('?');
    const QString time = currentLineTimeStamp();
    if (contextText.isEmpty())
        return QStringLiteral("(%1) %2: %3").arg(QString(letter), time, message);
    return QStringLiteral("(%1) %2: %3: %4").arg(QString(letter), time, contextText, message);
}

// The time of a line being written. Converting to local time is costly (glibc checks the
// time-zone file and takes a process-wide lock), so each thread converts once per second and
// adds the milliseconds itself.
QString currentLineTimeStamp()
{
    if (s_now.load())
        return lineTimeStamp(LogClock::now());
    thread_local qint64 cachedSecond = std::numeric_limits<qint64>::min();
    thread_local QString cachedPrefix;
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    if (second != cachedSecond) {
        cachedPrefix = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss."));
        cachedSecond = second;
    }
    return cachedPrefix + QStringLiteral("%1").arg(int(msecs - second * 1000), 3, 10, QLatin1Char('0'));
}

QString lineTimeStamp(const QDateTime &time)
{
    return time.toString(QLatin1String(LineTimeFormat));
}

QString archiveTimeStamp(const QDateTime &time)
{
    return time.toString(QLatin1String(ArchiveTimeFormat));
}

QString archiveFileName(
    const QDir &folder, const QString &baseName, const QString &suffix, const QString &stamp, int number)
{
    return folder.filePath(
        QStringLiteral("%1-%2.%3.%4")
            .arg(baseName, stamp, QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')), suffix));
}

void removeOldLogArchives(const QDir &folder, const QString &baseName, const QString &suffix)
{
    // "base-yyyyMMdd.hhmmsszzz.NNN.suffix" and, rotated without archiving, "base-yyyyMMdd.hhmmsszzz.suffix";
    // an archive of a header whose time did not read has no stamp. Other logs of the folder
    // (another base, numbered names beside a foreign file) do not have this form.
    const QRegularExpression form(QStringLiteral("^%1-(\\d{8}\\.\\d{9})?(?:\\.(\\d+))?\\.%2$")
                                      .arg(QRegularExpression::escape(baseName), QRegularExpression::escape(suffix)));
    struct Archive
    {
        QString stamp;
        qint64 number;
        QString name;
    };
    std::vector<Archive> archives;
    const QStringList names = folder.entryList({baseName + QStringLiteral("-*.") + suffix}, QDir::Files);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = form.match(name);
        if (match.hasMatch() && (match.capturedLength(1) > 0 || match.capturedLength(2) > 0))
            archives.push_back({match.captured(1), match.captured(2).toLongLong(), name});
    }
    if (int(archives.size()) <= KeptLogArchives)
        return;
    std::sort(archives.begin(), archives.end(), [](const Archive &a, const Archive &b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    for (size_t i = 0; i + KeptLogArchives < archives.size(); ++i)
        QFile::remove(folder.filePath(archives[i].name));
}

// ---------------------------------------------------------------------------------------------

LogWriter::LogWriter()
    // A 64-bit read: a limit of 4 GiB or more must not turn into a tiny or zero limit.
    : m_maximumSize(Settings::instance()
                        ->value(settingKeys().maxLogFileSize, DefaultMaximumSize, Settings::DefaultStore)
                        .toLongLong())
    , m_startTime(LogClock::now())
{
    // Also in programs without the start-up frame: a write past the limit fails, as on a full disk.
    Util::keepRunningPastFileSizeLimit();
}

LogWriter::~LogWriter() = default;

namespace {

using Existing = LogWriter::Existing;

// The first line of a log: "****************<start time>****<number>****************".
// A file that starts otherwise is not ours, whatever else it holds.
Existing examine(const QString &path, QStringList *headerParts)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Existing::Nothing;
    if (info.isDir())
        return Existing::Folder;
    // Reading a FIFO would wait for a writer for ever, and opening a device may do anything.
    if (!info.isFile())
        return Existing::NotAFile;
    QFile file;
    if (!FileUtils::openRegularFile(file, path))
        return QFileInfo(path).isFile() ? Existing::OtherFile : Existing::NotAFile;
    QByteArray line = file.readLine(4096);
    if (line.isEmpty() && file.atEnd())
        return Existing::EmptyFile;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QByteArray frame(16, '*');
    const QStringList parts = QString::fromLatin1(line.constData()).split(QLatin1Char('*'), Qt::SkipEmptyParts);
    if (!line.startsWith(frame) || !line.endsWith(frame) || parts.size() != 2)
        return Existing::OtherFile;
    if (headerParts)
        *headerParts = parts;
    return Existing::OurLog;
}

// What taking a file's flock() gave.
enum class Hold {
    Held, // ours until the descriptor closes
    Taken, // another writer holds it
    NoLocks, // a file system without locks (some shares): nothing to go by
};

Hold takeHold(int fd)
{
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return Hold::Held;
    return errno == EWOULDBLOCK ? Hold::Taken : Hold::NoLocks;
}

// Whether another writer holds the file open as its log (its flock()); false for a file nobody
// writes, and where the file cannot be opened to ask.
bool heldByAnotherWriter(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = takeHold(fd) == Hold::Taken;
    ::close(fd);
    return held;
}

// Moves a log an earlier run left to its archive name, holding it meanwhile: a writer that
// started at the same moment may have taken it, or put its own in its place, since the look.
// False when what lies there is no longer that log, to be looked at again.
bool archiveLeftOver(const QString &path, const QStringList &headerParts, const QString &archivePath)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return errno != ENOENT;
    const Hold hold = takeHold(fd);
    QStringList parts;
    const bool same = hold != Hold::Taken && examine(path, &parts) == Existing::OurLog && parts == headerParts;
    // A failed move is not reported: the new output then appends to the old file.
    if (same)
        QFile::rename(path, archivePath);
    ::close(fd);
    return same;
}

// "name-N.suffix" beside the path, the number before the first dot of the file name.
QString numberedPath(const QString &path, int number)
{
    const QFileInfo info(path);
    const QString suffix = info.completeSuffix();
    return info.dir().filePath(QStringLiteral("%1-%2%3").arg(
        info.baseName(), QString::number(number), suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

const int MaximumNumberedPaths = 100;

QByteArray pathText(const QString &path)
{
    return QFile::encodeName(elidedForLog(path));
}

} // namespace

LogWriter::Target LogWriter::targetInFolder(const QDir &folder) const
{
    Target target;
    const QString path = folder.absoluteFilePath(m_name);
    for (int number = 0; number <= MaximumNumberedPaths; ++number) {
        const QString candidate = number == 0 ? path : numberedPath(path, number);
        target.existing = examine(candidate, &target.headerParts);
        if (target.existing == Existing::NotAFile)
            continue;
        // Another writer's open log is its own, whatever it holds.
        if (target.existing != Existing::Nothing && target.existing != Existing::Folder
            && heldByAnotherWriter(candidate)) {
            target.besideHeldLog = target.besideHeldLog || number == 0;
            continue;
        }
        // Without archiving an existing file is appended to, which loses nothing; the file this
        // writer filled last is its own even without a header.
        if (target.existing != Existing::OtherFile || !m_archive || candidate == m_currentPath) {
            target.path = candidate;
            target.replacesOtherFile = number > 0;
            return target;
        }
    }
    target.existing = Existing::Nothing;
    return target;
}

QIODevice *LogWriter::outputDevice()
{
    if (m_retired)
        return nullptr;

    bool rotation = false;
    if (m_output) {
        if (m_maximumSize < 0 || m_output->pos() <= m_maximumSize)
            return m_output.get();
        if (m_headerAndFooter)
            m_output->write("\nLog file limit exceeded.  Starting new file");
        moveOutputAside();
        closeOutput();
        rotation = true;
    }

    const QList<QDir> folders = logFolders();
    if (folders.isEmpty())
        return nullptr;
    // Another writer started at the same moment may take the file chosen between the look and
    // the open, or the earlier run's log between the look and its archiving: the one that does
    // not get it looks again, and finds it held.
    QString notice;
    for (int attempt = 0; attempt <= MaximumNumberedPaths && !m_output; ++attempt) {
        const Target target = targetInFolder(folders.first());
        const QString &path = target.path;
        notice.clear();
        if (target.replacesOtherFile && !rotation) {
            notice = target.besideHeldLog
                ? QStringLiteral(
                    "%1 is the log of another run of this program, which still writes it: it is left alone, "
                    "and the log goes to %2")
                      .arg(folders.first().absoluteFilePath(m_name), path)
                : QStringLiteral("%1 is not a log file of this program: it is kept, and the log goes to %2")
                      .arg(folders.first().absoluteFilePath(m_name), path);
        }

        const QFileInfo info(path);
        const QDir folder = info.absoluteDir();
        if (!rotation && m_archive && target.existing == Existing::OurLog) {
            // A log left by an earlier run: archived under the time and number of its header.
            const QDateTime time
                = QDateTime::fromString(target.headerParts.at(0).trimmed(), QLatin1String(HeaderTimeFormat));
            const int number = target.headerParts.at(1).trimmed().toInt();
            if (!archiveLeftOver(path, target.headerParts,
                    archiveFileName(folder, info.baseName(), info.suffix(), archiveTimeStamp(time), number)))
                continue;
            removeOldLogArchives(folder, info.baseName(), info.suffix());
        } else if (!rotation && m_archive && target.existing == Existing::Folder) {
            writeStd(stderr, "unexpected first line:\n");
        }
        // A failed move is not reported: the new output then appends to the old file. Anything
        // else found there (an empty file, or any file when not archiving) is appended to.

        bool taken = false;
        for (int i = 0; i < folders.size(); ++i) {
            const QString candidate = i == 0 ? path : targetInFolder(folders.at(i)).path;
            if (candidate.isEmpty())
                continue;
            auto file = std::make_unique<QFile>(candidate);
            if (file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
                // Held while open: other writers leave it alone (a lock that cannot be taken, as
                // on a share that has none, changes nothing here).
                if (takeHold(file->handle()) == Hold::Taken) {
                    taken = true;
                    break;
                }
                writeStd(stdout, "tryOpen: opened file for writing: " + pathText(file->fileName()) + "\n");
                // The file rotations and the close move: the one written, in whichever folder it
                // is, never what lies at the name in the first folder (another run may hold that).
                m_currentPath = candidate;
                m_output = std::move(file);
                break;
            }
            writeStd(stderr, "QIODeviceManager: failed to open file\n");
            writeStd(stderr, "tryOpen: failed to open file for writing: " + pathText(candidate) + "\n");
        }
        if (!taken)
            break;
    }
    if (!notice.isEmpty())
        writeStd(stderr, QFile::encodeName(elidedForLog(notice)) + '\n');
    if (!m_output) {
        writeStd(stderr,
            "DebugZuredi::setOutput: failed to open input or output file:" + elidedForLog(m_name).toLatin1() + "\n");
        return nullptr;
    }
    outputChanged(m_output->handle());

    if (m_headerAndFooter) {
        const QString header
            = QStringLiteral("****************%1****%2****************\n\n")
                  .arg(m_startTime.toString(QLatin1String(HeaderTimeFormat)), QString::number(m_counter));
        m_output->write(header.toLatin1());
    }
    ++m_counter;
    if (!notice.isEmpty())
        m_output->write(formatLogLine(QtWarningMsg, QString(), notice).toUtf8() + '\n');
    return m_output.get();
}

bool LogWriter::canOpen(QString *reason)
{
    const QList<QDir> folders = logFolders();
    for (const QDir &folder : folders) {
        const QString candidate = targetInFolder(folder).path;
        if (candidate.isEmpty())
            continue;
        const bool existed = QFileInfo::exists(candidate);
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.close();
            if (!existed)
                file.remove();
            return true;
        }
        if (reason)
            *reason = file.errorString();
    }
    return false;
}

void LogWriter::moveOutputAside()
{
    if (!QFileInfo::exists(m_currentPath))
        return;
    const QFileInfo info(m_currentPath);
    const QDir folder = info.absoluteDir();
    if (m_archive) {
        QFile::rename(m_currentPath,
            archiveFileName(folder, info.baseName(), info.suffix(), archiveTimeStamp(m_startTime), m_counter - 1));
    } else {
        const QString stamp = archiveTimeStamp(LogClock::now().toUTC());
        QFile::rename(
            m_currentPath, folder.filePath(QStringLiteral("%1-%2.%3").arg(info.baseName(), stamp, info.suffix())));
    }
    removeOldLogArchives(folder, info.baseName(), info.suffix());
}

void LogWriter::closeOutput()
{
    outputChanged(-1);
    m_output->close();
    m_output.reset();
}

void LogWriter::close()
{
    if (!m_output)
        return;
    if (m_headerAndFooter)
        m_output->write("\n\n*************exit***************");
    // Archived while still held, so that no other writer takes it for a leftover meanwhile.
    if (m_archive)
        moveOutputAside();
    closeOutput();
}

void LogWriter::retire()
{
    close();
    m_retired = true;
}

LogWriter::Written LogWriter::write(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_retired)
        return Written::Retired;
    QIODevice *output = outputDevice();
    if (output && m_unwritten > 0) {
        const QByteArray notice
            = formatLogLine(QtWarningMsg, QString(),
                  QStringLiteral("%1 lines before this one could not be written to this file").arg(m_unwritten))
                  .toUtf8()
            + '\n';
        if (output->write(notice) == notice.size()) {
            writeStd(stderr, "the log file " + pathText(m_currentPath) + " is written again\n");
            m_unwritten = 0;
        }
    }
    if (output && m_unwritten == 0 && output->write(bytes) == bytes.size())
        return Written::ToFile;
    // Said once for a file that stops taking writes; a file that cannot be opened says so at
    // every attempt already.
    if (output && m_unwritten == 0)
        writeStd(stderr,
            "cannot write the log file " + pathText(m_currentPath) + ": " + QFile::encodeName(output->errorString())
                + "; until it can be written, " + m_unwrittenLinesGo + "\n");
    ++m_unwritten;
    return Written::NotToFile;
}

QList<QDir> LogWriter::logFolders() const
{
    if (m_hasExplicitFolder)
        return {m_explicitFolder};
    return logDirs(m_folderName);
}

QString LogWriter::name() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_name;
}

void LogWriter::setName(const QString &name, bool restartClock)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_name = name;
    if (restartClock)
        m_startTime = LogClock::now();
}

void LogWriter::setFolderName(const QString &folderName)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_folderName = folderName;
}

void LogWriter::setMaximumSize(qint64 bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_maximumSize = bytes;
}

void LogWriter::setArchiveOnOpenAndClose(bool on)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_archive = on;
}

void LogWriter::setHeaderAndFooter(bool on)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_headerAndFooter = on;
}

void LogWriter::setExplicitLogFolder(const QDir &folder)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_hasExplicitFolder = true;
    m_explicitFolder = folder;
}

void LogWriter::setStartTime(const QDateTime &time)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_startTime = time;
}

// ---------------------------------------------------------------------------------------------

void FileLogWriter::setOutput(const QString &name)
{
    setName(name, true);
}

// ---------------------------------------------------------------------------------------------

DebugLogWriter::DebugLogWriter()
{
    setUnwrittenLinesGo("its lines go to standard error");
}

DebugLogWriter::~DebugLogWriter()
{
    if (hasOutput())
        outputChanged(-1);
}

void DebugLogWriter::outputChanged(int fileDescriptor)
{
    Util::setBacktraceLogFile(fileDescriptor);
}

// ---------------------------------------------------------------------------------------------

ProcessLogWriter::ProcessLogWriter() = default;

ProcessLogWriter::~ProcessLogWriter() = default;

void ProcessLogWriter::setOutput(const QString &name)
{
    setName(name, false);
    if (m_timerId != -1) {
        killTimer(m_timerId);
        m_timerId = -1;
    }
    m_input = std::make_unique<QFile>(QString::fromLatin1(ProcessStatusPath));
    // Unbuffered, so that every sample reads the file afresh after the seek back.
    if (!m_input->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        writeStd(stderr, "QIODeviceManager: failed to open file\n");
        m_input.reset();
    }
    if (!m_input) {
        writeStd(stderr,
            "ProcessZuredi::setOutput: failed to open input file '/proc/self/status':" + name.toLatin1() + "\n");
        return;
    }
    const int interval
        = Settings::instance()
              ->value(settingKeys().processLogInterval, DefaultProcessLogInterval, Settings::DefaultStore)
              .toInt();
    m_timerId = startTimer(interval, Qt::CoarseTimer);
}

void ProcessLogWriter::timerEvent(QTimerEvent *event)
{
    if (!m_input || event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    const QByteArray status = m_input->readAll();
    // fromLatin1 of the raw pointer stops at the first NUL byte.
    const QString sample
        = QStringLiteral("log-time: %1:\n%2\n")
              .arg(LogClock::now().toString(QStringLiteral("hh:mm:ss.zzz")), QString::fromLatin1(status.constData()));
    write(sample.toLatin1());
    m_input->seek(0);
}
