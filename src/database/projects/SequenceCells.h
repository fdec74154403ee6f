#pragma once

#include "database/core/DatabaseUtil.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// How the sequence tables store and read back their cells.
namespace SQL::SequenceCells {

inline QString timecodeText(const Media::Timecode &timecode)
{
    return timecode.toString(Media::Timecode::FormatWithRate);
}

// The stored form names its own rate; the missing forms and empty text read as a null timecode.
inline Media::Timecode timecodeFrom(const QVariant &value)
{
    const QString text = Database::Util::toString(value);
    if (value.isNull() || text.isEmpty() || text == QLatin1String(Media::Timecode::missingText)
        || text == QLatin1String(Media::Timecode::missingTextWithRate))
        return {};
    // "hh:mm:ss:ff:rate", the rate's text the same row after row: read once, the fields as a
    // colon timecode at it (what the rate form reads).
    if (text.count(QLatin1Char(':')) == 4) {
        const int rateAt = text.lastIndexOf(QLatin1Char(':'));
        thread_local QString lastRateText;
        thread_local Media::FrameRate lastRate;
        if (QStringRef(&text, rateAt + 1, text.size() - rateAt - 1) != lastRateText) {
            lastRateText = text.mid(rateAt + 1);
            lastRate = Media::FrameRate::fromRationalString(lastRateText);
        }
        return Media::Timecode::fromString(text.left(rateAt), lastRate);
    }
    return Media::Timecode::fromString(text, Media::Timecode::FormatWithRate, Media::FrameRate());
}

inline QDateTime dateFrom(const QVariant &value)
{
    if (value.isNull())
        return {};
    return Database::Util::fromDatabaseDate(value.toDateTime());
}

inline int intFrom(const QVariant &value, int fallback)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return value.isNull() || !ok ? fallback : number;
}

} // namespace SQL::SequenceCells
