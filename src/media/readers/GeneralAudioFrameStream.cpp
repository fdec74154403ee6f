/*
 * Hands out a clip's audio in frame-sized blocks by passing a user-set rate to the reader, which
 * holds the position and counts the samples. Reading and seeking go through hasFrameRate first, so
 * without a rate they log a warning and leave the reader alone.
 */
#include "media/readers/GeneralAudioFrameStream.h"
#include "LibraryLogging.h"

#include "media/readers/GeneralReader.h"

#include <QDebug>

namespace Media {

GeneralAudioFrameStream::GeneralAudioFrameStream(GeneralReader *reader)
    : GeneralFrameStream(reader)
    , m_reader(reader)
{
}

bool GeneralAudioFrameStream::hasFrameRate(const char *operation) const
{
    if (m_frameRate.isValid())
        return true;
    qCWarning(lcLibrary).noquote()
        << QStringLiteral("GeneralAudioFrameStream::%1 - no frame rate has been set").arg(QLatin1String(operation));
    return false;
}

InterleavedAudio GeneralAudioFrameStream::getAudio()
{
    if (!hasFrameRate("getAudio"))
        return InterleavedAudio();
    // The reader moves its position on by one block here, so calls in a row give consecutive
    // blocks.
    return m_reader->getAudio(m_frameRate);
}

bool GeneralAudioFrameStream::seek(int frame)
{
    // The number is a frame at the set rate; the audio stream counts sample sets.
    if (!hasFrameRate("seek"))
        return false;
    return m_reader->seekAudioFrame(frame, m_frameRate);
}

} // namespace Media
