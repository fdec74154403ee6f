#pragma once

#include <QVector>

class QBitArray;
class QDebug;

namespace Media {

// The channel count of each track when total channels are split into tracks of
// channelsPerTrack (the last one may be smaller); a negative channelsPerTrack gives one track.
QVector<int> audioChannelLayout(int totalChannels, int channelsPerTrack);

// A bit array over all channels of the layout with the channels of the track set.
QBitArray trackMask(const QVector<int> &layout, int trackIndex);

// A channel layout, one line per track. Found by ordinary lookup inside namespace Media only,
// so elsewhere a QVector<int> keeps Qt's own form.
QDebug operator<<(QDebug debug, const QVector<int> &layout);

} // namespace Media
