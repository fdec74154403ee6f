#pragma once

// The value forms the job records share in JSON: UUIDs without braces, timecodes in the
// rational-rate text. Private to the job records.

#include "media/core/Timecode.h"
#include "util/uuid/Uuid.h"

#include <QUuid>
#include <QVariant>

namespace Ingest::JobJson {

inline QString timecodeText(const Media::Timecode &timecode)
{
    return timecode.toString(Media::Timecode::FormatWithRate);
}

// The rate comes from the text; text that does not parse gives the null timecode.
inline Media::Timecode timecodeFrom(const QVariant &value)
{
    return Media::Timecode::fromString(value.toString(), Media::Timecode::FormatWithRate, Media::FrameRate());
}

// Braces optional; unreadable text gives the null UUID.
inline QUuid uuidFrom(const QVariant &value)
{
    return QUuid(value.toString());
}

// A list value as a list; a single value (not a list) as a list of one.
inline QVariantList listOrSingle(const QVariant &value)
{
    if (value.type() == QVariant::List || value.type() == QVariant::StringList)
        return value.toList();
    return QVariantList {value};
}

} // namespace Ingest::JobJson
