#include "TestFixtures.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>

namespace TestFixtures {

QString fixtureRoot()
{
    return qEnvironmentVariable("ZUREDI_TEST_FIXTURES");
}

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

QString sourceDataPath(const QString &relative)
{
    return QDir(qEnvironmentVariable("ZUREDI_TEST_SOURCE_DIR")).filePath(relative);
}

bool runMariadbClient(const QString &socket, const QString &statements, QByteArray *rows)
{
    QProcess client;
    client.start(QStringLiteral("mariadb"),
        {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + socket, QStringLiteral("-uroot"),
            QStringLiteral("-N"), QStringLiteral("-e"), statements});
    if (!client.waitForFinished(30000) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0) {
        qWarning() << client.readAllStandardError();
        return false;
    }
    *rows = client.readAllStandardOutput();
    return true;
}

} // namespace TestFixtures
