/*
 * Starts the test executable again as a child, gives up root there, and carries the child's
 * findings back as key=value lines. run() passes a flag, a case name and arguments; runIfChild()
 * recognises the flag in the new process, drops privileges and calls the case. The case prints
 * through report(), and run() collects the lines by key.
 */
#include "UnprivilegedChild.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <cstdio>

#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace UnprivilegedChild {

namespace {

const char childFlag[] = "--unprivileged-child";

// Returns true straight away when the process is not root.
bool dropPrivileges()
{
    if (::geteuid() != 0)
        return true;
    const passwd *nobody = ::getpwnam("nobody");
    // Falls back to the number 65534 where the system has no such account.
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    // The order matters: once setuid() has given up root, the process may no longer change its
    // groups.
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        return false;
    // Changing the user makes the process undumpable, which stops the leak checker
    // from inspecting it.
    ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
    return ::geteuid() != 0 && ::getuid() != 0;
}

} // namespace

void report(const QString &key, const QString &value)
{
    QString line = value;
    // A raw newline would split one value into two lines for the parent.
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("%s=%s\n", key.toUtf8().constData(), line.toUtf8().constData());
    std::fflush(stdout);
}

int runIfChild(int argc, char **argv, const QMap<QString, Case> &cases)
{
    if (argc < 3 || qstrcmp(argv[1], childFlag) != 0)
        return -1;
    if (!dropPrivileges()) {
        report(QStringLiteral("skip"), QStringLiteral("cannot change to an ordinary user"));
        return skipExitCode;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    QStringList arguments;
    for (int i = 3; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Checked after the drop, so the answer is that of the ordinary user: a path below a folder
    // closed to others leads to a skip, not a false failure.
    for (const QString &argument : qAsConst(arguments)) {
        if (argument.startsWith(QLatin1Char('/')) && ::access(QFile::encodeName(argument).constData(), F_OK) != 0) {
            report(QStringLiteral("skip"), QStringLiteral("an ordinary user cannot reach ") + argument);
            return skipExitCode;
        }
    }
    const auto found = cases.constFind(name);
    if (found == cases.constEnd()) {
        report(QStringLiteral("error"), QStringLiteral("unknown case ") + name);
        return 3;
    }
    return found.value()(arguments);
}

Result run(const QString &caseName, const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList {QLatin1String(childFlag), caseName} + arguments);
    Result result;
    // -1 waits without a time limit.
    if (!child.waitForFinished(-1)) {
        child.kill();
        child.waitForFinished();
        result.output = QStringLiteral("child did not finish: ") + child.errorString();
        return result;
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    result.output = out + QString::fromUtf8(child.readAllStandardError());
    // A crashed child has no exit code of its own, so it is given -1.
    result.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Splits at the first equals sign, so "a=b=c" gives key a and value b=c. Lines without a
        // key stay in output alone.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            result.values[line.left(equals)].append(line.mid(equals + 1));
    }
    return result;
}

void openUp(const QString &path)
{
    QFile::setPermissions(path,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
}

} // namespace UnprivilegedChild
