// The frame reader of the RPC connection, fed the fuzzed bytes in pieces whose sizes the first
// two bytes choose. Whatever the pieces, the same frames come out in the same order, the reader
// stops at the same bad header, and every byte is either in a frame or still pending.
#include "FuzzSupport.h"

#include "services/rpc/FrameReader.h"

#include <QList>

#include <cstdint>

namespace {

struct Outcome
{
    QList<QRPC::Frame> frames;
    QRPC::FrameReader::Result last = QRPC::FrameReader::NeedMore;
    qint32 badLength = 0;
    int pending = 0;
    qint64 framed = 0; // header and payload bytes of the frames taken
};

// Feeds the bytes in pieces of the sizes that next() gives, taking frames after each piece.
template<typename Sizes>
Outcome read(const QByteArray &bytes, Sizes next)
{
    Outcome outcome;
    QRPC::FrameReader reader;
    int at = 0;
    while (at < bytes.size() && outcome.last != QRPC::FrameReader::BadLength) {
        const int piece = qMin(next(), bytes.size() - at);
        reader.append(bytes.mid(at, piece));
        at += piece;
        QRPC::Frame frame;
        while ((outcome.last = reader.next(frame)) == QRPC::FrameReader::FrameTaken) {
            check(frame.payload.size() <= QRPC::FrameReader::maximumPayloadSize);
            outcome.framed += 8 + frame.payload.size();
            outcome.frames.append(frame);
        }
    }
    outcome.badLength = reader.badLength();
    outcome.pending = reader.pending();
    if (outcome.last == QRPC::FrameReader::NeedMore)
        check(outcome.framed + outcome.pending == bytes.size());
    return outcome;
}

bool sameFrames(const QList<QRPC::Frame> &a, const QList<QRPC::Frame> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id || a.at(i).payload != b.at(i).payload
            || a.at(i).payload.isNull() != b.at(i).payload.isNull())
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 2);
    const Outcome whole = read(bytes, [&] { return qMax(1, bytes.size()); });
    // Piece sizes from 1 to 64, from a small generator seeded by the first two bytes.
    quint32 state = quint32(data[0]) << 8 | data[1];
    const Outcome pieces = read(bytes, [&] {
        state = state * 1103515245u + 12345u;
        return int((state >> 16) % 64) + 1;
    });
    check(sameFrames(whole.frames, pieces.frames));
    check(whole.last == pieces.last);
    if (whole.last == QRPC::FrameReader::BadLength)
        check(whole.badLength == pieces.badLength);
    else
        check(whole.pending == pieces.pending);
    return 0;
}
