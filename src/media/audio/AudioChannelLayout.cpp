/*
 * Splits a number of channels into tracks and marks the channels of one track in a bit mask. The
 * layout from the first step is the input of the second, where tracks occupy consecutive bits in
 * layout order.
 */
#include "media/audio/AudioChannelLayout.h"
#include "LibraryLogging.h"

#include <QBitArray>
#include <QDebug>

#include <limits>

namespace Media {

QVector<int> audioChannelLayout(int totalChannels, int channelsPerTrack)
{
    QVector<int> layout;
    if (totalChannels <= 0)
        return layout;
    if (channelsPerTrack < 0) {
        layout.append(totalChannels);
        return layout;
    }
    // 0 per track would never finish: no tracks.
    if (channelsPerTrack == 0)
        return layout;
    // Eight channels at three per track give 3, 3, 2.
    for (int remaining = totalChannels; remaining > 0; remaining -= qMin(remaining, channelsPerTrack))
        layout.append(qMin(remaining, channelsPerTrack));
    return layout;
}

QBitArray trackMask(const QVector<int> &layout, int trackIndex)
{
    if (trackIndex >= layout.size()) {
        qCWarning(lcLibrary) << "invalid track index" << trackIndex;
        return QBitArray();
    }
    // Summed in 64 bits so that large counts cannot overflow before the range check below.
    qint64 total = 0;
    qint64 start = 0;
    for (int i = 0; i < layout.size(); ++i) {
        const int count = qMax(layout.at(i), 0);
        if (i < trackIndex)
            start += count;
        total += count;
    }
    if (total > std::numeric_limits<int>::max())
        total = 0;
    QBitArray mask(static_cast<int>(total));
    // A negative index yields a full-length mask with no bit set, unlike an index past the end,
    // which yields an empty one.
    if (trackIndex < 0)
        return mask;
    const qint64 end = qMin(total, start + qMax(layout.at(trackIndex), 0));
    // For layout 2, 2, 4 and track 1, start is 2 and end is 4, so bits 2 and 3 of 8 are set.
    for (qint64 bit = start; bit < end; ++bit)
        mask.setBit(int(bit));
    return mask;
}

QDebug operator<<(QDebug debug, const QVector<int> &layout)
{
    QDebugStateSaver saver(debug);
    if (layout.isEmpty()) {
        debug << "not set/empty";
        return debug;
    }
    for (int i = 0; i < layout.size(); ++i)
        debug << i << layout.at(i) << "\n";
    return debug;
}

} // namespace Media
