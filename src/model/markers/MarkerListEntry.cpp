#include "MarkerListEntry.h"

#include "MarkerIds.h"

#include "records/logentries/Marker.h"

#include <QDebug>

namespace Markers {

namespace {
const int registered = qRegisterMetaType<MarkerListEntry>("Markers::MarkerListEntry")
    + qRegisterMetaType<MarkerListEntryList>("Markers::MarkerListEntryList");
}

MarkerListEntry::MarkerListEntry() = default;

MarkerListEntry::MarkerListEntry(int id)
    : m_id(id)
{
}

MarkerListEntry::MarkerListEntry(const Media::Timecode &time, const QString &comment, const QColor &color)
    : comment(comment)
    , time(time)
    , color(color)
{
    init();
}

MarkerListEntry::MarkerListEntry(const Qorm::OldCaptureMarker &marker)
    : comment(marker.comment())
    , time(marker.time())
    , color(marker.color())
    , m_customData(marker.customData())
{
    init();
}

int MarkerListEntry::init()
{
    Q_UNUSED(registered)
    m_id = nextMarkerLocalID();
    return m_id;
}

QDebug operator<<(QDebug debug, const MarkerListEntry &entry)
{
    QDebugStateSaver saver(debug);
    debug.nospace() << "Markers::MarkerListEntry @" << static_cast<const void *>(&entry) << ":" << entry.time << " "
                    << entry.comment;
    return debug;
}

} // namespace Markers
