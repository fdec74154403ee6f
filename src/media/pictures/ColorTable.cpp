/*
 * Fills palette entries with a colour and its precomputed YCbCr, and compares and prints whole
 * tables.
 */
#include "media/pictures/ColorTable.h"

#include "media/pictures/ColorMatrix.h"

#include <QDebug>

namespace Media {

// The extra byte is stored but does not affect the YCbCr. Pure red (255, 0, 0) gives y 81, cb 90,
// cr 240.
ColorTable::Entry ColorTable::Entry::fromRgb(quint8 red, quint8 green, quint8 blue, quint8 extra)
{
    const StudioYCbCr yuv = studioYCbCrFromRgb(red, green, blue);
    Entry entry;
    entry.red = red;
    entry.green = green;
    entry.blue = blue;
    entry.extra = extra;
    entry.y = yuv.y;
    entry.cb = yuv.cb;
    entry.cr = yuv.cr;
    return entry;
}

// The YCbCr counts too, as the fields are public and can be set apart from the colour.
bool ColorTable::Entry::operator==(const Entry &other) const
{
    return red == other.red && green == other.green && blue == other.blue && extra == other.extra && y == other.y
        && cb == other.cb && cr == other.cr;
}

ColorTable::ColorTable(int depth, int seed, int flags, const QVector<Entry> &entries)
    : m_depth(depth)
    , m_seed(seed)
    , m_flags(flags)
    , m_entries(entries)
{
}

// Tables with equal entries still differ when their depth, seed or flags do.
bool ColorTable::operator==(const ColorTable &other) const
{
    return m_depth == other.m_depth && m_seed == other.m_seed && m_flags == other.m_flags
        && m_entries == other.m_entries;
}

QDebug operator<<(QDebug debug, const ColorTable &table)
{
    // Restores the caller's spacing after nospace().
    QDebugStateSaver saver(debug);
    debug.nospace() << "ColorTable(depth " << table.depth() << ", seed " << table.seed() << ", flags " << table.flags()
                    << ", " << table.entryCount() << " entries)";
    return debug;
}

} // namespace Media
