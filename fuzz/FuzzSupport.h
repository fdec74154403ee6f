#pragma once

// What the fuzz targets share.
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <algorithm>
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

// What a variant holds, written so that variants holding the same give the same bytes: the
// entries of a hash or a map sorted (Qt writes a hash in the order it iterates, which its
// per-process seed decides, and a key held several times comes back from a read with its values
// in another order), each value by what it holds in turn.
inline QByteArray heldBytes(const QVariant &value)
{
    const auto entries = [](const auto &container) {
        QList<QByteArray> written;
        for (auto entry = container.cbegin(); entry != container.cend(); ++entry)
            written << streamed(entry.key()) + heldBytes(entry.value());
        std::sort(written.begin(), written.end());
        return streamed(quint32(written.size())) + written.join();
    };
    const QByteArray type = streamed(qint32(value.userType()));
    switch (value.userType()) {
    case QMetaType::QVariantHash:
        return type + entries(value.toHash());
    case QMetaType::QVariantMap:
        return type + entries(value.toMap());
    case QMetaType::QVariantList: {
        QByteArray items = type + streamed(quint32(value.toList().size()));
        for (const QVariant &item : value.toList())
            items += heldBytes(item);
        return items;
    }
    default:
        return streamed(value);
    }
}
