/*
 * Reads the connection details of test servers from files beneath a root named by the environment,
 * and looks through /proc for the processes of given sessions and the TCP addresses they listen
 * on. The two lookups chain: the process ids found for the session leaders can be handed on to
 * find the listening sockets. Nothing is kept between calls, so each answer holds only for the
 * moment it was read. Failures come back as a reason, an empty list, zero or false.
 */
#include "TestFixtures.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <unistd.h>

namespace TestFixtures {

QString fixtureRoot()
{
    return qEnvironmentVariable("ZUREDI_TEST_FIXTURES");
}

// Fills the info from name/server.env, or leaves it not valid with a reason. Only the first equals
// sign divides a line, so "password=a=b" gives "a=b". Values are not trimmed, and a repeated key
// takes the last value.
static ServerInfo readServer(const QString &name)
{
    ServerInfo info;
    const QString root = fixtureRoot();
    if (root.isEmpty()) {
        info.reason = QStringLiteral("ZUREDI_TEST_FIXTURES is not set; run the test through ctest");
        return info;
    }
    QFile file(QDir(root).filePath(name + QStringLiteral("/server.env")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        info.reason = QStringLiteral("no server information at %1").arg(file.fileName());
        return info;
    }
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int eq = line.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign (-1) and those with an empty key (0).
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (key == QLatin1String("host"))
            info.host = value;
        else if (key == QLatin1String("port"))
            info.port = value.toUShort();
        else if (key == QLatin1String("user"))
            info.user = value;
        else if (key == QLatin1String("password"))
            info.password = value;
    }
    // toUShort gives 0 for text that is no number or is above 65535, so a bad port ends here too.
    // User and password may stay empty.
    info.valid = !info.host.isEmpty() && info.port != 0;
    if (!info.valid)
        info.reason = QStringLiteral("incomplete server information in %1").arg(file.fileName());
    return info;
}

ServerInfo mariadb()
{
    return readServer(QStringLiteral("mariadb"));
}

ServerInfo rabbitmq()
{
    return readServer(QStringLiteral("rabbitmq"));
}

// Matches on the session id, so a child that moved to another process group is still found, but
// one that began its own session is not. Processes that end during the walk are skipped.
QList<qint64> sessionProcesses(const QList<qint64> &leaders)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid pgrp session ...: the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // Counting starts after the last parenthesis: "42 (a) b) S 1 42 40" leaves "S 1 42 40",
        // where index 3 is the session, 40.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 3 && leaders.contains(fields.at(3).toLongLong()))
            found << pid;
    }
    return found;
}

namespace {

// "0100007F" (IPv4) or 32 hex digits (IPv6), each 32-bit word in the host's byte order.
QString kernelAddress(const QByteArray &hex)
{
    QByteArray bytes = QByteArray::fromHex(hex);
    // "0100007F" becomes the bytes 7F 00 00 01, thus 127.0.0.1.
    for (int word = 0; word + 4 <= bytes.size(); word += 4)
        std::reverse(bytes.begin() + word, bytes.begin() + word + 4);
    const auto dotted = [](const QByteArray &four) {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(quint8(four[0]))
            .arg(quint8(four[1]))
            .arg(quint8(four[2]))
            .arg(quint8(four[3]));
    };
    if (bytes.size() == 4)
        return dotted(bytes);
    if (bytes.size() != 16)
        return QString::fromLatin1(hex);
    if (bytes.left(10) == QByteArray(10, '\0') && bytes.mid(10, 2) == QByteArray(2, '\xff'))
        return QStringLiteral("::ffff:") + dotted(bytes.right(4));
    if (bytes.left(15) == QByteArray(15, '\0'))
        return bytes.at(15) == 0 ? QStringLiteral("::") : QStringLiteral("::") + QString::number(quint8(bytes[15]), 16);
    QStringList groups;
    // Runs of zero groups are written out here, as in "fe80:0:0:0", so compare such addresses in
    // that form.
    for (int i = 0; i < 16; i += 2)
        groups << QString::number(quint8(bytes[i]) << 8 | quint8(bytes[i + 1]), 16);
    return groups.join(QLatin1Char(':'));
}

} // namespace

// The net tables list the sockets of the whole network namespace, so rows are matched by inode to
// the descriptors the process holds. A socket shared by two of the processes is listed for each.
QList<Listener> listeners(const QList<qint64> &pids)
{
    QList<Listener> found;
    for (const qint64 pid : pids) {
        QSet<QByteArray> sockets;
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        // QDir leaves sockets out unless System is given.
        for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[256];
            const ssize_t length
                = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof(target) - 1);
            if (length <= 0)
                continue;
            // readlink writes no terminating null, so the length bounds the name.
            const QByteArray name(target, int(length));
            // "socket:[12345]" gives "12345": eight characters go in front and one behind.
            if (name.startsWith("socket:[") && name.endsWith(']'))
                sockets << name.mid(8, name.size() - 9);
        }
        for (const char *table : {"tcp", "tcp6"}) {
            QFile file(QStringLiteral("/proc/%1/net/%2").arg(pid).arg(QLatin1String(table)));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> lines = file.readAll().split('\n');
            // Row 0 is the header.
            for (int i = 1; i < lines.size(); ++i) {
                const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
                // sl local remote state tx:rx tr:when retransmits uid timeout inode
                if (fields.size() < 10 || fields.at(3) != "0A" || !sockets.contains(fields.at(9)))
                    continue;
                const QList<QByteArray> local = fields.at(1).split(':');
                Listener listener;
                listener.pid = pid;
                listener.address = kernelAddress(local.value(0));
                // The port is plain hex with no bytes to swap: "0CEA" is 3306.
                listener.port = quint16(local.value(1).toUInt(nullptr, 16));
                found << listener;
            }
        }
    }
    return found;
}

bool isLoopback(const QString &address)
{
    return address == QLatin1String("127.0.0.1") || address == QLatin1String("::ffff:127.0.0.1")
        || address == QLatin1String("::1");
}

// Zero stands for a file that cannot be opened or holds no number.
qint64 pidInFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().trimmed().toLongLong();
}

QString sourceDataPath(const QString &relative)
{
    return QDir(qEnvironmentVariable("ZUREDI_TEST_SOURCE_DIR")).filePath(relative);
}

bool runMariadbClient(const QString &socket, const QString &statements, QByteArray *rows)
{
    QProcess client;
    // The client takes --no-defaults only as its first option. No shell is involved, so the
    // statements need no quoting.
    client.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("-uroot"),
            QStringLiteral("-N"), QStringLiteral("-e"), statements});
    // Also false when the client could not be started; rows is then left untouched.
    if (!client.waitForFinished(30000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        qWarning() << client.readAllStandardError();
        return false;
    }
    *rows = client.readAllStandardOutput();
    return true;
}

} // namespace TestFixtures
