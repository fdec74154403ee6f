#include "util/app/SystemInfo.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QFile>
#include <QMap>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Stands for the figures the system does not provide.
const qint64 notProvided = 0x80000000LL;

// Reads a file of KEY=value lines as os-release(5) and machine-info(5) describe them: "#" starts a
// comment, values may be in double quotes (with backslash escapes) or single quotes. A missing
// file gives an empty map without a message.
QMap<QString, QString> readAssignments(const QString &path)
{
    QMap<QString, QString> values;
    QFile file(path);
    if (!file.exists())
        return values;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary) << "SystemInfo: cannot read" << path << file.errorString();
        return values;
    }
    const QByteArray data = file.readAll();
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    if (state.invalidChars > 0) {
        qCWarning(lcLibrary) << "SystemInfo: not valid UTF-8:" << path;
        return values;
    }

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) {
            const QString quoted = value.mid(1, value.size() - 2);
            value.clear();
            for (int i = 0; i < quoted.size(); ++i) {
                if (quoted.at(i) == QLatin1Char('\\') && i + 1 < quoted.size())
                    ++i;
                value += quoted.at(i);
            }
        } else if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))) {
            value = value.mid(1, value.size() - 2);
        }
        values.insert(key, value);
    }
    return values;
}

bool readSysinfo(struct sysinfo *info, const char *caller)
{
    if (::sysinfo(info) == 0)
        return true;
    qCWarning(lcLibrary) << caller << "sysinfo failed:" << std::strerror(errno);
    return false;
}

bool readUname(struct utsname *name)
{
    if (::uname(name) == 0)
        return true;
    qCWarning(lcLibrary) << "SystemInfo: uname failed:" << std::strerror(errno);
    return false;
}

} // namespace

SystemInfo *SystemInfo::instance()
{
    static SystemInfo info;
    return &info;
}

SystemInfo::SystemInfo()
    : m_paths()
{
}

SystemInfo::SystemInfo(const Paths &paths)
    : m_paths(paths)
{
}

QString SystemInfo::osVersion() const
{
    for (const QString &path : m_paths.osRelease) {
        if (!QFile::exists(path))
            continue;
        const QMap<QString, QString> release = readAssignments(path);
        const QString pretty = release.value(QStringLiteral("PRETTY_NAME"));
        if (!pretty.isEmpty())
            return pretty;
        const QString name
            = QStringLiteral("%1 %2")
                  .arg(release.value(QStringLiteral("NAME")), release.value(QStringLiteral("VERSION_ID")))
                  .trimmed();
        if (!name.isEmpty())
            return name;
        break;
    }
    struct utsname name;
    if (readUname(&name))
        return QStringLiteral("%1 %2").arg(QString::fromUtf8(name.sysname), QString::fromUtf8(name.release));
    return QStringLiteral("Linux");
}

QString SystemInfo::osUserAgent() const
{
    struct utsname name;
    const QString machine = readUname(&name) ? QString::fromUtf8(name.machine) : QString();
    return QStringLiteral("X11; Linux %1").arg(machine).trimmed();
}

qint64 SystemInfo::totalRAM() const
{
    struct sysinfo info;
    if (!readSysinfo(&info, "SystemInfo::totalRAM:"))
        return 0;
    return qint64(info.totalram) * info.mem_unit;
}

qint64 SystemInfo::totalSwap() const
{
    struct sysinfo info;
    if (!readSysinfo(&info, "SystemInfo::totalSwap:"))
        return 0;
    return qint64(info.totalswap) * info.mem_unit;
}

qint64 SystemInfo::usedRAM() const
{
    qCWarning(lcLibrary) << "SystemInfo::usedRAM: implement me";
    return notProvided;
}

qint64 SystemInfo::usedSwap() const
{
    qCWarning(lcLibrary) << "SystemInfo::usedSwap: implement me";
    return notProvided;
}

QString SystemInfo::computerName() const
{
    const QString pretty = readAssignments(m_paths.machineInfo).value(QStringLiteral("PRETTY_HOSTNAME"));
    return pretty.isEmpty() ? hostName() : pretty;
}

QString SystemInfo::hostName() const
{
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof(name) - 1) != 0) {
        qCWarning(lcLibrary) << "SystemInfo::hostName: gethostname failed:" << std::strerror(errno);
        return QString();
    }
    return QString::fromUtf8(name);
}

QString SystemInfo::kernel() const
{
    struct utsname name;
    if (!readUname(&name))
        return QString();
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(name.sysname), QString::fromUtf8(name.release));
}

quint8 SystemInfo::cpuCount() const
{
    return 0;
}

quint8 SystemInfo::physicalCpuCoreCount() const
{
    return processorCount(::sysconf(_SC_NPROCESSORS_ONLN), ::sysconf(_SC_NPROCESSORS_CONF));
}

quint8 SystemInfo::logicalCpuCoreCount() const
{
    return 0;
}

qint64 SystemInfo::processRAM() const
{
    return 0;
}

QString SystemInfo::cpuModel() const
{
    return QString();
}

QString SystemInfo::motherboard() const
{
    return QString();
}

double SystemInfo::cpuMHz() const
{
    return 0.0;
}

quint8 SystemInfo::processorCount(long available, long configured)
{
    const long count = available > 0 ? available : configured;
    if (count <= 0)
        return 1;
    // The result is 8 bits wide: a larger machine reports the most it can rather than a wrapped count.
    return quint8(std::min(count, 255L));
}
