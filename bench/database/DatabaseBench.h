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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace DatabaseBench {

// A parameter or result bound to an int.
inline MYSQL_BIND intBind(int &value)
{
    MYSQL_BIND bind;
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = MYSQL_TYPE_LONG;
    bind.buffer = &value;
    return bind;
}

// A parameter bound to the text, as it is now: its length is stored in length.
inline MYSQL_BIND textBind(std::string &text, unsigned long &length, enum_field_types type = MYSQL_TYPE_STRING)
{
    MYSQL_BIND bind;
    std::memset(&bind, 0, sizeof bind);
    bind.buffer_type = type;
    bind.buffer = text.data();
    bind.buffer_length = text.size();
    length = text.size();
    bind.length = &length;
    return bind;
}

// A prepared statement on a C client whose result columns are all fetched as text.
struct TextStatement
{
    MYSQL_STMT *stmt = nullptr;
    std::vector<std::string> cells;
    std::vector<unsigned long> lengths;
    std::vector<my_bool> nulls;
    std::vector<MYSQL_BIND> results;

    bool prepare(MYSQL *client, const std::string &text)
    {
        stmt = mysql_stmt_init(client);
        if (!stmt || mysql_stmt_prepare(stmt, text.data(), text.size()) != 0)
            return false;
        const unsigned columns = mysql_stmt_field_count(stmt);
        cells.assign(columns, std::string(256, '\0'));
        lengths.assign(columns, 0);
        nulls.assign(columns, 0);
        results.assign(columns, MYSQL_BIND());
        for (unsigned i = 0; i < columns; ++i) {
            std::memset(&results[i], 0, sizeof(MYSQL_BIND));
            results[i].buffer_type = MYSQL_TYPE_STRING;
            results[i].buffer = cells[i].data();
            results[i].buffer_length = cells[i].size();
            results[i].length = &lengths[i];
            results[i].is_null = &nulls[i];
        }
        return true;
    }
    // Runs with the parameters and copies every row out; the number of rows, -1 on failure.
    int execute(MYSQL_BIND *parameters, std::vector<std::vector<std::string>> *rows = nullptr)
    {
        if ((parameters && mysql_stmt_bind_param(stmt, parameters) != 0) || mysql_stmt_execute(stmt) != 0)
            return -1;
        if (results.empty())
            return 0;
        if (mysql_stmt_bind_result(stmt, results.data()) != 0 || mysql_stmt_store_result(stmt) != 0)
            return -1;
        int count = 0;
        while (true) {
            const int status = mysql_stmt_fetch(stmt);
            if (status != 0 && status != MYSQL_DATA_TRUNCATED)
                break;
            if (rows) {
                std::vector<std::string> row;
                row.reserve(cells.size());
                for (size_t i = 0; i < cells.size(); ++i)
                    row.emplace_back(cells[i].data(), nulls[i] ? 0 : std::min<size_t>(lengths[i], cells[i].size()));
                rows->push_back(std::move(row));
            }
            ++count;
        }
        mysql_stmt_free_result(stmt);
        return count;
    }
    ~TextStatement()
    {
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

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
