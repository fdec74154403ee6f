#include "util/logging/LogWriter.h"

#include "util/logging/Log.h"
#include "util/settings/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

#include <cstdio>
#include <limits>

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

// ---------------------------------------------------------------------------------------------

LogWriter::LogWriter()
    // A 64-bit read: a limit of 4 GiB or more must not turn into a tiny or zero limit.
    : m_maximumSize(Settings::instance()
                        ->value(settingKeys().maxLogFileSize, DefaultMaximumSize, Settings::DefaultStore)
                        .toLongLong())
    , m_startTime(LogClock::now())
{
}

LogWriter::~LogWriter() = default;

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
        m_output->close();
        m_output.reset();
        rotation = true;
    }

    const QList<QDir> folders = logFolders();
    if (folders.isEmpty())
        return nullptr;
    const QString path = folders.first().absoluteFilePath(m_name);

    if (QFileInfo::exists(path)) {
        const QFileInfo info(path);
        const QDir folder = info.absoluteDir();
        if (!rotation && m_archive) {
            // A file left by an earlier run: archive it under the time and number of its header.
            QStringList parts;
            QFile previous(path);
            if (previous.open(QIODevice::ReadOnly)) {
                QByteArray line = previous.readLine();
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                parts = QString::fromLatin1(line.constData()).split(QLatin1Char('*'), Qt::SkipEmptyParts);
                previous.close();
            }
            if (parts.size() >= 2) {
                const QDateTime time = QDateTime::fromString(parts.at(0).trimmed(), QLatin1String(HeaderTimeFormat));
                const int number = parts.at(1).trimmed().toInt();
                QFile::rename(
                    path, archiveFileName(folder, info.baseName(), info.suffix(), archiveTimeStamp(time), number));
            } else {
                writeStd(stderr, "unexpected first line:" + parts.join(QLatin1String("XX")).toLocal8Bit() + "\n");
                QFile::remove(path);
            }
        } else if (rotation && m_archive) {
            QFile::rename(path,
                archiveFileName(folder, info.baseName(), info.suffix(), archiveTimeStamp(m_startTime), m_counter - 1));
        } else if (rotation) {
            const QString stamp = archiveTimeStamp(LogClock::now().toUTC());
            QFile::rename(path, folder.filePath(QStringLiteral("%1-%2.%3").arg(info.baseName(), stamp, info.suffix())));
        }
        // A failed move is not reported: the new output then appends to the old file.
    }

    m_currentPath = path;

    for (const QDir &folder : folders) {
        const QString candidate = folder.absoluteFilePath(m_name);
        auto file = std::make_unique<QFile>(candidate);
        if (file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
            writeStd(stdout, "tryOpen: opened file for writing: " + file->fileName().toLocal8Bit() + "\n");
            m_output = std::move(file);
            break;
        }
        writeStd(stderr, "QIODeviceManager: failed to open file\n");
        writeStd(stderr, "tryOpen: failed to open file for writing: " + candidate.toLocal8Bit() + "\n");
    }
    if (!m_output) {
        writeStd(stderr, "DebugZuredi::setOutput: failed to open input or output file:" + m_name.toLatin1() + "\n");
        return nullptr;
    }

    if (m_headerAndFooter) {
        const QString header
            = QStringLiteral("****************%1****%2****************\n\n")
                  .arg(m_startTime.toString(QLatin1String(HeaderTimeFormat)), QString::number(m_counter));
        m_output->write(header.toLatin1());
    }
    ++m_counter;
    return m_output.get();
}

void LogWriter::close()
{
    if (!m_output)
        return;
    if (m_headerAndFooter)
        m_output->write("\n\n*************exit***************");
    m_output->close();
    m_output.reset();
    if (m_archive && QFileInfo::exists(m_currentPath)) {
        const QFileInfo info(m_currentPath);
        QFile::rename(m_currentPath,
            archiveFileName(
                info.absoluteDir(), info.baseName(), info.suffix(), archiveTimeStamp(m_startTime), m_counter - 1));
    }
}

void LogWriter::retire()
{
    close();
    m_retired = true;
}

bool LogWriter::write(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_retired)
        return false;
    if (QIODevice *output = outputDevice())
        output->write(bytes);
    return true;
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
