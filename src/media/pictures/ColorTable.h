#pragma once

#include <QMetaType>
#include <QVector>

class QDebug;

namespace Media {

// The palette of a palette ("rgbpal8") picture: the depth it was made for, a seed, flags and
// the entries in index order. Each entry carries its colour and, worked out once when it is
// made, that colour's YCbCr, which is what the palette conversion reads.
class ColorTable
{
public:
    struct Entry
    {
        quint8 red = 0;
        quint8 green = 0;
        quint8 blue = 0;
        quint8 extra = 0; // the fourth byte of the stored entry
        quint8 y = 0;
        quint8 cb = 0;
        quint8 cr = 0;

        // The entry of a colour, with its YCbCr from the studio-range matrix.
        static Entry fromRgb(quint8 red, quint8 green, quint8 blue, quint8 extra = 0);

        bool operator==(const Entry &other) const;
        bool operator!=(const Entry &other) const { return !(*this == other); }
    };

    ColorTable() = default;
    ColorTable(int depth, int seed, int flags, const QVector<Entry> &entries);

    int depth() const { return m_depth; }
    int seed() const { return m_seed; }
    int flags() const { return m_flags; }
    const QVector<Entry> &entries() const { return m_entries; }
    int entryCount() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    // index must be below entryCount().
    const Entry &entry(int index) const { return m_entries.at(index); }
    void append(const Entry &entry) { m_entries.append(entry); }

    bool operator==(const ColorTable &other) const;
    bool operator!=(const ColorTable &other) const { return !(*this == other); }

private:
    int m_depth = 0;
    int m_seed = 0;
    int m_flags = 0;
    QVector<Entry> m_entries;
};

QDebug operator<<(QDebug debug, const ColorTable &table);

} // namespace Media

Q_DECLARE_METATYPE(Media::ColorTable)
