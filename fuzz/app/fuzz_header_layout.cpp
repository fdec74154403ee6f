// Reads stored log table header states (QHeaderView::saveState bytes, which the settings file,
// the settings database and older releases hold) through HeaderLayout, puts them on a header
// of another column count, and merges two of them: a layout is taken only when its bytes are
// sound in every field Qt reads (a header that takes them as they are saves a state that reads
// back as the same sections), and a header keeps one section per column whatever it is given.
//
// Input: a byte choosing the header's column count, two bytes (big-endian) giving the length of
// the first state, the first state, then the second.
#include "FuzzSupport.h"
#include "app/logging/HeaderLayout.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdint>

namespace {

// The sections of a header of that many columns: each logical index once in the visual order.
bool wellFormed(const QHeaderView &header, int columns)
{
    if (header.count() != columns)
        return false;
    QVector<bool> seen(columns, false);
    for (int visual = 0; visual < columns; ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical < 0 || logical >= columns || seen.at(logical))
            return false;
        seen[logical] = true;
    }
    return true;
}

// A layout read from the bytes; what it says agrees with the checks it was read after.
Logging::HeaderLayout readChecked(const QByteArray &state)
{
    const Logging::HeaderLayout layout = Logging::HeaderLayout::read(state);
    if (!layout.isEmpty()) {
        check(layout.count() == Logging::HeaderLayout::sectionsOf(state));
        check(Logging::HeaderLayout::isSound(state, layout.count()));
        // Taken as it is, as the panel takes a state of its table's own count.
        QStandardItemModel own(0, layout.count());
        QHeaderView taken(Qt::Horizontal);
        taken.setModel(&own);
        check(taken.restoreState(state));
        // Its sections as a header shows them: a stretched last section takes its size then.
        check(taken.length() >= 0);
        check(Logging::HeaderLayout::read(taken.saveState()).count() == layout.count());
    }
    return layout;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's caches live as long as the process.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const int columns = 1 + data[0] % 24;
    const size_t firstLength = std::min(size - 3, size_t(data[1]) << 8 | data[2]);
    const QByteArray first = fuzzBytes(data, 3 + firstLength, 3);
    const QByteArray second = fuzzBytes(data, size, 3 + firstLength);

    const Logging::HeaderLayout one = readChecked(first);
    const Logging::HeaderLayout other = readChecked(second);

    QStandardItemModel model(0, columns);
    QHeaderView header(Qt::Horizontal);
    header.setModel(&model);
    // The columns both have, then the ones a template adds after them.
    const int shared = std::min(columns, one.count());
    one.applyTo(&header, 0, shared, true);
    check(wellFormed(header, columns));
    other.applyTo(&header, std::min(shared, other.count()), columns, true);
    check(wellFormed(header, columns));

    if (!one.isEmpty() && !other.isEmpty()) {
        const Logging::HeaderLayout &larger = one.count() >= other.count() ? one : other;
        const Logging::HeaderLayout &smaller = one.count() >= other.count() ? other : one;
        check(readChecked(larger.mergedWith(smaller)).count() == larger.count());
    }
    return 0;
}
