/*
 * Turns the mount table into volumes and asks sysfs whether the disk under each is removable. The
 * open handle on the table serves to notice changes; after one, the signal goes out and volumes()
 * reads the table anew by its path, so the two share no read position. No volume list is kept
 * between calls.
 */
#include "model/devices/LinuxVolumeSource.h"

#include "LibraryLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

namespace {

QByteArray readAttribute(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A sysfs value ends in a newline: untrimmed, it would not equal the plain "1" it is compared
    // with.
    return file.read(64).trimmed();
}

// Buses whose disks come and go while the system runs.
bool isHotplugSubsystem(const QString &name)
{
    static const QStringList buses {QStringLiteral("usb"), QStringLiteral("ieee1394"), QStringLiteral("pcmcia"),
        QStringLiteral("mmc"), QStringLiteral("ccw")};
    return buses.contains(name);
}

} // namespace

LinuxVolumeSource::LinuxVolumeSource(const QString &mountTablePath, const QString &sysfsRoot, QObject *parent)
    : VolumeSource(parent)
    , m_tablePath(mountTablePath)
    , m_sysfsRoot(sysfsRoot)
    , m_table(mountTablePath)
{
    if (m_table.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_notifier = new QSocketNotifier(m_table.handle(), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LinuxVolumeSource::onTableChanged);
    } else {
        // Without the watch no change is announced, but volumes() can still be asked.
        qCWarning(lcLibrary) << "LinuxVolumeSource: cannot watch" << mountTablePath << m_table.errorString();
    }
}

LinuxVolumeSource::~LinuxVolumeSource() = default;

void LinuxVolumeSource::onTableChanged()
{
    // Reading the table from its start clears the condition until the next change.
    if (m_table.isOpen()) {
        m_table.seek(0);
        m_table.readAll();
    }
    emit changed();
}

bool LinuxVolumeSource::isRemovableBlockDevice(const QString &sysfsRoot, int major, int minor)
{
    // File systems with no block device behind them, such as tmpfs, have major number 0.
    if (major <= 0)
        return false;
    // For 8:17 the link is /sys/dev/block/8:17. Resolved, it is the device's real folder, whose
    // parents can be climbed; it is empty when there is no such device.
    const QString link = QStringLiteral("%1/dev/block/%2:%3").arg(sysfsRoot).arg(major).arg(minor);
    QString device = QFileInfo(link).canonicalFilePath();
    if (device.isEmpty())
        return false;
    // A partition's disk is its parent folder.
    if (QFileInfo::exists(device + QStringLiteral("/partition")))
        device = QFileInfo(device).path();
    if (readAttribute(device + QStringLiteral("/removable")) == "1")
        return true;
    // Hotplugged: some device above the disk is on a hotplug bus.
    const QString sysfs = QFileInfo(sysfsRoot).canonicalFilePath();
    // The climb begins above the disk and ends at the sysfs root, which the size test keeps out.
    // It catches disks on a USB bus whose own removable attribute reads 0.
    for (QString at = QFileInfo(device).path(); at.startsWith(sysfs) && at.size() > sysfs.size();
         at = QFileInfo(at).path()) {
        const QString subsystem = QFileInfo(at + QStringLiteral("/subsystem")).canonicalFilePath();
        if (!subsystem.isEmpty() && isHotplugSubsystem(QFileInfo(subsystem).fileName()))
            return true;
    }
    return false;
}

QList<VolumeSource::Volume> LinuxVolumeSource::volumes()
{
    QList<Volume> result;
    for (const MountEntry &entry : MountTable::read(m_tablePath)) {
        // Only whole file systems on block devices: bind mounts show a folder of another volume.
        if (!entry.source.startsWith(QLatin1String("/dev/")) || entry.root != QLatin1String("/"))
            continue;
        Volume volume;
        volume.rootPath = entry.mountPoint;
        // Mounts on fixed disks are listed too, with removable false.
        volume.removable = isRemovableBlockDevice(m_sysfsRoot, entry.major, entry.minor);
        result << volume;
    }
    return result;
}
