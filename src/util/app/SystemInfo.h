#pragma once

#include <QString>
#include <QStringList>

// Facts about the operating system and the machine, read from the system on each call.
class SystemInfo
{
public:
    // The files the queries read; tests point them elsewhere.
    struct Paths
    {
        QString machineInfo = QStringLiteral("/etc/machine-info");
        QStringList osRelease = {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")};
    };

    static SystemInfo *instance();

    SystemInfo();
    explicit SystemInfo(const Paths &paths);

    // The distribution's name and version, e.g. "Debian GNU/Linux 12 (bookworm)".
    QString osVersion() const;
    // The system as a user-agent fragment, e.g. "X11; Linux x86_64".
    QString osUserAgent() const;
    qint64 totalRAM() const;
    qint64 totalSwap() const;
    qint64 usedRAM() const;
    qint64 usedSwap() const;
    // The pretty host name of /etc/machine-info, else the host name.
    QString computerName() const;
    QString hostName() const;
    // Kernel name and release, e.g. "Linux 6.1.0-13-amd64".
    QString kernel() const;
    quint8 cpuCount() const;
    quint8 physicalCpuCoreCount() const;
    quint8 logicalCpuCoreCount() const;
    qint64 processRAM() const;
    QString cpuModel() const;
    QString motherboard() const;
    double cpuMHz() const;

    // The count physicalCpuCoreCount answers from the online and configured processor counts
    // (0 or negative when unknown): at least 1, at most 255.
    static quint8 processorCount(long available, long configured);

private:
    Paths m_paths;
};
