/*
 * Holds one level per channel in a list, with reads and writes outside that list answered by 0.0
 * or ignored.
 */
#include "media/audio/AudioLevels.h"

#include <QDebug>

namespace Media {

namespace {

// Registration lets queued signals carry levels between threads.
const int registered = qRegisterMetaType<Media::AudioLevels>("Media::AudioLevels");

} // namespace

// A count of zero or less gives an empty list.
AudioLevels::AudioLevels(int channelCount, double level)
{
    for (int i = 0; i < channelCount; ++i)
        m_levels.append(level);
}

double AudioLevels::channel(int index) const
{
    if (index < 0 || index >= m_levels.size())
        return 0.0;
    return m_levels.at(index);
}

void AudioLevels::setLevel(int index, double level)
{
    // An index outside the list changes nothing and never grows it.
    if (index < 0 || index >= m_levels.size())
        return;
    m_levels[index] = level;
}

void AudioLevels::zeroAllChannels()
{
    for (double &level : m_levels)
        level = 0.0;
}

QDebug operator<<(QDebug debug, const AudioLevels &levels)
{
    // Restores the caller's spacing, which nospace() changes below.
    QDebugStateSaver saver(debug);
    debug.nospace() << "AudioLevels: (";
    const QList<double> values = levels.levels();
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            debug << ", ";
        debug << values.at(i);
    }
    debug << ')';
    return debug;
}

} // namespace Media
