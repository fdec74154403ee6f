/*
 * Each open builds a new FileLogWriter from the name and the settings stored so far, and close
 * discards it. Writes go through that writer, which opens and rotates the file. Having a writer is
 * what counts as open, even before a file exists.
 */
#include "util/logging/LogFile.h"
#include "LibraryLogging.h"

#include "util/logging/LogWriter.h"

#include <QDebug>
#include <QDir>

#include <memory>
#include <optional>

class LogFile::LogFilePrivate
{
public:
    std::unique_ptr<FileLogWriter> writer;
    // An empty optional leaves the writer's own default in force.
    std::optional<bool> archiveOnOpenAndClose;
    std::optional<qint64> maximumSize;
    std::optional<bool> headerAndFooter;
    std::optional<QDir> logDirectory;
};

LogFile::LogFile()
    : d(new LogFilePrivate)
{
}

LogFile::~LogFile()
{
    if (d->writer) {
        qCWarning(lcLibrary) << "deleting log file before it had been closed:" << d->writer->name();
        // The writer's destructor alone would add no footer and archive nothing.
        close();
    }
    delete d;
}

void LogFile::setArchiveOnOpenAndClose(bool on)
{
    d->archiveOnOpenAndClose = on;
}

void LogFile::setWriteHeaderAndFooter(bool on)
{
    d->headerAndFooter = on;
}

void LogFile::setMaximumLogFileSize(long long bytes)
{
    // Negative means no limit.
    d->maximumSize = bytes;
}

void LogFile::setLogDirectory(QDir directory)
{
    d->logDirectory = directory;
}

void LogFile::open(QString name)
{
    if (d->writer) {
        qCWarning(lcLibrary) << "opening new log file before original had been closed:" << d->writer->name();
        // Precedes the name check, so an empty name still ends the previous log.
        close();
    }
    if (name.isEmpty()) {
        qCWarning(lcLibrary) << "can't open log file without a base name";
        return;
    }
    auto writer = std::make_unique<FileLogWriter>();
    writer->setOutput(name);
    if (d->archiveOnOpenAndClose)
        writer->setArchiveOnOpenAndClose(*d->archiveOnOpenAndClose);
    if (d->maximumSize)
        writer->setMaximumSize(*d->maximumSize);
    if (d->headerAndFooter)
        writer->setHeaderAndFooter(*d->headerAndFooter);
    if (d->logDirectory)
        writer->setExplicitLogFolder(*d->logDirectory);
    d->writer = std::move(writer);
}

void LogFile::close()
{
    if (!d->writer) {
        qCWarning(lcLibrary) << "closing log file before original had been opened";
        return;
    }
    {
        // The writer's close needs this lock held; the scope releases the mutex before reset
        // destroys it.
        std::lock_guard<std::mutex> locker(d->writer->lock());
        d->writer->close();
    }
    d->writer.reset();
}

bool LogFile::isOpen() const
{
    return d->writer != nullptr;
}

void LogFile::write(QByteArray bytes)
{
    if (!d->writer) {
        qCWarning(lcLibrary) << "writing log file before it has been opened";
        return;
    }
    // Invalid UTF-8 becomes U+FFFD; the writer takes its own lock.
    d->writer->write(QString::fromUtf8(bytes).toUtf8());
}
