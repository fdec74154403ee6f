#pragma once

#include "database/core/Connection.h"
#include "util/app/Version.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace Database {

// The outcome of a schema check: a connection state and a message for the user.
class CheckResult
{
public:
    CheckResult() = default;
    CheckResult(Connection::State state, const QString &message)
        : state(state)
        , message(message)
    {
    }

    bool isOK() const { return state == Connection::Connected; }

    Connection::State state = Connection::NotConnected;
    QString message;
};

// The version of every schema that this program works with.
QMap<QString, Version> expectedVersions();
// The schema's own version row; invalid when it cannot be read.
Version databaseVersion(const QString &schema);
CheckResult checkSchemaVersion(const QString &schema);
// The first failure in the list's order; Connected when all pass.
CheckResult checkSchemaVersions(const QStringList &schemas);
// Every schema of expectedVersions(), in name order.
CheckResult checkSchemaVersions();

} // namespace Database
