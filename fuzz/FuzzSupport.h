#pragma once

// What the fuzz targets share.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A failed check aborts, so that libFuzzer keeps the input that broke it.
inline void check(bool condition)
{
    if (!condition)
        abort();
}

// Message handler for the runs: the readers' warnings about bad input would bury the run's own
// output. Targets declared QUIET install it at their start.
inline void quiet(QtMsgType, const QMessageLogContext &, const QString &) { }

// The input after its first skip bytes, which the targets read as their choices.
inline QByteArray fuzzBytes(const uint8_t *data, size_t size, size_t skip = 0)
{
    return QByteArray(reinterpret_cast<const char *>(data) + skip, int(size - skip));
}
