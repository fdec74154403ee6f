#include "database/core/SchemaVersion.h"
#include "LibraryLogging.h"

#include "database/core/DatabaseUtil.h"

#include <QDebug>

namespace Database {

QMap<QString, Version> expectedVersions()
{
    return {
        {QStringLiteral("admin"), Version(5, 0, 1)},
        {QStringLiteral("velmorant"), Version(5, 0, 10)},
        {QStringLiteral("settings"), Version(5, 0, 0)},
        {QStringLiteral("qorm_custom"), Version(5, 0, 0)},
        {QStringLiteral("qorm_scan"), Version(5, 0, 8)},
        {QStringLiteral("qorm_bins"), Version(5, 0, 1)},
        {QStringLiteral("qorm_automation"), Version(5, 0, 0)},
        {QStringLiteral("qorm_render"), Version(5, 0, 1)},
        {QStringLiteral("qorm_ingest"), Version(5, 0, 0)},
    };
}

Version databaseVersion(const QString &schema)
{
    if (!Util::isPlainName(schema)) {
        qCWarning(lcLibrary) << "Database::databaseVersion: not a schema name:" << schema;
        return Version();
    }
    const QList<QVariant> values = Util::executeMultiColumnSelectQuery(
        QStringLiteral("SELECT major, minor, revision FROM %1.version").arg(schema), schema, 3);
    if (values.size() != 3)
        return Version();
    return Version(values.at(0).toInt(), values.at(1).toInt(), values.at(2).toInt());
}

CheckResult checkSchemaVersion(const QString &schema)
{
    const QMap<QString, Version> expected = expectedVersions();
    const auto it = expected.constFind(schema);
    if (it == expected.constEnd()) {
        qCWarning(lcLibrary) << "checkSchemaVersions: unknown database" << schema;
        return CheckResult(Connection::UnknownDatabase, QStringLiteral("Unknown database"));
    }
    Connection *connection = Connection::instance(schema);
    if (!connection->openIfNecessary())
        return CheckResult(connection->state(), connection->lastError());

    const Version version = databaseVersion(schema);
    if (!version.isValid())
        return CheckResult(
            Connection::VersionMismatch, QStringLiteral("Could not verify the database version number."));
    qCDebug(lcLibrary) << "Database - version of" << schema << "is" << version.toString(Version::All);
    if (version != it.value())
        return CheckResult(Connection::VersionMismatch,
            QStringLiteral("Incompatible database version. Requires v%1 - the database is v%2.")
                .arg(it.value().toString(Version::All), version.toString(Version::All)));
    return CheckResult(Connection::Connected, QString());
}

CheckResult checkSchemaVersions(const QStringList &schemas)
{
    for (const QString &schema : schemas) {
        const CheckResult result = checkSchemaVersion(schema);
        if (!result.isOK())
            return result;
    }
    return CheckResult(Connection::Connected, QString());
}

CheckResult checkSchemaVersions()
{
    return checkSchemaVersions(expectedVersions().keys());
}

} // namespace Database
