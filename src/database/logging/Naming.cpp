// Automatic names of log entries and markers on a capture.
#include "LibraryLogging.h"
#include "database/logging/Logging.h"

#include "database/core/QueryHelpers.h"
#include "database/logging/CaptureLookups.h"
#include "media/core/FrameRate.h"

#include <algorithm>
#include <tuple>

namespace SQL {

namespace {

const QString gConnection = QStringLiteral("velmorant");

// Counts every entry of the capture, named or not, so the numbers built from it depend on the
// total and not on how many names exist.
int entryCount(int captureId)
{
    return querySingleInt(
        QStringLiteral("SELECT COUNT(*) FROM velmorant.logging WHERE chain_id = ?"), gConnection, {captureId});
}

} // namespace

Logging::NamingScheme Logging::namingSchemeFromString(const QString &text)
{
    // The match is exact and case-sensitive; any other text, the empty one included, gives the
    // default scheme.
    if (text == QLatin1String("capturename"))
        return CaptureName;
    return DEFAULT_NAMING_SCHEME;
}

QString Logging::autoNameBase()
{
    return QStringLiteral("Marker ");
}

QString Logging::buildAutoName(const QString &base, int number)
{
    // Base "A001" gives "A001_Sub_007" for 7 and "A001_Sub_1234" for 1234: the width is a minimum,
    // so longer numbers are not cut.
    return QStringLiteral("%1_Sub_%2").arg(base).arg(number, 3, 10, QLatin1Char('0'));
}

QString Logging::captureBaseName(int captureId)
{
    const LoggingLookups::Lookups lookups = LoggingLookups::current();
    const QString tape = lookups.captureTape(captureId);
    if (!tape.isEmpty())
        return tape;
    const QList<int> clips = lookups.clipIDsInCapture(captureId);
    if (clips.isEmpty())
        return QString();
    // Never null for a capture with clips, so that an empty name still counts as a base.
    const QString name = lookups.clipName(clips.first());
    return name.isNull() ? QStringLiteral("") : name;
}

QString Logging::getMarkerAutoName(NamingScheme scheme, int captureId, bool next)
{
    // A capture without clips gets a null name under either scheme, before any entry is counted.
    if (LoggingLookups::current().clipIDsInCapture(captureId).isEmpty())
        return QString();
    // The number is one above the entry count whatever the next flag says: with 4 entries the name
    // ends in "_Sub_005".
    if (scheme == CaptureName)
        return buildAutoName(captureBaseName(captureId), entryCount(captureId) + 1);

    const QStringList names
        = queryStringList(QStringLiteral("SELECT name FROM velmorant.logging WHERE chain_id = ? AND name like ?"),
            gConnection, {captureId, autoNameBase() + QLatin1Char('%')});
    // What follows the base is read as a number. "Marker 12" gives 12, while "Marker A" gives 0
    // because toInt returns 0 for text that is no number, so such names never raise the highest.
    int highest = 0;
    for (QString name : names) {
        name.remove(autoNameBase());
        highest = std::max(highest, name.toInt());
    }
    // Taking the larger of both numbers keeps the result from falling below a number in use or
    // below the entry count. With "Marker 7" as highest and 4 entries, the next name is "Marker
    // 8"; with 9 entries it is "Marker 10". Without the next flag these are 7 and 9.
    const int number = std::max(highest, entryCount(captureId)) + (next ? 1 : 0);
    return autoNameBase() + QString::number(number);
}

void Logging::sortForNaming(QList<Qorm::LogEntryData> &entries, const Media::TimecodePeriod &period)
{
    // Entries the period cannot place (outside it, at another rate) follow those it can; the
    // entry id settles ties, so the order is total whatever the entries hold.
    const auto key = [&period](const Qorm::LogEntryData &entry) {
        const Media::Timecode in = entry.inTime();
        // The null and frame rate checks come first, so the period is only asked about a timecode
        // of its own rate.
        const bool placed = !period.isNull() && !in.isNull() && in.frameRate() == period.frameRate()
            && period.end().frameRate() == period.frameRate() && period.contains(in);
        const qint64 frames = placed ? Media::TimecodePeriod(period.start(), in).totalFrames() : 0;
        // The tuple compares left to right: placed entries (0) before the others (1), then the
        // distance from the period's start, then the id. Entries that are not placed all have
        // distance 0, so the id alone orders them.
        return std::make_tuple(placed ? 0 : 1, frames, entry.databaseEntryID());
    };
    std::sort(entries.begin(), entries.end(),
        [&key](const Qorm::LogEntryData &a, const Qorm::LogEntryData &b) { return key(a) < key(b); });
}

void Logging::setLogEntryNamesOnCapture(NamingScheme scheme, int captureId)
{
    if (!Database::Util::isValidDatabaseID(captureId))
        return;
    // Only entries with a NULL or empty name are read, so existing names are kept. The column
    // order must match the row indexes used below, and 7 is the number of columns.
    const QList<QueryRow> rows
        = queryRows(QStringLiteral("SELECT entry_id, log_entry_uuid, in_time, mark_time, out_time, name, user FROM "
                                   "velmorant.logging WHERE chain_id = ? AND ( name IS NULL OR name = '' )"),
            gConnection, 7, {captureId});
    if (rows.isEmpty())
        return;
    QList<Qorm::LogEntryData> entries;
    for (const QueryRow &row : rows) {
        Qorm::LogEntryData entry;
        entry.setDatabaseEntryID(Database::Util::dbIdFromVariant(row.at(0)));
        entry.setUuid(QUuid(Database::Util::toString(row.at(1))));
        const auto time = [&row](int i) {
            return Media::Timecode::fromString(
                Database::Util::toString(row.at(i)), Media::Timecode::FormatWithRate, Media::FrameRate());
        };
        entry.setInTime(time(2));
        entry.setMarkTime(time(3));
        entry.setOutTime(time(4));
        entry.setName(Database::Util::toString(row.at(5)), true);
        entry.setUser(Database::Util::toString(row.at(6)));
        entry.setCaptureID(captureId);
        entry.setEvent(QString());
        // The setters above leave marks on the fields, and updateEntry writes each marked field.
        // Clearing them here leaves the name set later as the one field to write.
        entry.clearDirty();
        entries << entry;
    }
    // The order set here decides which entry gets which number.
    sortForNaming(entries, LoggingLookups::current().capturePeriod(captureId));

    const QString base = scheme == CaptureName ? captureBaseName(captureId) : QString();
    int k = 0;
    for (Qorm::LogEntryData &entry : entries) {
        QString name;
        // With a base, numbering runs from 0 in sorted order: "A001_Sub_000", "A001_Sub_001" and
        // so on.
        if (scheme == CaptureName)
            name = base.isEmpty() ? getMarkerAutoName(CaptureName, captureId, false) : buildAutoName(base, k++);
        else
            name = getMarkerAutoName(scheme, captureId, true);
        entry.setName(name, true);
        if (updateEntry(entry) != Database::Util::Updated)
            qCWarning(lcLibrary) << "setLogEntryNamesOnCapture : Failed to set name for log entry "
                                 << entry.databaseEntryID();
    }
}

} // namespace SQL
