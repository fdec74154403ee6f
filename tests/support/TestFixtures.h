#pragma once

#include <QString>

// Where the servers started by the CTest fixtures listen, read from the files the
// fixture scripts leave in their folders.
namespace TestFixtures {

struct ServerInfo
{
    bool valid = false;
    QString host;
    quint16 port = 0;
    QString user;
    QString password;
    QString reason; // why the information is missing, when it is
};

QString fixtureRoot();
ServerInfo mariadb();
ServerInfo rabbitmq();

// Runs SQL statements through the mariadb client as root on a server's socket; the rows it
// prints (tab-separated, no column names) into *rows. False, with the client's errors as a
// warning, when it fails.
bool runMariadbClient(const QString &socket, const QString &statements, QByteArray *rows);

// A folder of test data under tests/ in the source tree.
QString sourceDataPath(const QString &relative);

} // namespace TestFixtures
