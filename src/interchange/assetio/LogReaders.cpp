/*
 * Keeps one process-wide table of log-entry readers, keyed by import type and file format. The
 * setters and getters reach it through readers() and hold its mutex while they touch the hash. An
 * entry pairs a list reader with an optional streaming one, and a new registration replaces both.
 * Getters hand out copies, so a reader runs without the lock held.
 */
#include "interchange/assetio/LogReaders.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

namespace AssetIO {

namespace {

using ReaderKey = QPair<int, int>;

struct Reader
{
    LogEntryReader list;
    LogEntryStreamReader stream;
};

struct Readers
{
    QMutex mutex;
    QHash<ReaderKey, Reader> readers;
};

Readers &readers()
{
    static Readers instance;
    return instance;
}

} // namespace

void setLogEntryReader(ImportExportType type, ImportExportFormat format, const LogEntryReader &reader)
{
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    if (reader)
        r.readers.insert(ReaderKey(type, format), Reader {reader, LogEntryStreamReader()});
    else
        r.readers.remove(ReaderKey(type, format));
}

void setLogEntryStreamReader(ImportExportType type, ImportExportFormat format, const LogEntryStreamReader &reader)
{
    if (!reader) {
        // Delegates before taking the lock: a QMutex is not recursive by default, so calling
        // setLogEntryReader with it held would deadlock.
        setLogEntryReader(type, format, LogEntryReader());
        return;
    }
    const LogEntryReader list = [reader](const QByteArray &bytes, QString *) {
        QList<Qorm::LogEntryData> entries;
        reader(bytes, [&entries](Qorm::LogEntryData &&entry) { entries.append(entry); });
        return entries;
    };
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    r.readers.insert(ReaderKey(type, format), Reader {list, reader});
}

LogEntryReader logEntryReader(ImportExportType type, ImportExportFormat format)
{
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    // A key with no entry gives a default Reader, whose two functions are null.
    return r.readers.value(ReaderKey(type, format)).list;
}

LogEntryStreamReader logEntryStreamReader(ImportExportType type, ImportExportFormat format)
{
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    return r.readers.value(ReaderKey(type, format)).stream;
}

void clearLogEntryReaders()
{
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    r.readers.clear();
}

bool looksLikeAvidSubtitle(const QByteArray &head)
{
    QByteArray text = head.left(AvidSubtitleHeadSize);
    // A zero byte at the very start leaves no text, so the answer is false.
    const int zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    return QString::fromUtf8(text).toLower().contains(QLatin1String("begin subtitles"));
}

} // namespace AssetIO
