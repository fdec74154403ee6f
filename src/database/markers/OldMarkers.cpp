#include "database/markers/OldMarkers.h"
#include "LibraryLogging.h"

#include "database/capture/Capture.h"
#include "database/core/DatabaseUtil.h"
#include "database/custom/CustomMetaDataField.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include "util/uuid/Uuid.h"

#include <QUuid>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");

} // namespace

Qorm::OldCaptureMarker OldMarkers::getCaptureMarker(int id, bool custom)
{
    if (!Database::Util::isValidDatabaseID(id))
        return {};
    return getCaptureMarker(false, custom, {id});
}

Qorm::OldCaptureMarker OldMarkers::getCaptureMarker(bool byUuid, bool custom, const QList<QVariant> &values)
{
    const QString statement
        = QStringLiteral("SELECT entry_id, chain_id, marker_uuid, time, comment, color FROM velmorant.markers WHERE ")
        + (byUuid ? QStringLiteral("marker_uuid = ?") : QStringLiteral("entry_id = ?"));
    const QList<QVariant> row = Database::Util::executeMultiColumnSelectQuery(statement, gConnection, 6, values);
    Qorm::OldCaptureMarker marker = captureMarkerFromRow(row);
    if (row.size() < 6)
        return marker;
    if (custom)
        marker.setCustomData(CustomMetaDataField::CustomMarkerField::allValues(marker.databaseEntryID()));
    return marker;
}

Qorm::OldCaptureMarker OldMarkers::captureMarkerFromRow(const QList<QVariant> &row)
{
    Qorm::OldCaptureMarker marker;
    if (row.size() < 6)
        return marker;
    marker.setDatabaseEntryID(Database::Util::dbIdFromVariant(row.at(0)));
    marker.setCaptureID(Database::Util::dbIdFromVariant(row.at(1)));
    marker.setUuid(QUuid(Database::Util::toString(row.at(2))));
    // The stored text names its frame rate.
    marker.setTime(Media::Timecode::fromString(
        Database::Util::toString(row.at(3)), Media::Timecode::FormatWithRate, Media::FrameRate()));
    marker.setComment(Database::Util::toString(row.at(4)));
    bool ok = false;
    const uint rgb = row.at(5).toUInt(&ok);
    marker.setColor(QColor::fromRgb(ok ? rgb : 0u));
    marker.clearDirty();
    return marker;
}

bool OldMarkers::createCaptureMarker(Qorm::OldCaptureMarker &marker)
{
    qCDebug(lcLibrary) << "Qorm::Marker::addCaptureMarker:" << marker.captureID()
                       << marker.time().toString(Media::Timecode::FormatColon) << marker.color().name()
                       << marker.comment();
    if (!Database::Util::isValidDatabaseID(marker.captureID())
        || Database::Util::isValidDatabaseID(marker.databaseEntryID())) {
        qCWarning(lcLibrary) << "invalid ids in capture marker";
        return false;
    }
    if (marker.uuid().isNull())
        marker.setUuid(createRandomUuid());

    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.markers ( chain_id, time, comment, color, marker_uuid ) VALUES( ?, "
                           "?, ?, ?, ? )"),
            gConnection,
            {marker.captureID(), marker.time().toString(Media::Timecode::FormatWithRate), marker.comment(),
                marker.color().rgb(), uuidToStrippedString(marker.uuid())},
            &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "Markers::SQL - failed to add Markers database entry";
        return false;
    }

    marker.setDatabaseEntryID(id);
    CustomMetaDataField::ensureCustomFieldEntryExistsForMarker(id);
    const QMap<QString, QVariant> custom = marker.customData();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it) {
        if (CustomMetaDataField::CustomMarkerField::setValue(id, it.key(), it.value()) == Database::Util::UpdateFailed)
            qCWarning(lcLibrary) << "Marker::SQL - custom field add failed";
    }
    Capture::captureModified(marker.captureID());
    marker.clearDirty();
    return true;
}

} // namespace SQL
