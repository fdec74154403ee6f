#include "util/logging/Log.h"

#include "util/locations/PrivateFolder.h"
#include "util/locations/StandardLocation.h"
#include "util/logging/LogWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

// The main writer. Handlers take a reference under the lock and write outside it, so that
// closeLog can drop the writer while another thread is still in the middle of a message.
struct MainWriterHolder
{
    std::shared_mutex lock; // read-mostly: every message reads it, only createLog and closeLog write
    std::shared_ptr<DebugLogWriter> writer;
};
Q_GLOBAL_STATIC(MainWriterHolder, s_main)

std::shared_ptr<DebugLogWriter> currentMainWriter()
{
    MainWriterHolder *holder = s_main();
    if (!holder)
        return {};
    std::shared_lock<std::shared_mutex> locker(holder->lock);
    return holder->writer;
}

std::shared_ptr<DebugLogWriter> mainWriter()
{
    if (auto writer = currentMainWriter())
        return writer;
    // Made outside the mutex: the constructor reads the settings, which may log.
    auto fresh = std::make_shared<DebugLogWriter>();
    MainWriterHolder *holder = s_main();
    if (!holder)
        return {};
    std::lock_guard<std::shared_mutex> locker(holder->lock);
    if (!holder->writer)
        holder->writer = fresh;
    return holder->writer;
}

std::shared_ptr<DebugLogWriter> takeMainWriter()
{
    MainWriterHolder *holder = s_main();
    if (!holder)
        return {};
    std::lock_guard<std::shared_mutex> locker(holder->lock);
    return std::move(holder->writer);
}

// A message racing with closeLog finds no writer, or one that is closed for good: it is not
// lost but goes where Qt's own handler would put it.
void writeWithoutLog(const QString &message)
{
    writeStd(stderr, message.toLocal8Bit() + '\n');
}

void fileMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::shared_ptr<DebugLogWriter> writer = currentMainWriter();
    if (!writer) {
        writeWithoutLog(message);
        return;
    }
    const QByteArray line = formatLogLine(type, messageContextText(context, writer->context), message).toUtf8() + '\n';
    switch (writer->write(line)) {
    case LogWriter::Written::ToFile:
        break;
    case LogWriter::Written::NotToFile:
        // Kept on standard error while the file takes nothing, as the file would have kept it.
        writeStd(stderr, line);
        break;
    case LogWriter::Written::Retired:
        writeWithoutLog(message);
        break;
    }
}

void consoleMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::shared_ptr<DebugLogWriter> writer = currentMainWriter();
    if (!writer) {
        writeWithoutLog(message);
        return;
    }
    const QString contextText = messageContextText(context, writer->context);
    const QString line = formatLogLine(type, contextText, message);
    // A line the file did not take is still echoed, once: the console keeps it meanwhile.
    if (writer->write(line.toUtf8() + '\n') == LogWriter::Written::Retired) {
        writeWithoutLog(message);
        return;
    }
    if (writer->formattedConsole) {
        FILE *stream = (type == QtDebugMsg && writer->debugToStdout) ? stdout : stderr;
        writeStd(stream, line.toUtf8() + '\n');
    } else {
        writeStd(stderr, (contextText + message).toUtf8() + '\n');
    }
}

std::atomic<MessageWatch> s_watch {nullptr};
// What writes the messages behind the watch: the log's handler, or Qt's own.
std::atomic<QtMessageHandler> s_writer {nullptr};
std::atomic<QtMessageHandler> s_qtOwn {nullptr};

void watchedHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (const MessageWatch watch = s_watch.load())
        watch(type, context, message);
    if (const QtMessageHandler writer = s_writer.load())
        writer(type, context, message);
}

// The handler that writes the messages (null: Qt's own), behind the watch while there is one.
void installWriter(QtMessageHandler writer)
{
    if (!s_watch.load()) {
        qInstallMessageHandler(writer);
        return;
    }
    s_writer.store(writer ? writer : s_qtOwn.load());
    qInstallMessageHandler(watchedHandler);
}

// The process writer lives until the process exits.
std::unique_ptr<ProcessLogWriter> &processWriterHolder()
{
    static std::unique_ptr<ProcessLogWriter> writer;
    return writer;
}

} // namespace

QString logBaseName()
{
    return QCoreApplication::applicationName()
        .toLower()
        .remove(QStringLiteral("qorm"))
        .remove(QStringLiteral("server"));
}

namespace {

// The file name behind a log name, and whether it lives in the "velmorant" folder.
struct LogFileName
{
    QString name;
    bool velmorant = false;
};

LogFileName resolveLogName(const QString &name)
{
    if (name == QLatin1String("auto") || name == QLatin1String("debug"))
        return {QStringLiteral("qorm-%1.log").arg(logBaseName()), false};
    if (name == QLatin1String("velmorant"))
        return {QStringLiteral("%1.log").arg(logBaseName()), true};
    return {name, false};
}

} // namespace

void createLog(QString name, LogMode mode, unsigned int flags)
{
    if (name == QLatin1String("debug"))
        flags |= LogFlagContext;
    const LogFileName file = resolveLogName(name);

    const std::shared_ptr<DebugLogWriter> writer = mainWriter();
    if (!writer)
        return; // the process is exiting
    if (file.velmorant)
        writer->setFolderName(QStringLiteral("velmorant"));
    writer->setOutput(file.name);
    if (flags & LogFlagDebugToStdout)
        writer->debugToStdout = true;
    if (flags & LogFlagPlainConsole)
        writer->formattedConsole = false;
    if (flags & LogFlagContext)
        writer->context = true;

    installWriter(mode == LogMode::File ? fileMessageHandler : consoleMessageHandler);
}

bool canOpenLog(const QString &name, QString *reason)
{
    const LogFileName file = resolveLogName(name);
    // A writer of its own: the main log stays as it is.
    FileLogWriter probe;
    if (file.velmorant)
        probe.setFolderName(QStringLiteral("velmorant"));
    probe.setOutput(file.name);
    std::lock_guard<std::mutex> locker(probe.lock());
    return probe.canOpen(reason);
}

void closeLog()
{
    installWriter(nullptr);
    if (const std::shared_ptr<DebugLogWriter> writer = takeMainWriter()) {
        std::lock_guard<std::mutex> locker(writer->lock());
        writer->retire();
    }
}

void setMessageWatch(MessageWatch watch)
{
    // Qt names its own handler only as the one replaced while none is installed.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    s_qtOwn.store(qInstallMessageHandler(nullptr));
    if (current != watchedHandler)
        s_writer.store(current);
    s_watch.store(watch);
    qInstallMessageHandler(watch ? watchedHandler : s_writer.load());
}

bool closeLogAtOnce(const QString &message, int waitMs)
{
    struct Done
    {
        std::mutex lock;
        std::condition_variable changed;
        bool done = false;
    };
    const auto done = std::make_shared<Done>();
    std::thread([done, message] {
        // Qt's message handler may be gone by now, or held up: the writer itself.
        if (const std::shared_ptr<DebugLogWriter> writer = currentMainWriter()) {
            const QByteArray line = formatLogLine(QtWarningMsg, QString(), message).toUtf8() + '\n';
            if (writer->write(line) == LogWriter::Written::NotToFile)
                writeStd(stderr, line);
            std::lock_guard<std::mutex> locker(writer->lock());
            writer->retire();
        }
        std::lock_guard<std::mutex> locker(done->lock);
        done->done = true;
        done->changed.notify_all();
    }).detach();
    std::unique_lock<std::mutex> locker(done->lock);
    if (waitMs < 0) {
        done->changed.wait(locker, [&done] { return done->done; });
        return true;
    }
    return done->changed.wait_for(locker, std::chrono::milliseconds(waitMs), [&done] { return done->done; });
}

void createProcessLog(QString name)
{
    if (name == QLatin1String("auto")) {
        name = QStringLiteral("qorm-%1-%2.log").arg(logBaseName(), QStringLiteral("process"));
    } else if (name == QLatin1String("velmorant")) {
        name = QStringLiteral("%1-%2.log").arg(logBaseName(), QStringLiteral("process"));
        if (const std::shared_ptr<DebugLogWriter> writer = mainWriter())
            writer->setFolderName(QStringLiteral("velmorant"));
    }

    std::unique_ptr<ProcessLogWriter> &writer = processWriterHolder();
    if (!writer)
        writer = std::make_unique<ProcessLogWriter>();
    writer->setOutput(name);
}

QList<QDir> logDirs(const QString &name)
{
    static const QList<QDir> folders = [&name] {
        // Log folders are their owner's only (logs quote hosts, users and paths), an existing
        // one of the user's too. Said on standard error: no log is open yet.
        const QString base = StandardLocation::Log::baseDirectoryPath(name);
        makePrivateFolder(base);
        QString error;
        if (tightenOwnFolder(base, &error) == FolderTightening::Failed)
            writeStd(stderr,
                QFile::encodeName(
                    QStringLiteral("cannot make the log folder %1 readable by its owner only: %2").arg(base, error))
                    + '\n');
        return QList<QDir> {QDir(base), QDir::temp()};
    }();
    return folders;
}

void StdOutput(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    writeStd(type == QtDebugMsg ? stdout : stderr, message.toLocal8Bit() + '\n');
}
