/*
 * Reads notifications off the message bus and repeats them on the marker register. handleMessage
 * looks the name up in a table, takes the ids out of the value's map and calls the emit method for
 * that group and change. Marker signals go out with local false, which is what lets receivers such
 * as the markers model act on them. Messages whose ids fail the check are taken but lead to no
 * signal.
 */
#include "MarkersMessageHandler.h"

#include "MarkerRegister.h"

#include "database/core/DatabaseUtil.h"
#include "services/messages/SystemMessageHandler.h"

#include <QVariantMap>

namespace {

enum class Group { None, Sequence, CaptureMarker, CaptureLogging };
enum class Change { Added, Updated, Deleted };

struct Notification
{
    Group group = Group::None;
    Change change = Change::Added;
};

// Names are compared whole and case-sensitively; one outside the table comes back with
// Group::None.
Notification readName(const QString &name)
{
    static const struct
    {
        const char *name;
        Group group;
        Change change;
    } names[] = {
        {"sequence:marker:added", Group::Sequence, Change::Added},
        {"sequence:marker:updated", Group::Sequence, Change::Updated},
        {"sequence:marker:deleted", Group::Sequence, Change::Deleted},
        {"capture:marker:added", Group::CaptureMarker, Change::Added},
        {"capture:marker:updated", Group::CaptureMarker, Change::Updated},
        {"capture:marker:deleted", Group::CaptureMarker, Change::Deleted},
        {"capture:logging:added", Group::CaptureLogging, Change::Added},
        {"capture:logging:updated", Group::CaptureLogging, Change::Updated},
        {"capture:logging:deleted", Group::CaptureLogging, Change::Deleted},
    };
    for (const auto &known : names) {
        if (name == QLatin1String(known.name))
            return {known.group, known.change};
    }
    return {};
}

// A missing key or a value that is no number reads as 0.
int readId(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    const int type = value.userType();
    // Containers read as 0 before any conversion is tried, while a string such as "42" still reads
    // as 42.
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList || type == QMetaType::QStringList
        || type == QMetaType::QVariantHash)
        return 0;
    return value.toInt();
}

bool valid(int id)
{
    return Database::Util::isValidDatabaseID(id);
}

} // namespace

MarkersMessageHandler::MarkersMessageHandler(QObject *parent)
    : MarkersMessageHandler(Markers::MarkerRegister::instance(), SystemMessageHandler::instance(), parent)
{
}

MarkersMessageHandler::MarkersMessageHandler(
    Markers::MarkerRegister *actions, SystemMessageHandler *bus, QObject *parent)
    : QObject(parent)
    , m_register(actions)
    , m_bus(bus)
{
    // Comes last, when both members are set, since the bus may call the handler from here on.
    if (m_bus)
        m_bus->installMessageHandler(this);
}

MarkersMessageHandler::~MarkersMessageHandler()
{
    // m_bus is a QPointer, so it is null when the bus was destroyed first and there is nothing
    // left to leave.
    if (m_bus)
        m_bus->uninstallMessageHandler(this);
}

bool MarkersMessageHandler::handleMessage(const QString &name, const QVariant &value)
{
    const Notification notification = readName(name);
    if (notification.group == Group::None)
        return false;
    if (!m_register)
        return true;
    // A value that holds no map gives an empty one, so its ids read as 0.
    const QVariantMap data = value.toMap();
    Markers::MarkerRegister &hub = *m_register;
    switch (notification.group) {
    case Group::Sequence: {
        const int sequenceId = readId(data, "sequence_id");
        const int markerId = readId(data, "sequence_marker_id");
        if (notification.change == Change::Added) {
            // An added marker needs a valid sequence id alone; the marker id goes along as read,
            // even if it is 0.
            if (valid(sequenceId))
                hub.emitSequenceMarkerAdded(sequenceId, markerId, false);
        } else if (valid(markerId)) {
            if (notification.change == Change::Updated)
                hub.emitSequenceMarkerUpdated(markerId, false);
            else
                hub.emitSequenceMarkerDeleted(markerId, false);
        }
        break;
    }
    case Group::CaptureMarker: {
        const int captureId = readId(data, "capture_id");
        const int markerId = readId(data, "marker_id");
        // Both ids have to be valid, although the signal then carries just one: the capture for an
        // added marker, the marker for the other two changes.
        if (!valid(captureId) || !valid(markerId))
            break;
        if (notification.change == Change::Added)
            hub.emitClipMarkerAdded(captureId, false);
        else if (notification.change == Change::Updated)
            hub.emitClipMarkerUpdated(markerId, false);
        else
            hub.emitClipMarkerDeleted(markerId, false);
        break;
    }
    case Group::CaptureLogging: {
        const int captureId = readId(data, "capture_id");
        const int logId = readId(data, "log_entry_id");
        // With capture_id 12 and log_entry_id 40, both valid, "capture:logging:updated" ends in
        // emitClipLogEntryUpdated(12, 40).
        if (!valid(captureId) || !valid(logId))
            break;
        if (notification.change == Change::Added)
            hub.emitClipLogEntryAdded(captureId, logId);
        else if (notification.change == Change::Updated)
            hub.emitClipLogEntryUpdated(captureId, logId);
        else
            hub.emitClipLogEntryDeleted(captureId, logId);
        break;
    }
    case Group::None:
        break;
    }
    return true;
}
