#include "database/markers/OldMarkers.h"

#include "database/core/DatabaseUtil.h"
#include "database/custom/CustomMetaDataField.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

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

    if (custom)
        marker.setCustomData(CustomMetaDataField::CustomMarkerField::allValues(marker.databaseEntryID()));
    return marker;
}

} // namespace SQL
