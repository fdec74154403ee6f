#pragma once

#include "util/binary/Reader.h"

#include <QDateTime>

#include <memory>

namespace Mov {

// The movie header ("mvhd"): creation and modification times, the movie's time scale and its
// duration in that scale.
class MovieHeader
{
public:
    MovieHeader() = default;
    MovieHeader(const QDateTime &creationTime, const QDateTime &modificationTime, int timescale, qint64 duration);
    virtual ~MovieHeader();

    // Version 1 has 64-bit times and duration, any other version the 32-bit ones; null when the
    // header ends before its duration.
    static std::unique_ptr<MovieHeader> readFromMvhd(Binary::Reader reader);
    // Seconds since 1904-01-01 00:00:00 UTC; 0 (no time) and times after the year 9999 give an
    // invalid time.
    static QDateTime toDateTime(quint64 seconds);

    QDateTime creationTime() const { return m_creationTime; }
    QDateTime modificationTime() const { return m_modificationTime; }
    int timescale() const { return m_timescale; }
    qint64 duration() const { return m_duration; }

private:
    QDateTime m_creationTime;
    QDateTime m_modificationTime;
    int m_timescale = 0;
    qint64 m_duration = 0;
};

} // namespace Mov
