#pragma once

// What the fuzz targets share.
#include <QByteArray>
#include <QDataStream>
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

// A value written as the services' data streams carry it.
template<typename T>
QByteArray streamed(const T &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_5_15);
    out << value;
    return bytes;
}

// A value read from such a stream; false unless the stream is still whole.
template<typename T>
bool readStream(const QByteArray &bytes, T &value)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_15);
    in >> value;
    return in.status() == QDataStream::Ok;
}
