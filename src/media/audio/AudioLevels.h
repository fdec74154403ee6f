#pragma once

#include <QList>
#include <QMetaType>

class QDebug;

namespace Media {

// One level per channel, in channel order: peak amplitudes from 0.0 to 1.0 as measured,
// or gains from -1.0 to 1.0 as applied.
class AudioLevels
{
public:
    AudioLevels() = default;
    AudioLevels(int channelCount, double level);

    // 0.0 for a channel outside the list.
    double channel(int index) const;
    bool enabled(int index) const { return index < m_levels.size(); }
    // The index must lie within the channels.
    void setLevel(int index, double level);
    int channelCount() const { return m_levels.size(); }
    void zeroAllChannels();
    QList<double> levels() const { return m_levels; }

private:
    QList<double> m_levels;
};

QDebug operator<<(QDebug debug, const AudioLevels &levels);

} // namespace Media

Q_DECLARE_METATYPE(Media::AudioLevels)
