#include "media/mov/TableEntries.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Mov {
namespace TableEntries {

namespace {

// Entries are read at most this many bytes at a time.
const qint64 PieceSize = 256 * 1024;

} // namespace

Maybe<qint32> readCount(Binary::Reader &reader)
{
    // A shortfall here is not itself a failure: the count read that follows fails.
    reader.skipBytes(4);
    return reader.readInt32();
}

bool read(Binary::Reader &reader, qint64 count, int entrySize, const char *owner,
    const std::function<bool(const uchar *entry)> &take)
{
    if (count <= 0)
        return true;
    const qint64 room = reader.size() - reader.posInSection();
    if (count > room / entrySize) {
        qCWarning(lcLibrary).noquote() << owner << "entry count" << count << "does not fit in the atom's" << room
                                       << "bytes";
        return false;
    }
    const qint64 perPiece = qMax<qint64>(1, PieceSize / entrySize);
    for (qint64 done = 0; done < count;) {
        const qint64 n = qMin(perPiece, count - done);
        const QByteArray piece = reader.readBytes(n * entrySize);
        if (piece.size() != n * entrySize)
            return false;
        const uchar *bytes = reinterpret_cast<const uchar *>(piece.constData());
        for (qint64 i = 0; i < n; ++i) {
            if (!take(bytes + i * entrySize))
                return false;
        }
        done += n;
    }
    return true;
}

} // namespace TableEntries
} // namespace Mov
