#pragma once

#include "media/core/Timecode.h"
#include "util/core/Maybe.h"

#include <QByteArray>
#include <QDomDocument>
#include <QString>

namespace Media {

// The start timecode of an XDCAM EX clip from its NonRealTimeMeta document (the XML a MOV file
// keeps in its "meta" atom): the first entry of the LTC change table, which must be at frame 0.
// Its value holds four two-digit pairs, frames first and hours last, each with flag bits on top
// of the time. Whatever cannot be read leaves the null timecode.
class MovXdcamExXml
{
public:
    explicit MovXdcamExXml(const QByteArray &xml);

    bool isValid() const { return m_valid; }
    Timecode startTimecode() const { return m_startTimecode; }

    Timecode parseStartTime() const;
    // From the table's "tcFps" and "halfStep" texts: 24, 25, 30, 50 or 60.
    Maybe<int> parseFps(const QString &tcFps, const QString &halfStep) const;
    Timecode parseTimeFromVal(int fps, const QString &value) const;
    bool parseToNumbers(const QString &value, int &hours, int &minutes, int &seconds, int &frames) const;
    void normalizeFor24Fps(int &hours, int &minutes, int &seconds, int &frames) const;

private:
    QDomDocument m_document;
    bool m_valid = false;
    Timecode m_startTimecode;
};

} // namespace Media
