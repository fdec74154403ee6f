// What the Linux volume source reads from outside: a mount table, the sysfs attributes of the
// disk behind its first mount (removable, partition, the bus of a device above it) and udisks2's
// answer about its block devices and drives, all from the fuzzed bytes. Reaches
// LinuxVolumeSource.cpp (its sysfs reading and its reading of udisks2's objects) and the mount
// table it is built on. Every volume must be a mount of the table; sysfs never calls a disk of
// major number 0 removable.
#include "FuzzSupport.h"
#include "interchange/devices/LinuxVolumeSource.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "fuzz_model_linux_volumes";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

// A value udisks2 could send where a property is expected: the kinds D-Bus carries.
QVariant anyValue(QDataStream &in)
{
    quint8 kind = 0;
    in >> kind;
    switch (kind % 6) {
    case 0: {
        quint64 number = 0;
        in >> number;
        return QVariant::fromValue(number);
    }
    case 1: {
        bool flag = false;
        in >> flag;
        return flag;
    }
    case 2: {
        QString text;
        in >> text;
        return text;
    }
    case 3: {
        QString path;
        in >> path;
        return QVariant::fromValue(QDBusObjectPath(path));
    }
    case 4: {
        qint32 number = 0;
        in >> number;
        return number;
    }
    default:
        return QVariant();
    }
}

UDisksObjects objectsFrom(QDataStream &in)
{
    static const QStringList interfaces {QStringLiteral("org.freedesktop.UDisks2.Block"),
        QStringLiteral("org.freedesktop.UDisks2.Drive"), QStringLiteral("org.freedesktop.UDisks2.Filesystem")};
    static const QStringList keys {QStringLiteral("DeviceNumber"), QStringLiteral("Drive"), QStringLiteral("Removable"),
        QStringLiteral("MediaRemovable"), QStringLiteral("ConnectionBus")};
    UDisksObjects objects;
    quint8 count = 0;
    in >> count;
    for (int i = 0; i < count % 8 && in.status() == QDataStream::Ok; ++i) {
        QString path;
        quint8 interface = 0;
        quint8 properties = 0;
        in >> path >> interface >> properties;
        QVariantMap map;
        for (int j = 0; j < properties % 6 && in.status() == QDataStream::Ok; ++j) {
            quint8 key = 0;
            in >> key;
            map.insert(keys.at(key % keys.size()), anyValue(in));
        }
        objects[QDBusObjectPath(path)].insert(interfaces.at(interface % interfaces.size()), map);
    }
    return objects;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    QTemporaryDir dir;
    const QDir root(dir.path());
    QDataStream in(fuzzBytes(data, size));
    in.setVersion(QDataStream::Qt_5_15);
    QByteArray table;
    QByteArray removable;
    QString bus;
    bool partition = false;
    bool useUDisks = false;
    in >> table >> removable >> bus >> partition >> useUDisks;
    const QString tablePath = root.filePath(QStringLiteral("mountinfo"));
    writeFile(tablePath, table);

    const QList<MountEntry> entries = MountTable::read(tablePath);
    // The sysfs of the first mount's disk, as the kernel lays it out.
    const QString sysfs = root.filePath(QStringLiteral("sys"));
    if (!entries.isEmpty() && entries.first().major >= 0 && entries.first().minor >= 0) {
        const MountEntry &first = entries.first();
        QString busName = bus;
        busName.remove(QLatin1Char('/')).remove(QChar(0));
        if (busName.isEmpty() || busName == QLatin1String(".") || busName == QLatin1String(".."))
            busName = QStringLiteral("pci");
        const QString controller = sysfs + QStringLiteral("/devices/ctl");
        const QString disk = controller + QStringLiteral("/block/sdz");
        const QString device = partition ? disk + QStringLiteral("/sdz1") : disk;
        QDir().mkpath(device);
        QDir().mkpath(sysfs + QStringLiteral("/bus/") + busName);
        QDir().mkpath(sysfs + QStringLiteral("/dev/block"));
        QFile::link(sysfs + QStringLiteral("/bus/") + busName, controller + QStringLiteral("/subsystem"));
        writeFile(disk + QStringLiteral("/removable"), removable);
        if (partition)
            writeFile(device + QStringLiteral("/partition"), "1\n");
        QFile::link(device, sysfs + QStringLiteral("/dev/block/%1:%2").arg(first.major).arg(first.minor));
    }

    LinuxVolumeSource source(tablePath, sysfs, QDBusConnection(QStringLiteral("none")));
    if (useUDisks) {
        source.takeManagedObjects(objectsFrom(in));
        check(source.usesUDisks());
        // Signals after the answer change what is known.
        const UDisksObjects more = objectsFrom(in);
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            QMetaObject::invokeMethod(&source, "onInterfacesAdded", Qt::DirectConnection,
                Q_ARG(QDBusObjectPath, it.key()), Q_ARG(UDisksInterfaces, it.value()));
        // Read name by name: a list's count in the stream would make QDataStream reserve it whole.
        QStringList gone;
        quint8 count = 0;
        in >> count;
        for (int i = 0; i < count % 4 && in.status() == QDataStream::Ok; ++i) {
            QString name;
            in >> name;
            gone << name;
        }
        if (!more.isEmpty())
            QMetaObject::invokeMethod(&source, "onInterfacesRemoved", Qt::DirectConnection,
                Q_ARG(QDBusObjectPath, more.firstKey()), Q_ARG(QStringList, gone));
    }
    const QList<VolumeSource::Volume> volumes = source.volumes();
    check(volumes.size() <= entries.size());
    int at = 0;
    for (const VolumeSource::Volume &volume : volumes) {
        while (at < entries.size() && entries.at(at).mountPoint != volume.rootPath)
            ++at;
        check(at < entries.size());
        if (!useUDisks && entries.at(at).major <= 0)
            check(!volume.removable);
        ++at;
    }
    return 0;
}
