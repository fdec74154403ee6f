#include "HeaderLayout.h"

#include <QDataStream>
#include <QHeaderView>
#include <QStandardItemModel>

#include <algorithm>

namespace Logging {

namespace {

// More columns than any template gives.
constexpr int MaximumSections = 4096;
// Wider than any screen: sizes beyond it, shown together, would overflow the header's length, and
// Qt would refuse the state it then saves.
constexpr qint32 MaximumSectionSize = 65536;

// The bits of a section's alignment.
constexpr qint32 AlignmentBits = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;

bool isSize(qint32 size)
{
    return size >= 0 && size <= MaximumSectionSize;
}

// The places the header's sections take: each moved to its position in the order.
void putInOrder(QHeaderView *header, const QVector<int> &order)
{
    for (int visual = 0; visual < order.size(); ++visual)
        header->moveSection(header->visualIndex(order.at(visual)), visual);
}

// A header over a model of that many columns and no rows, which only reads and writes states.
struct ScratchHeader
{
    explicit ScratchHeader(int sections)
        : model(0, sections)
        , header(Qt::Horizontal)
    {
        header.setModel(&model);
    }

    QStandardItemModel model;
    QHeaderView header;
};

// What a state begins with, as QHeaderView writes it.
struct StateHead
{
    qint32 marker = 0;
    qint32 version = 0;
    qint32 orientation = 0;
    qint32 order = 0;
    qint32 sortSection = 0;
    bool sortIndicatorShown = false;

    // False when the stream ends first or the state is of no header of this Qt.
    bool read(QDataStream &in)
    {
        in >> marker >> version >> orientation >> order >> sortSection >> sortIndicatorShown;
        return in.status() == QDataStream::Ok && marker == 0xff && version == 0;
    }
};

} // namespace

int HeaderLayout::sectionsOf(const QByteArray &state)
{
    QDataStream in(state);
    StateHead head;
    if (!head.read(in))
        return -1;
    const auto ok = [&in] { return in.status() == QDataStream::Ok; };
    // Visual and logical indices, hidden bits and the sizes of hidden sections, each skipped by
    // its count.
    const auto skip = [&in, &ok](int itemBytes) {
        quint32 count = 0;
        in >> count;
        if (!ok() || count > quint32(MaximumSections))
            return false;
        const int bytes = itemBytes > 0 ? int(count) * itemBytes : int((count + 7) / 8);
        return in.skipRawData(bytes) == bytes;
    };
    if (!skip(4) || !skip(4) || !skip(0) || !skip(8))
        return -1;
    qint32 length = 0;
    qint32 sections = 0;
    in >> length >> sections;
    if (!ok() || sections < 1 || sections > MaximumSections)
        return -1;
    return sections;
}

bool HeaderLayout::isSound(const QByteArray &state, int columns)
{
    QDataStream in(state);
    StateHead head;
    if (!head.read(in) || head.orientation != Qt::Horizontal
        || (head.order != Qt::AscendingOrder && head.order != Qt::DescendingOrder) || columns > MaximumSections
        || head.sortSection < -1 || head.sortSection >= columns)
        return false;
    const auto ok = [&in] { return in.status() == QDataStream::Ok; };
    const auto isMode
        = [](qint32 mode) { return mode >= QHeaderView::Interactive && mode <= QHeaderView::ResizeToContents; };
    // Visual and logical indices: none, or an order of all the sections.
    for (int list = 0; list < 2; ++list) {
        quint32 count = 0;
        in >> count;
        if (!ok() || (count != 0 && count != quint32(columns)))
            return false;
        QVector<bool> seen(columns, false);
        for (quint32 i = 0; i < count; ++i) {
            qint32 index = -1;
            in >> index;
            if (!ok() || index < 0 || index >= columns || seen.at(index))
                return false;
            seen[index] = true;
        }
    }
    // Hidden sections: none, or one bit per section; then the sizes hidden sections had.
    quint32 bits = 0;
    in >> bits;
    const int bytes = int((bits + 7) / 8);
    if (!ok() || (bits != 0 && bits != quint32(columns)) || in.skipRawData(bytes) != bytes)
        return false;
    quint32 hidden = 0;
    in >> hidden;
    if (!ok() || hidden > quint32(columns))
        return false;
    for (quint32 i = 0; i < hidden; ++i) {
        qint32 section = -1;
        qint32 size = 0;
        in >> section >> size;
        if (!ok() || section < 0 || section >= columns || !isSize(size))
            return false;
    }
    qint32 length = 0;
    qint32 sections = 0;
    in >> length >> sections;
    if (!ok() || sections != columns)
        return false;
    // Five switches and six numbers: the stretched and fitted sections' counts, the default and
    // least section sizes (which Qt gives the sections it shows or resizes), the alignment and
    // the resize mode of all sections.
    bool flag = false;
    for (int i = 0; i < 5; ++i)
        in >> flag;
    qint32 stretched = 0;
    qint32 fitted = 0;
    qint32 defaultSize = 0;
    qint32 leastSize = 0;
    qint32 alignment = 0;
    in >> stretched >> fitted >> defaultSize >> leastSize >> alignment;
    qint32 globalMode = 0;
    in >> globalMode;
    quint32 items = 0;
    in >> items;
    const auto isCount = [columns](qint32 count) { return count >= 0 && count <= columns; };
    // A least size of -1 is the style's own.
    if (!ok() || !isCount(stretched) || !isCount(fitted) || !isSize(defaultSize)
        || (leastSize != -1 && !isSize(leastSize)) || (alignment & ~AlignmentBits) != 0 || !isMode(globalMode)
        || items > quint32(columns))
        return false;
    // Each item stands for a run of sections (size, run, mode); together they are the sections.
    qint64 total = 0;
    for (quint32 i = 0; i < items; ++i) {
        qint32 size = 0;
        qint32 run = 0;
        qint32 mode = 0;
        in >> size >> run >> mode;
        if (!ok() || run < 0 || !isMode(mode) || !isSize(size))
            return false;
        total += run;
        if (total > columns)
            return false;
    }
    if (total != columns)
        return false;
    // What later releases of Qt added, each read only when the state holds it: the rows a
    // fitted section is measured over (-1 all of them), whether the default size is the
    // program's own, and the size the last section takes back when it stops stretching, which
    // Qt gives it as it is.
    qint32 precision = 0;
    in >> precision;
    if (!ok())
        return true;
    if (precision < -1)
        return false;
    in >> flag;
    if (!ok())
        return true;
    qint32 lastSize = 0;
    in >> lastSize;
    if (!ok())
        return true;
    // -1 when the state it was restored from did not hold one.
    return lastSize == -1 || isSize(lastSize);
}

HeaderLayout HeaderLayout::read(const QByteArray &state)
{
    HeaderLayout layout;
    const int sections = sectionsOf(state);
    if (sections < 1 || !isSound(state, sections))
        return layout;
    ScratchHeader scratch(sections);
    QHeaderView &header = scratch.header;
    if (!header.restoreState(state) || header.count() != sections)
        return layout;
    layout.m_state = state;
    layout.m_sizes.resize(sections);
    layout.m_hidden.resize(sections);
    layout.m_order.resize(sections);
    for (int visual = 0; visual < sections; ++visual)
        layout.m_order[visual] = header.logicalIndex(visual);
    for (int section = 0; section < sections; ++section) {
        layout.m_hidden[section] = header.isSectionHidden(section);
        // Shown, a hidden section has the size it had before.
        header.showSection(section);
        layout.m_sizes[section] = header.sectionSize(section);
    }
    layout.m_sortSection = header.sortIndicatorSection();
    layout.m_sortOrder = header.sortIndicatorOrder();
    return layout;
}

void HeaderLayout::applyTo(QHeaderView *header, int first, int last, bool sort) const
{
    last = std::min({last, count(), header->count()});
    if (first < 0 || first >= last)
        return;
    for (int section = first; section < last; ++section) {
        // A hidden section keeps the size it is given for when it is shown.
        if (!m_hidden.at(section))
            header->showSection(section);
        header->resizeSection(section, m_sizes.at(section));
        if (m_hidden.at(section))
            header->hideSection(section);
    }
    const int sections = header->count();
    QVector<int> order(sections);
    for (int visual = 0; visual < sections; ++visual)
        order[visual] = header->logicalIndex(visual);
    const auto taken = [first, last](int section) { return section >= first && section < last; };
    if (first == 0) {
        // The places the taken sections have among the others are theirs again, in this order.
        QVector<int> ordered;
        for (int section : m_order) {
            if (taken(section))
                ordered << section;
        }
        int next = 0;
        for (int &section : order) {
            if (taken(section))
                section = ordered.at(next++);
        }
    } else {
        // Sections that come later (a template's columns) go after the one this order has before
        // them, and to the front when none.
        order.erase(std::remove_if(order.begin(), order.end(), taken), order.end());
        int after = -1;
        for (int section : m_order) {
            if (taken(section)) {
                order.insert(++after, section);
            } else if (const int at = order.indexOf(section); at >= 0) {
                after = at;
            }
        }
    }
    putInOrder(header, order);
    if (sort && m_sortSection >= 0 && m_sortSection < sections)
        header->setSortIndicator(m_sortSection, m_sortOrder);
}

QByteArray HeaderLayout::mergedWith(const HeaderLayout &other) const
{
    if (other.count() >= count())
        return other.m_state;
    ScratchHeader scratch(count());
    if (!scratch.header.restoreState(m_state))
        return other.m_state;
    other.applyTo(&scratch.header, 0, other.count(), true);
    return scratch.header.saveState();
}

} // namespace Logging
