/*
 * Builds palettes in one of two ways: by decoding a table held in a sample description, or by
 * generating a built-in one for a depth. Built-in tables are made as rows of 16-bit components and
 * then narrowed to bytes, while stored tables skip the rows and take the low byte of each field
 * directly. Both end as entries of the same 8-bit form.
 */
#include "media/mov/ColorTable.h"

#include "LibraryLogging.h"

#include <QDebug>
#include <QtEndian>

#include <vector>

namespace Mov {

namespace {

// A row of a default table: red, green, blue and the fourth value, 16 bits each.
struct Row
{
    quint16 red;
    quint16 green;
    quint16 blue;
    quint16 fourth;
};

// The largest stored size (entries less one) that is read; larger ones give no entries.
const int MaxStoredSize = 32766;
const int StoredEntrySize = 8;

// An 8-bit level as a 16-bit component whose low byte repeats its high byte.
quint16 wide(quint8 level)
{
    // 0xcc becomes 0xcccc, so entryOf, which keeps only the low byte, gets 0xcc back.
    return quint16(level << 8 | level);
}

Row colour(quint32 rgb)
{
    return {wide(quint8(rgb >> 16)), wide(quint8(rgb >> 8)), wide(quint8(rgb)), 0};
}

// Grey rows carry 0xffff as their fourth value where colour rows carry 0, so their entries end
// with 255. The level must repeat its byte, as 0xaaaa does, because entryOf drops the high one.
Row grey(quint16 level)
{
    return {level, level, level, 0xffff};
}

// The default colour tables of the QuickTime file format.
std::vector<Row> qt_default_palette_2()
{
    return {colour(0xffffff), colour(0x000000)};
}

std::vector<Row> qt_default_palette_4()
{
    return {colour(0x93655e), colour(0xffffff), colour(0xdfd0ab), colour(0x000000)};
}

std::vector<Row> qt_default_palette_16()
{
    std::vector<Row> rows;
    for (quint32 rgb : {0xfffbffu, 0xefd9bbu, 0xe8c9b1u, 0x93655eu, 0xfcdee8u, 0x9d8891u, 0xffffffu, 0xffffffu,
             0xffffffu, 0x474837u, 0x7a5e55u, 0xdfd0abu, 0xfffbf9u, 0xe8cac5u, 0x8a7c77u, 0x000000u})
        rows.push_back(colour(rgb));
    return rows;
}

// The order fixes which colour an index gets: 215 cube colours with blue changing fastest, then
// ten steps each of red, green, blue and grey, then black, 256 in all. Index 1 is 0xffffcc and
// index 215 is 0xee0000.
std::vector<Row> qt_default_palette_256()
{
    static const quint8 cube[] = {0xff, 0xcc, 0x99, 0x66, 0x33, 0x00};
    // These are levels the cube lacks, so no ramp colour repeats a cube colour.
    static const quint8 ramp[] = {0xee, 0xdd, 0xbb, 0xaa, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    std::vector<Row> rows;
    for (quint8 red : cube) {
        for (quint8 green : cube) {
            for (quint8 blue : cube)
                rows.push_back(colour(quint32(red) << 16 | quint32(green) << 8 | blue));
        }
    }
    rows.pop_back(); // black comes last, after the ramps
    for (int shift : {16, 8, 0}) {
        for (quint8 level : ramp)
            rows.push_back(colour(quint32(level) << shift));
    }
    for (quint8 level : ramp)
        rows.push_back(colour(quint32(level) << 16 | quint32(level) << 8 | level));
    rows.push_back(colour(0x000000));
    return rows;
}

std::vector<Row> qt_default_palette_4_gray()
{
    return {grey(0xffff), grey(0xaaaa), grey(0x5555), grey(0)};
}

std::vector<Row> qt_default_palette_16_gray()
{
    std::vector<Row> rows;
    for (int i = 0; i < 16; ++i)
        rows.push_back(grey(quint16(0xffff - i * 0x1111)));
    return rows;
}

std::vector<Row> qt_default_palette_256_gray()
{
    std::vector<Row> rows;
    for (int i = 0; i < 256; ++i)
        rows.push_back(grey(quint16(0xffff - i * 0x0101)));
    return rows;
}

Media::ColorTable::Entry entryOf(const Row &row)
{
    return Media::ColorTable::Entry::fromRgb(quint8(row.red), quint8(row.green), quint8(row.blue), quint8(row.fourth));
}

} // namespace

Media::ColorTable ColorTable::readFromStsd(Binary::Reader &reader)
{
    const qint32 seed = reader.readInt32().valueOr(0);
    const qint16 flags = reader.readInt16().valueOr(0);
    const Maybe<quint16> size = reader.readUint16();
    QVector<Media::ColorTable::Entry> entries;
    if (size.valueOr(0) <= MaxStoredSize) {
        // The stored size is one less than the count: 255 means 256 entries. A size that cannot be
        // read counts as 0 and still yields one entry.
        const int count = size.valueOr(0) + 1;
        // What the data holds is read at once; the entries it lacks are black.
        const qint64 available = qMin<qint64>(qint64(count) * StoredEntrySize, reader.size() - reader.posInSection());
        // Dividing and multiplying rounds down to whole entries: with 20 bytes left for 4 entries,
        // 16 are read, entries 0 and 1 are filled, and 2 and 3 are black.
        const QByteArray bytes = reader.readBytes(available / StoredEntrySize * StoredEntrySize);
        if (bytes.size() < count * StoredEntrySize)
            qCWarning(lcLibrary) << "Mov::ColorTable: stored table cut short at" << bytes.size() / StoredEntrySize
                                 << "of" << count << "entries";
        entries.reserve(count);
        for (int i = 0; i < count; ++i) {
            // Each field is 16 bits, of which the low byte counts.
            const char *entry = bytes.constData() + i * StoredEntrySize;
            const bool present = (i + 1) * StoredEntrySize <= bytes.size();
            // Fields are big-endian, so the low byte is the second: red is field 1, bytes 2 and 3,
            // and byte 3 is taken. Testing present first keeps the read inside the bytes.
            const auto low = [&](int field) { return present ? quint8(entry[field * 2 + 1]) : quint8(0); };
            entries.append(Media::ColorTable::Entry::fromRgb(low(1), low(2), low(3), low(0)));
        }
    }
    return Media::ColorTable(0, seed, flags, entries);
}

Media::ColorTable ColorTable::defaultColorTable(int depth)
{
    std::vector<Row> rows;
    // Grey depths are 32 plus the bits of a pixel: 34 selects 4 greys, 36 selects 16 and 40
    // selects 256.
    switch (depth) {
    case 1:
        rows = qt_default_palette_2();
        break;
    case 2:
        rows = qt_default_palette_4();
        break;
    case 4:
        rows = qt_default_palette_16();
        break;
    case 8:
        rows = qt_default_palette_256();
        break;
    case 34:
        rows = qt_default_palette_4_gray();
        break;
    case 36:
        rows = qt_default_palette_16_gray();
        break;
    case 40:
        rows = qt_default_palette_256_gray();
        break;
    default:
        return Media::ColorTable();
    }
    qCDebug(lcLibrary) << "pallete for " << depth;
    QVector<Media::ColorTable::Entry> entries;
    entries.reserve(int(rows.size()));
    for (const Row &row : rows)
        entries.append(entryOf(row));
    return Media::ColorTable(depth, 0, 0, entries);
}

} // namespace Mov
