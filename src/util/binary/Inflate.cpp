#include "util/binary/Inflate.h"

#include <QBuffer>

#include <zlib.h>

namespace Binary {

namespace {

// The compressed stream is read this many bytes at a time.
const int InputPiece = 1 << 20;
const int FirstBuffer = 64 * 1024;

} // namespace

QByteArray inflateCompressed(Reader reader, int limit, InflateResult &result)
{
    result = InflateResult::NotZlib;
    const Maybe<quint32> stated = reader.readUint32();
    if (!stated)
        return QByteArray();
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();

    // One byte beyond the limit tells a result of exactly the limit from a longer one.
    const qint64 room = qint64(limit) + 1;
    QByteArray out;
    out.resize(int(qBound<qint64>(FirstBuffer, stated.value(), room)));
    qint64 produced = 0;
    QByteArray piece;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const qint64 left = reader.size() - reader.posInSection();
            if (left <= 0)
                break;
            piece = reader.readBytes(qMin<qint64>(left, InputPiece));
            if (piece.isEmpty())
                break;
            stream.next_in = reinterpret_cast<Bytef *>(piece.data());
            stream.avail_in = uInt(piece.size());
        }
        if (produced == out.size()) {
            if (out.size() >= room)
                break;
            out.resize(int(qMin<qint64>(qint64(out.size()) * 2, room)));
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        stream.avail_out = uInt(out.size() - produced);
        status = inflate(&stream, Z_NO_FLUSH);
        produced = out.size() - stream.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && !(status == Z_BUF_ERROR && stream.avail_out == 0))
            break;
    }
    inflateEnd(&stream);
    if (produced > limit) {
        result = InflateResult::TooLarge;
        return QByteArray();
    }
    if (status != Z_STREAM_END || produced == 0)
        return QByteArray();
    out.truncate(int(produced));
    result = InflateResult::Inflated;
    return out;
}

QByteArray inflateCompressed(const QByteArray &compressed, int limit, InflateResult &result)
{
    QBuffer buffer;
    buffer.setData(compressed);
    if (!buffer.open(QIODevice::ReadOnly)) {
        result = InflateResult::NotZlib;
        return QByteArray();
    }
    return inflateCompressed(Reader(Reader::BigEndian, &buffer), limit, result);
}

} // namespace Binary
