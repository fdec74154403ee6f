/*
 * Loads chunk offsets from either atom layout through one shared reader, which widens both to 64
 * bits, so lookups need not know which atom the table came from. Offsets stay in atom order, and a
 * chunk's number is its zero-based position.
 */
#include "media/mov/ChunkOffsetTable.h"

#include "media/mov/TableEntries.h"

#include "LibraryLogging.h"

#include <QDebug>

namespace Mov {

namespace {

std::unique_ptr<ChunkOffsetTable> readOffsets(Binary::Reader reader, int width)
{
    return TableEntries::readTable<ChunkOffsetTable>(
        reader, width, "Mov::ChunkOffsetTable:", [width](ChunkOffsetTable &table, const uchar *entry) {
            // 32-bit offsets are unsigned: above 2 GiB they stay positive.
            table.add(width == 4 ? qint64(TableEntries::uint32At(entry)) : TableEntries::int64At(entry));
            return true;
        });
}

} // namespace

ChunkOffsetTable::~ChunkOffsetTable() = default;

std::unique_ptr<ChunkOffsetTable> ChunkOffsetTable::readFromStco(Binary::Reader reader)
{
    return readOffsets(reader, 4);
}

std::unique_ptr<ChunkOffsetTable> ChunkOffsetTable::readFromCo64(Binary::Reader reader)
{
    return readOffsets(reader, 8);
}

// A result of 0 can also be a stored offset, so a caller that must tell the two apart compares the
// chunk with count() first.
qint64 ChunkOffsetTable::get(int chunk) const
{
    if (chunk < 0 || size_t(chunk) >= m_offsets.size()) {
        qCWarning(lcLibrary) << "Mov::ChunkOffsetTable: out of range" << chunk << m_offsets.size();
        return 0;
    }
    return m_offsets[size_t(chunk)];
}

} // namespace Mov
