#pragma once

#include "util/mem/ConstSection.h"

#include <QList>

namespace Media {

class AudioStream;
class Container;

// Finds the pairs of neighbouring mono 24-bit PCM streams of a container that carry a Dolby E
// bit stream (SMPTE 337M framing over an AES3 pair) in place of playable sound. Only the
// streams' current packets are read, never consumed.
class DolbyStreams
{
public:
    // The container is not owned and must outlive the object.
    explicit DolbyStreams(Container *container);
    virtual ~DolbyStreams();

    bool initialize();
    bool isDolby(AudioStream *stream) const;
    bool pairIsDolby(AudioStream *first, AudioStream *second);
    bool le24PairIsDolby(const Mem::ConstSection &first, const Mem::ConstSection &second);
    int littleEndian24(const unsigned char *bytes) const;

    bool isInitialized() const { return m_initialized; }

private:
    DolbyStreams(const DolbyStreams &) = delete;
    DolbyStreams &operator=(const DolbyStreams &) = delete;

    bool m_initialized = false;
    Container *m_container = nullptr;
    QList<AudioStream *> m_dolbyStreams;
};

} // namespace Media
