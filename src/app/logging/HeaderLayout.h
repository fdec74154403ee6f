#pragma once

#include <QByteArray>
#include <QVector>
#include <Qt>

class QHeaderView;

namespace Logging {

// The sections a stored header state (QHeaderView::saveState bytes) describes, read by Qt's own
// reader into a header of the state's own section count, and only once the bytes are found
// sound. A template with another number of custom columns has a table of another count: the
// sections both have are taken from it, the others when they come.
class HeaderLayout
{
public:
    // Empty (count 0) when the bytes are not a sound state of a horizontal header.
    static HeaderLayout read(const QByteArray &state);
    // The sections the state describes, or -1 when its counts cannot be read.
    static int sectionsOf(const QByteArray &state);
    // Whether the state describes exactly that many sections, consistently. Qt's reader trusts its
    // counts and indices: it sizes its lists by them and leaves a header it cannot use.
    static bool isSound(const QByteArray &state, int sections);

    int count() const { return int(m_sizes.size()); }
    bool isEmpty() const { return m_sizes.isEmpty(); }

    // Sections first to last - 1 (those both have) as this layout has them: their sizes, which
    // are hidden, and their places. From the first section on, they take the places the header
    // has for them in this layout's order; later ones (the columns a template adds) go after the
    // section this layout has before them. With sort, the sort indicator too when the header has
    // its section.
    void applyTo(QHeaderView *header, int first, int last, bool sort) const;
    // The state of this layout with the sections of the other, smaller one as it has them (size,
    // hidden, order among themselves, sort indicator); the sections beyond keep this one's.
    QByteArray mergedWith(const HeaderLayout &other) const;

private:
    QByteArray m_state;
    // By logical index; a hidden section's size is the one it had before it was hidden.
    QVector<int> m_sizes;
    QVector<bool> m_hidden;
    // Logical indexes in visual order.
    QVector<int> m_order;
    int m_sortSection = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace Logging
