/*
 * Keeps the sidecar readers by format in two tables behind one mutex, which each setter and getter
 * holds for a single table access.
 */
#include "interchange/assetio/SidecarReaders.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

namespace AssetIO {

namespace {

struct Readers
{
    QMutex mutex;
    QMap<ImportExportFormat, SidecarClipReader> clips;
    QMap<ImportExportFormat, SidecarLogEntryReader> logEntries;
};

Readers &readers()
{
    // Built on first use, which C++ does once even when threads race here.
    static Readers instance;
    return instance;
}

template<typename Reader>
void setIn(QMap<ImportExportFormat, Reader> &table, ImportExportFormat format, const Reader &reader)
{
    // An empty std::function removes the entry, so the tables hold only callable readers.
    if (reader)
        table.insert(format, reader);
    else
        table.remove(format);
}

} // namespace

void setSidecarClipReader(ImportExportFormat format, const SidecarClipReader &reader)
{
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    setIn(r.clips, format, reader);
}

void setSidecarLogEntryReader(ImportExportFormat format, const SidecarLogEntryReader &reader)
{
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    setIn(r.logEntries, format, reader);
}

SidecarClipReader sidecarClipReader(ImportExportFormat format)
{
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    // Gives a copy, so the caller runs the reader after the mutex is released; a format not in the
    // table gives an empty one.
    return r.clips.value(format);
}

SidecarLogEntryReader sidecarLogEntryReader(ImportExportFormat format)
{
    Readers &r = readers();
    const QMutexLocker lock(&r.mutex);
    return r.logEntries.value(format);
}

} // namespace AssetIO
