#pragma once

#include "database/core/DatabaseUtil.h"
#include "records/logentries/Marker.h"

#include <QDateTime>
#include <QList>
#include <QUuid>
#include <QVariant>

// Capture markers of the asset database (velmorant.markers), with their custom values in the
// custom-field tables. Every statement runs on the calling thread's database connection.
namespace SQL {

class OldMarkers
{
public:
    OldMarkers() = delete;

    // An empty marker for an id that is not a valid database id or that has no row.
    static Qorm::OldCaptureMarker getCaptureMarker(int id, bool custom);
    // The shared reader: byUuid picks the marker_uuid condition over entry_id; values holds the
    // one bound value.
    static Qorm::OldCaptureMarker getCaptureMarker(bool byUuid, bool custom, const QList<QVariant> &values);
    // The marker of one row (entry_id, chain_id, marker_uuid, time, comment, color), without its
    // custom values; the empty marker for a short row.
    static Qorm::OldCaptureMarker captureMarkerFromRow(const QList<QVariant> &row);

    static Qorm::OldCaptureMarker getCaptureMarker(const QUuid &uuid, bool custom);
    // The markers of a capture with their custom values, in the database's order.
    static QList<Qorm::OldCaptureMarker> getCaptureMarkers(int captureId);
    // -1 when the query fails or the id is not valid.
    static int getCountOfMarkersForCapture(int captureId);

    // Column and stored value of the fields time (1), comment (2) and colour (3); a null string
    // or NULL, with a warning, for any other.
    static QString fieldName(int field);
    static QVariant dbvalue(const Qorm::OldCaptureMarker &marker, int field);

    // Inserts a marker that is not stored yet on its capture, with its row of custom values and
    // each custom value it holds, and raises the revisions of the capture's clip assets, in one
    // transaction. The record receives its database id and, when it had none, a UUID; false,
    // with nothing written, for a capture id that is not valid, a marker that has a database id
    // already, or when the row or one of its custom values cannot be written.
    static bool createCaptureMarker(Qorm::OldCaptureMarker &marker);
    // Writes each marked field on its own and records a change of user or modification time;
    // stops at the first field that fails. The marks of what was written go, the others stay.
    static Database::Util::UpdateResult updateCaptureMarker(Qorm::OldCaptureMarker &marker);

    static bool deleteCaptureMarker(const Qorm::OldCaptureMarker &marker);
    static bool deleteCaptureMarker(int markerId);
    static bool deleteMarkersForCapture(int captureId);
    // True for equal ids and for a capture without markers; false for ids that are not valid.
    static bool moveMarkersBetweenCaptures(int fromCaptureId, int toCaptureId);

    // One change-information row (UTC time) linked to the marker, in one transaction.
    static bool addChangeInformationForCaptureMarker(int markerId, const QString &user, const QDateTime &when);
    static bool addChangeInformationForCaptureMarker(
        const Qorm::OldCaptureMarker &marker, const QString &user, const QDateTime &when);
    static bool addChangeInformationForCaptureMarker(const Qorm::OldCaptureMarker &marker);

    // The id column of the table's row with that marker_uuid; -1 when none. Table and column
    // are the program's own names.
    static int databaseIdFromUuid(const QString &table, const QString &idColumn, const QUuid &uuid);
    static int captureMarkerDatabaseIdFromUuid(const QUuid &uuid);
};

} // namespace SQL
