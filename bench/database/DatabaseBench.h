#pragma once

// What the database benchmarks share: a MariaDB server of their own (unless ZUREDI_TEST_FIXTURES
// names the fixture's), the program's connection and a C client on it, the tables filled before
// the figures and emptied after, and the server stopped whatever failed on the way.

#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <mysql.h>

#include <cstdio>
#include <functional>

namespace DatabaseBench {

struct Run
{
    // A private server gets the test schema first.
    bool schema = false;
    std::function<bool()> fill;
    // Whatever fill made, also after a failed fill.
    std::function<void()> empty;
    std::function<int(int argc, char **argv)> measure;
};

inline int main(int argc, char **argv, TestFixtures::ServerInfo &server, MYSQL *&client, const Run &run)
{
    QCoreApplication app(argc, argv);

    QTemporaryDir own;
    const bool startOwn = qEnvironmentVariableIsEmpty("ZUREDI_TEST_FIXTURES");
    const QString script = QStringLiteral(ZUREDI_MARIADB_FIXTURE);
    const QString folder = own.filePath(QStringLiteral("mariadb"));
    // The connection reads its options from the settings: kept out of the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(own.filePath(QStringLiteral("config"))));
    if (startOwn) {
        qputenv("ZUREDI_TEST_FIXTURES", QFile::encodeName(own.path()));
        const QDir fixtures = QFileInfo(script).dir();
        if (QProcess::execute(script, {QStringLiteral("start"), folder}) != 0
            || (run.schema
                && QProcess::execute(fixtures.filePath(QStringLiteral("mariadb-schema")),
                       {folder, fixtures.filePath(QStringLiteral("schema.sql"))})
                    != 0)) {
            fprintf(stderr, "could not start a MariaDB server%s\n", run.schema ? " with the test schema" : "");
            QProcess::execute(script, {QStringLiteral("stop"), folder});
            return 1;
        }
    }
    int result = 1;
    server = TestFixtures::mariadb();
    if (server.valid) {
        Database::Connection *connection = Database::Connection::instance();
        connection->setHost(QHostAddress(server.host));
        connection->setPort(server.port);
        connection->setUsername(server.user);
        connection->setPassword(server.password);
        client = mysql_init(nullptr);
        const bool clientOpen
            = mysql_real_connect(client, server.host.toUtf8().constData(), server.user.toUtf8().constData(),
                  server.password.toUtf8().constData(), nullptr, server.port, nullptr, 0)
            != nullptr;
        if (clientOpen && run.fill())
            result = run.measure(argc, argv);
        else
            fprintf(stderr, "could not prepare the tables: %s\n", mysql_error(client));
        if (run.empty)
            run.empty();
        mysql_close(client);
        Database::Connection::remove();
    } else {
        fprintf(stderr, "no server: %s\n", qPrintable(server.reason));
    }
    if (startOwn)
        QProcess::execute(script, {QStringLiteral("stop"), folder});
    mysql_library_end();
    return result;
}

} // namespace DatabaseBench
