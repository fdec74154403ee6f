#pragma once

#include "util/binary/Reader.h"

#include <memory>
#include <vector>

namespace Mov {

// The absolute file offset of each chunk ("stco" with 32-bit offsets, "co64" with 64-bit ones).
class ChunkOffsetTable
{
public:
    virtual ~ChunkOffsetTable();

    // Null when the contents cannot be read or the count does not fit in the atom.
    static std::unique_ptr<ChunkOffsetTable> readFromStco(Binary::Reader reader);
    static std::unique_ptr<ChunkOffsetTable> readFromCo64(Binary::Reader reader);

    void add(qint64 offset) { m_offsets.push_back(offset); }
    int count() const { return int(m_offsets.size()); }
    // 0 with a warning outside the chunks.
    qint64 get(int chunk) const;

private:
    std::vector<qint64> m_offsets;
};

} // namespace Mov
