#pragma once

#include "records/base/SystemData.h"

#include <QString>

namespace Qorm {

enum PlaceholderDataField { PlaceholderDataClipName = 0, PlaceholderDataStart = 1, PlaceholderDataEnd = 2 };

// A clip that the service is to list before any media exists for it: its name and the
// timecodes it is to span. The service answers the new clip's id.
class PlaceholderData : public SystemData
{
public:
    PlaceholderData() = default;
    PlaceholderData(const QString &clipName, const Media::Timecode &start, const Media::Timecode &end);

    QString clipName() const { return m_clipName; }
    void setClipName(const QString &name) { setField(m_clipName, name, PlaceholderDataClipName); }
    Media::Timecode start() const { return m_start; }
    void setStart(const Media::Timecode &start) { setField(m_start, start, PlaceholderDataStart); }
    Media::Timecode end() const { return m_end; }
    void setEnd(const Media::Timecode &end) { setField(m_end, end, PlaceholderDataEnd); }

    // "clipname", "timecode_start" and "timecode_end" (timecodes with their rate, null ones as null).
    QVariant toJSON(int flags) const override;
    // Reads the keys present and marks them. Always true.
    bool fromJSON(const QVariant &value) override;

private:
    QString m_clipName;
    Media::Timecode m_start;
    Media::Timecode m_end;
};

} // namespace Qorm
