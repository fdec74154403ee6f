/*
 * Loads, stores, moves and deletes capture markers, and keeps their custom values and change
 * records with them. Reading selects six columns and turns each row into a record through
 * captureMarkerFromRow; writing goes through dbvalue, which has to produce what that reader
 * understands. The marks on a record decide what an update writes, so they are cleared once the
 * database holds the value. Creating a marker and recording a change each run in a transaction,
 * while an update writes its fields one at a time. Creating, updating and deleting a single marker
 * also report its capture through Capture::captureModified.
 */
#include "database/markers/OldMarkers.h"
#include "LibraryLogging.h"

#include "database/capture/Capture.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/QueryHelpers.h"
#include "database/core/Transaction.h"
#include "database/custom/CustomMetaDataField.h"
#include "media/core/FrameRate.h"
#include "media/core/Timecode.h"

#include "util/uuid/Uuid.h"

#include <QUuid>

#include <memory>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");

// Null means that no transaction could be started. The caller has to keep the returned object
// until commit(), since letting go of it earlier gives up the work done under it.
std::unique_ptr<Database::Transaction> beginTransaction(const char *function)
{
    // A transaction needs an open connection; one begun inside another is a savepoint of it.
    Database::Connection::instance(gConnection)->openIfNecessary();
    auto transaction = std::make_unique<Database::Transaction>(gConnection);
    if (!transaction->isValid()) {
        qCWarning(lcLibrary) << function << "can't begin a transaction";
        return nullptr;
    }
    return transaction;
}

bool captureExists(int captureId)
{
    return Database::Util::isValidDatabaseID(
        QStringLiteral("velmorant"), QStringLiteral("chains"), QStringLiteral("chain_id"), captureId);
}

bool markerExists(int markerId)
{
    return Database::Util::isValidDatabaseID(
        QStringLiteral("velmorant"), QStringLiteral("markers"), QStringLiteral("entry_id"), markerId);
}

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
    // The 6 matches the selected columns, in the order captureMarkerFromRow reads them. A change
    // to the column list has to be made there and in getCaptureMarkers as well.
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
    // A value that is NULL or not a number leaves ok false and gives black. fromRgb ignores the
    // alpha byte, so 16711680 (0x00FF0000) and 4294901760 (0xFFFF0000) both read as opaque red.
    const uint rgb = row.at(5).toUInt(&ok);
    marker.setColor(QColor::fromRgb(ok ? rgb : 0u));
    // The record now equals the stored row. Any mark left on it would make updateCaptureMarker
    // write that field back.
    marker.clearDirty();
    return marker;
}

Qorm::OldCaptureMarker OldMarkers::getCaptureMarker(const QUuid &uuid, bool custom)
{
    if (uuid.isNull())
        return {};
    // The text must have the same stripped form that createCaptureMarker stores, or the comparison
    // finds nothing.
    return getCaptureMarker(true, custom, {uuidToStrippedString(uuid)});
}

QList<Qorm::OldCaptureMarker> OldMarkers::getCaptureMarkers(int captureId)
{
    QList<Qorm::OldCaptureMarker> markers;
    if (!Database::Util::isValidDatabaseID(captureId))
        return markers;
    const QList<QueryRow> rows = queryRows(
        QStringLiteral("SELECT entry_id, chain_id, marker_uuid, time, comment, color FROM velmorant.markers WHERE "
                       "chain_id = ?"),
        gConnection, 6, {captureId});
    for (const QueryRow &row : rows) {
        Qorm::OldCaptureMarker marker = captureMarkerFromRow(row.toList());
        marker.setCaptureID(captureId);
        markers << marker;
    }
    if (markers.isEmpty())
        return markers;
    // The field definitions are fetched once and reused for each marker, and not at all for a
    // capture without markers.
    const QList<Qorm::CustomMetaDataFieldData> fields
        = CustomMetaDataField::allBasic(Qorm::CustomMetaDataFieldData::Markers);
    for (Qorm::OldCaptureMarker &marker : markers)
        marker.setCustomData(CustomMetaDataField::CustomMarkerField::values(marker.databaseEntryID(), fields));
    return markers;
}

// 0 is a real answer, a capture without markers, while -1 is not a count and must be tested for
// before the result is used in sums.
int OldMarkers::getCountOfMarkersForCapture(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId)) {
        qCWarning(lcLibrary) << "Markers::SQL - no capture to count markers of:" << captureId;
        return -1;
    }
    return querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.markers WHERE chain_id = ?"), gConnection, {captureId});
}

// The null string stands for no column; updateCaptureMarker turns it into a failure and builds no
// SQL from it.
QString OldMarkers::fieldName(int field)
{
    switch (field) {
    case Qorm::MarkerTime:
        return QStringLiteral("time");
    case Qorm::MarkerComment:
        return QStringLiteral("comment");
    case Qorm::MarkerColor:
        return QStringLiteral("color");
    default:
        break;
    }
    qCWarning(lcLibrary) << "No database field for" << field;
    return QString();
}

// The counterpart of captureMarkerFromRow. The time is written together with its frame rate
// because the reader passes only a default FrameRate and relies on the text for the real one.
QVariant OldMarkers::dbvalue(const Qorm::OldCaptureMarker &marker, int field)
{
    switch (field) {
    case Qorm::MarkerTime:
        return marker.time().toString(Media::Timecode::FormatWithRate);
    case Qorm::MarkerComment:
        return marker.comment();
    case Qorm::MarkerColor:
        // An invalid colour is stored as what it reads as: opaque black.
        return uint(marker.color().rgb());
    default:
        break;
    }
    qCWarning(lcLibrary) << "No database field for" << field;
    return QVariant();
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
    // The UUID is set on the caller's record before anything is written. It stays there after a
    // failure, so a second try uses the same one.
    if (marker.uuid().isNull())
        marker.setUuid(createRandomUuid());

    // The row and its custom values stand or fall together.
    const auto transaction = beginTransaction("Markers::SQL - add marker:");
    if (!transaction)
        return false;
    // Filled in by the insert. An insert that reports success without a usable id is treated as
    // failed, because the custom values below are stored under that id.
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.markers ( chain_id, time, comment, color, marker_uuid ) VALUES( ?, "
                           "?, ?, ?, ? )"),
            gConnection,
            {marker.captureID(), dbvalue(marker, Qorm::MarkerTime), marker.comment(),
                dbvalue(marker, Qorm::MarkerColor), uuidToStrippedString(marker.uuid())},
            &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "Markers::SQL - failed to add Markers database entry";
        return false;
    }
    // Has to come before the loop, which sets its values in the entry this call makes sure of.
    if (CustomMetaDataField::ensureCustomFieldEntryExistsForMarker(id) == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "Marker::SQL - custom field add failed";
        return false;
    }
    const QMap<QString, QVariant> custom = marker.customData();
    for (auto it = custom.cbegin(); it != custom.cend(); ++it) {
        if (CustomMetaDataField::CustomMarkerField::setValue(id, it.key(), it.value())
            == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Marker::SQL - custom field add failed" << it.key();
            return false;
        }
    }
    // Called before the commit, so that the raised revisions and the new row take effect together
    // or not at all.
    Capture::captureModified(marker.captureID());
    if (!transaction->commit()) {
        qCWarning(lcLibrary) << "Markers::SQL - failed to add Markers database entry";
        return false;
    }
    // Only a committed row gives the record its id. After a failure the marker still counts as new
    // and can be passed in again.
    marker.setDatabaseEntryID(id);
    marker.clearDirty();
    return true;
}

// There is no transaction around the whole, so what was written before a failure stays. If time,
// comment and colour are marked and handled in that order, a failing comment leaves time stored
// with its mark gone, keeps the marks of comment and colour, and returns UpdateFailed before the
// change record and the custom fields are reached.
Database::Util::UpdateResult OldMarkers::updateCaptureMarker(Qorm::OldCaptureMarker &marker)
{
    if (!Database::Util::isValidDatabaseID(marker.captureID())
        || !Database::Util::isValidDatabaseID(marker.databaseEntryID())) {
        qCWarning(lcLibrary) << "invalid ids in capture marker for update";
        return Database::Util::UpdateFailed;
    }
    bool failed = false;
    bool updated = false;
    for (const int field : marker.dirty()) {
        if (field == Qorm::MarkerUser || field == Qorm::MarkerModified)
            continue;
        const QString column = fieldName(field);
        const Database::Util::UpdateResult result = column.isEmpty()
            ? Database::Util::UpdateFailed
            : Database::Util::executeUpdateQuery(
                QStringLiteral("UPDATE velmorant.markers SET %1=? WHERE( entry_id=? )").arg(column), gConnection,
                {dbvalue(marker, field), marker.databaseEntryID()});
        Database::Util::updateResultHelper(result, failed, updated);
        if (result == Database::Util::UpdateFailed) {
            qCWarning(lcLibrary) << "Markers::SQL - update failed" << field;
            // Earlier fields are already in the database, so the capture has to be reported even
            // though the call fails.
            if (updated)
                Capture::captureModified(marker.captureID());
            return Database::Util::UpdateFailed;
        }
        marker.clearDirty(field);
    }
    // User and time have no column in the markers table. One change row carries both, so either
    // mark writes both and clears both. A failure here is remembered, and the custom fields are
    // still tried.
    if (marker.isDirty(Qorm::MarkerUser) || marker.isDirty(Qorm::MarkerModified)) {
        if (addChangeInformationForCaptureMarker(marker)) {
            marker.clearDirty(Qorm::MarkerUser);
            marker.clearDirty(Qorm::MarkerModified);
        } else {
            failed = true;
        }
    }
    for (const QString &key : marker.dirtyCustomFields()) {
        const auto result = Database::Util::UpdateResult(
            CustomMetaDataField::CustomMarkerField::setValue(marker.databaseEntryID(), key, marker.customData(key)));
        Database::Util::updateResultHelper(result, failed, updated);
        if (result == Database::Util::UpdateFailed)
            qCWarning(lcLibrary) << "Markers::SQL - custom field update failed" << key;
        else
            marker.clearDirty(key);
    }
    if (updated)
        Capture::captureModified(marker.captureID());
    // A failure outranks any success. With two custom values, one written and one failed, the
    // capture has been reported above and the result is still UpdateFailed.
    if (failed)
        return Database::Util::UpdateFailed;
    return updated ? Database::Util::Updated : Database::Util::Unchanged;
}

bool OldMarkers::deleteCaptureMarker(const Qorm::OldCaptureMarker &marker)
{
    return deleteCaptureMarker(marker.databaseEntryID());
}

bool OldMarkers::deleteCaptureMarker(int markerId)
{
    if (!Database::Util::isValidDatabaseID(markerId))
        return false;
    // The capture id is known only from the row, so it must be read before the delete. The custom
    // values are not needed for that.
    const Qorm::OldCaptureMarker stored = getCaptureMarker(markerId, false);
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.markers WHERE( entry_id=? )"), gConnection, {markerId})) {
        qCWarning(lcLibrary) << "Markers::SQL -  delete error";
        return false;
    }
    Capture::captureModified(stored.captureID());
    return true;
}

bool OldMarkers::deleteMarkersForCapture(int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return false;
    if (!Database::Util::executeDeleteQuery(
            QStringLiteral("DELETE FROM velmorant.markers WHERE( chain_id=?)"), gConnection, {captureId})) {
        qCWarning(lcLibrary) << "Failed to delete markers from capture " << captureId;
        return false;
    }
    return true;
}

bool OldMarkers::moveMarkersBetweenCaptures(int fromCaptureId, int toCaptureId)
{
    if (!Database::Util::isValidDatabaseID(fromCaptureId) || !Database::Util::isValidDatabaseID(toCaptureId))
        return false;
    // Comes before the existence check, so equal ids give true without a query.
    if (fromCaptureId == toCaptureId)
        return true;
    // Markers never go to a capture that is not there.
    if (!captureExists(toCaptureId)) {
        qCWarning(lcLibrary) << "SQL::Markers::moveMarkersBetweenCaptures: no capture" << toCaptureId;
        return false;
    }
    // A single UPDATE moves all the markers. No change is not a failure, so a source capture
    // without markers gives true.
    if (Database::Util::executeUpdateQuery(QStringLiteral("UPDATE velmorant.markers SET chain_id=? WHERE chain_id = ?"),
            gConnection, {toCaptureId, fromCaptureId})
        == Database::Util::UpdateFailed) {
        qCWarning(lcLibrary) << "SQL::Markers::moveMarkersBetweenCaptures: failed to move markers from" << fromCaptureId
                             << "into" << toCaptureId;
        return false;
    }
    return true;
}

bool OldMarkers::addChangeInformationForCaptureMarker(int markerId, const QString &user, const QDateTime &when)
{
    if (!Database::Util::isValidDatabaseID(markerId) || !markerExists(markerId)) {
        qCWarning(lcLibrary) << "Markers::SQL - no marker for change_information:" << markerId;
        return false;
    }
    // The change row never stays without its link.
    const auto transaction = beginTransaction("Markers::SQL - add change_information:");
    if (!transaction)
        return false;
    // The change row goes in first, because the link row needs its id.
    int id = -1;
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.change_information ( created, user ) VALUES( ?, ? )"), gConnection,
            {Database::Util::dateToDatabaseValue(when), user}, &id)
        || !Database::Util::isValidDatabaseID(id)) {
        qCWarning(lcLibrary) << "Markers::SQL - failed to add change_information database entry";
        return false;
    }
    if (!Database::Util::executeInsertQuery(
            QStringLiteral("INSERT INTO velmorant.link_markers_change_information (marker_id, change_information_id) "
                           "VALUES( ?, ? )"),
            gConnection, {markerId, id})) {
        qCWarning(lcLibrary) << "Markers::SQL - failed to link change_information to markers";
        return false;
    }
    if (!transaction->commit()) {
        qCWarning(lcLibrary) << "Markers::SQL - failed to add change_information database entry";
        return false;
    }
    return true;
}

bool OldMarkers::addChangeInformationForCaptureMarker(
    const Qorm::OldCaptureMarker &marker, const QString &user, const QDateTime &when)
{
    return addChangeInformationForCaptureMarker(marker.databaseEntryID(), user, when);
}

bool OldMarkers::addChangeInformationForCaptureMarker(const Qorm::OldCaptureMarker &marker)
{
    return addChangeInformationForCaptureMarker(marker.databaseEntryID(), marker.user(), marker.modified());
}

int OldMarkers::databaseIdFromUuid(const QString &table, const QString &idColumn, const QUuid &uuid)
{
    // Table and column names cannot be bound as parameters and go into the text itself, so they
    // are checked first. The UUID is bound.
    if (!Database::Util::isPlainName(table) || !Database::Util::isPlainName(idColumn)) {
        qCWarning(lcLibrary) << "Markers::SQL - not a table and column:" << table << idColumn;
        return -1;
    }
    if (uuid.isNull())
        return -1;
    // %1 is the column and %2 the table, the reverse of the parameter order: "markers" and
    // "entry_id" give SELECT entry_id FROM velmorant.markers.
    return querySingleInt(QStringLiteral("SELECT %1 FROM velmorant.%2 WHERE marker_uuid=?").arg(idColumn, table),
        gConnection, {uuidToStrippedString(uuid)});
}

int OldMarkers::captureMarkerDatabaseIdFromUuid(const QUuid &uuid)
{
    return databaseIdFromUuid(QStringLiteral("markers"), QStringLiteral("entry_id"), uuid);
}

} // namespace SQL
