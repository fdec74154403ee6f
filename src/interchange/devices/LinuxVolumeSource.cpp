/*
 * Lists the block-device mounts of the kernel's mount table, marks each as removable or not, and
 * emits changed() when that picture may differ. The marks come from sysfs until udisks2 has
 * answered GetManagedObjects, and from the objects cached in m_udisks after that. The constructor
 * subscribes to the signals before it asks, so that no change falls between the answer and the
 * first signal; takeManagedObjects merges the two and flips the switch. volumes() reads the mount
 * table afresh on each call.
 */
#include "interchange/devices/LinuxVolumeSource.h"

#include "LibraryLogging.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/sysmacros.h>

Q_DECLARE_METATYPE(UDisksInterfaces)
Q_DECLARE_METATYPE(UDisksObjects)

namespace {

// An attribute that cannot be opened reads as empty and so never equals "1". The kernel ends such
// a text with a newline, which the trimming removes before the comparison.
QByteArray readAttribute(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(64).trimmed();
}

// Buses whose disks come and go while the system runs.
bool isHotplugSubsystem(const QString &name)
{
    static const QStringList buses {QStringLiteral("usb"), QStringLiteral("ieee1394"), QStringLiteral("pcmcia"),
        QStringLiteral("mmc"), QStringLiteral("ccw")};
    return buses.contains(name);
}

const QString udisksService = QStringLiteral("org.freedesktop.UDisks2");
const QString udisksRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString objectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

} // namespace

LinuxVolumeSource::LinuxVolumeSource(
    const QString &mountTablePath, const QString &sysfsRoot, const QDBusConnection &bus, QObject *parent)
    : VolumeSource(parent)
    , m_tablePath(mountTablePath)
    , m_sysfsRoot(sysfsRoot)
    , m_table(mountTablePath)
    , m_bus(bus)
{
    // QtDBus has to know both map types before the slots are connected and the reply is read;
    // otherwise it can neither match the signals' signatures nor demarshal the answer.
    qDBusRegisterMetaType<UDisksInterfaces>();
    qDBusRegisterMetaType<UDisksObjects>();
    if (m_bus.isConnected()) {
        const bool added = m_bus.connect(udisksService, udisksRoot, objectManager, QStringLiteral("InterfacesAdded"),
            this, SLOT(onInterfacesAdded(QDBusObjectPath, UDisksInterfaces)));
        const bool removed = m_bus.connect(udisksService, udisksRoot, objectManager,
            QStringLiteral("InterfacesRemoved"), this, SLOT(onInterfacesRemoved(QDBusObjectPath, QStringList)));
        if (!added || !removed)
            qCWarning(lcLibrary) << "LinuxVolumeSource: cannot follow udisks2's drives:" << m_bus.lastError().message();
        // Asked without waiting: a missing udisks2 answers with an error, and sysfs stays.
        const QDBusMessage call = QDBusMessage::createMethodCall(
            udisksService, udisksRoot, objectManager, QStringLiteral("GetManagedObjects"));
        auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, &LinuxVolumeSource::onManagedObjects);
    }
    // Unbuffered, so that a later read from the start goes to the kernel and not to data QFile has
    // kept. If the open fails there is no notifier, and changed() comes from udisks2 alone.
    if (m_table.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_notifier = new QSocketNotifier(m_table.handle(), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LinuxVolumeSource::onTableChanged);
    } else {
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

void LinuxVolumeSource::onManagedObjects(QDBusPendingCallWatcher *watcher)
{
    // The watcher is still emitting finished() here, so it may only be deleted once control is
    // back in the event loop.
    watcher->deleteLater();
    const QDBusPendingReply<UDisksObjects> reply = *watcher;
    if (reply.isError()) {
        qCDebug(lcLibrary) << "LinuxVolumeSource: no udisks2, sysfs tells the removable disks:"
                           << reply.error().message();
        return;
    }
    takeManagedObjects(reply.value());
}

void LinuxVolumeSource::takeManagedObjects(const UDisksObjects &objects)
{
    // Signals that came first are kept; the answer fills in the rest.
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        // An object met for the first time gets an empty entry. If a signal has already brought
        // its Block interface, that one stays, and the answer adds, say, only Drive.
        UDisksInterfaces &known = m_udisks[it.key()];
        for (auto interface = it.value().constBegin(); interface != it.value().constEnd(); ++interface) {
            if (!known.contains(interface.key()))
                known.insert(interface.key(), interface.value());
        }
    }
    // Set even when the answer holds no objects: from here on volumes() no longer looks into
    // sysfs.
    m_udisksAnswered = true;
    emit changed();
}

void LinuxVolumeSource::onInterfacesAdded(const QDBusObjectPath &path, const UDisksInterfaces &interfaces)
{
    UDisksInterfaces &known = m_udisks[path];
    for (auto it = interfaces.constBegin(); it != interfaces.constEnd(); ++it)
        known.insert(it.key(), it.value());
    // Until the answer is in, volumes() does not use m_udisks, so there is nothing to announce
    // yet.
    if (m_udisksAnswered)
        emit changed();
}

void LinuxVolumeSource::onInterfacesRemoved(const QDBusObjectPath &path, const QStringList &interfaces)
{
    auto it = m_udisks.find(path);
    if (it == m_udisks.end())
        return;
    for (const QString &interface : interfaces)
        it->remove(interface);
    // An object without interfaces is dropped, so that unplugged drives leave no empty entries
    // behind.
    if (it->isEmpty())
        m_udisks.erase(it);
    if (m_udisksAnswered)
        emit changed();
}

bool LinuxVolumeSource::udisksRemovable(int major, int minor) const
{
    if (major < 0 || minor < 0)
        return false;
    // DeviceNumber holds both numbers packed into one: 8 and 17 become 8 * 256 + 17 = 2065.
    const quint64 number = makedev(unsigned(major), unsigned(minor));
    for (auto it = m_udisks.constBegin(); it != m_udisks.constEnd(); ++it) {
        const QVariantMap block = it.value().value(blockInterface);
        if (block.isEmpty() || block.value(QStringLiteral("DeviceNumber")).toULongLong() != number)
            continue;
        // The block object only names its drive; the removable flags are properties of that second
        // object. A path that is not in the cache gives an empty map, and the disk counts as
        // fixed.
        const QDBusObjectPath drivePath = qvariant_cast<QDBusObjectPath>(block.value(QStringLiteral("Drive")));
        const QVariantMap drive = m_udisks.value(drivePath).value(driveInterface);
        if (drive.isEmpty())
            return false;
        static const QStringList buses {QStringLiteral("usb"), QStringLiteral("ieee1394"), QStringLiteral("sdio")};
        return drive.value(QStringLiteral("Removable")).toBool()
            || drive.value(QStringLiteral("MediaRemovable")).toBool()
            || buses.contains(drive.value(QStringLiteral("ConnectionBus")).toString());
    }
    return false;
}

bool LinuxVolumeSource::isRemovableBlockDevice(const QString &sysfsRoot, int major, int minor)
{
    // Major 0 stands for mounts without a real block device, which have no entry in dev/block.
    if (major <= 0)
        return false;
    // For 8 and 17 this is dev/block/8:17, a link that resolves to a folder such as block/sdb/sdb1
    // below the disk's hardware. Numbers unknown to sysfs resolve to an empty path.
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
    // Climbs from the disk's parent folder to just below the sysfs root. The device path is
    // canonical, so the root must be too, or the prefix test would fail where the root is reached
    // through a link.
    for (QString at = QFileInfo(device).path(); at.startsWith(sysfs) && at.size() > sysfs.size();
         at = QFileInfo(at).path()) {
        // The link's target is named after the bus: one that ends in bus/usb gives usb.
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
        // Mounts on fixed disks stay in the list as well, with removable set to false.
        volume.removable = m_udisksAnswered ? udisksRemovable(entry.major, entry.minor)
                                            : isRemovableBlockDevice(m_sysfsRoot, entry.major, entry.minor);
        result << volume;
    }
    return result;
}
