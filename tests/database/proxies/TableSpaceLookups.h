/*
 * Answers questions about media spaces and file locations by running SQL through
 * Database::Util::executeQuery and handing back plain lists. An object registers itself with
 * install() on construction and withdraws with install(nullptr), so it has to stay alive while
 * lookups are made. The public methods differ in filter or table; names() and locations() do the
 * reading and report through ok.
 */
#pragma once

// The test form of the clean-up's media-space lookups: the same reads of the media-space tables,
// on the program's connection, each telling whether it ran. Installed while it lives.
#include "database/core/DatabaseUtil.h"
#include "database/proxies/ProxySpaceLookups.h"

#include <QSqlQuery>
#include <QUuid>

class TableSpaceLookups : public Qorm::ProxySpaceLookups
{
public:
    TableSpaceLookups() { install(this); }
    ~TableSpaceLookups() override { install(nullptr); }
    // A copy would never have been installed, yet its destructor would call install(nullptr) under
    // the original.
    TableSpaceLookups(const TableSpaceLookups &) = delete;
    TableSpaceLookups &operator=(const TableSpaceLookups &) = delete;

    QStringList onlineSpaceNames(bool *ok) const override
    {
        // Archive spaces pass this filter too: the fixture's rows give Online A, Online B and
        // Archive D.
        return names(QStringLiteral("SELECT media_space_name FROM velmorant.media_spaces WHERE (removed IS NULL)"), ok);
    }
    QStringList archivedSpaceNames(bool *ok) const override
    {
        return names(QStringLiteral("SELECT media_space_name FROM velmorant.media_spaces WHERE archive=1"), ok);
    }
    QList<Qorm::LocationData> onlineFileLocations(int fileId, bool *ok) const override
    {
        return locations(QStringLiteral("files_in_media_spaces"), fileId, ok);
    }
    QList<Qorm::LocationData> goneFileLocations(int fileId, bool *ok) const override
    {
        return locations(QStringLiteral("gone_file_locations"), fileId, ok);
    }

private:
    static QStringList names(const QString &statement, bool *ok)
    {
        QSqlQuery query = Database::Util::executeQuery(statement, QStringLiteral("velmorant"), {}, ok);
        QStringList result;
        // ok is dereferenced, so it must not be null. It alone tells a failed read from an empty
        // table, as both return an empty list.
        while (*ok && query.next())
            result << Database::Util::toString(query.value(0));
        return result;
    }
    static QList<Qorm::LocationData> locations(const QString &table, int fileId, bool *ok)
    {
        // The table name is put in as text because SQL cannot bind one; the file id is bound.
        // Removed spaces are not filtered out: gone file 4 yields Removed C.
        QSqlQuery query = Database::Util::executeQuery(
            QStringLiteral("SELECT f.media_space_location_id, s.media_space_name, s.uuid, s.archive, l.username, "
                           "l.path, l.filename FROM velmorant.%1 AS f JOIN velmorant.media_space_locations AS l ON "
                           "l.media_space_location_id = f.media_space_location_id JOIN velmorant.media_spaces AS s ON "
                           "s.media_space_id = l.media_space_id WHERE f.file_id = ?")
                .arg(table),
            QStringLiteral("velmorant"), {fileId}, ok);
        QList<Qorm::LocationData> result;
        while (*ok && query.next()) {
            result << Qorm::LocationData(fileId, query.value(0).toInt(), Database::Util::toString(query.value(1)),
                QUuid::fromString(query.value(2).toString()), query.value(4).toString(),
                query.value(5).toString() + query.value(6).toString(), query.value(3).toBool(), QDateTime(),
                QVariant());
        }
        return result;
    }
};
