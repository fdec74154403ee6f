#pragma once

#include "util/binary/Reader.h"

#include <memory>

namespace Mov {

// A track's media header ("mdhd"): its time scale (media units per second) and duration.
class MediaHeader
{
public:
    MediaHeader(int timescale, qint64 duration)
        : m_timescale(timescale)
        , m_duration(duration)
    {
    }
    virtual ~MediaHeader();

    // Version 0 or 1 (64-bit times) by its version byte; null when unreadable or of another
    // version.
    static std::unique_ptr<MediaHeader> readFromMdhd(Binary::Reader reader);

    int timescale() const { return m_timescale; }
    qint64 duration() const { return m_duration; }

private:
    int m_timescale = 0;
    qint64 m_duration = 0;
};

} // namespace Mov
