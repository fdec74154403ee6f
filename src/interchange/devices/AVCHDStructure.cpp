#include "interchange/devices/AVCHDStructure.h"

#include "LibraryLogging.h"

#include <QCoreApplication>

namespace {

const QString privateName = QStringLiteral("PRIVATE");

// Whether the folder holds an entry of that name, file or folder, matched ignoring case.
bool holdsEntry(const QDir &dir, const QString &name)
{
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool enterChain(QDir &dir, const QStringList &names)
{
    for (const QString &name : names) {
        if (!LeafStructure::enterDir(dir, name))
            return false;
    }
    return true;
}

} // namespace

AVCHDStructure::AVCHDStructure() = default;

AVCHDStructure::AVCHDStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

AVCHDStructure::~AVCHDStructure() = default;

DeviceInfo AVCHDStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "AVCHD");
    return info;
}

QString AVCHDStructure::getTypeName() const
{
    return typeName();
}

QString AVCHDStructure::typeName()
{
    return QStringLiteral("AVCHDStructure");
}

Util::FileType AVCHDStructure::containerType() const
{
    return Util::FileType::mp2ts();
}

QDir AVCHDStructure::videoDir() const
{
    QDir dir = rootDir();
    if (holdsEntry(dir, privateName))
        enterDir(dir, privateName);
    for (const char *name : {"AVCHD", "BDMV", "STREAM"})
        enterDir(dir, QString::fromLatin1(name));
    return dir;
}

QStringList AVCHDStructure::videoExts() const
{
    return {QStringLiteral("*.MTS")};
}

AVCHDGRPStructure::AVCHDGRPStructure() = default;

AVCHDGRPStructure::AVCHDGRPStructure(const QDir &root)
    : SimpleDeviceStructure(root)
{
}

AVCHDGRPStructure::~AVCHDGRPStructure() = default;

bool AVCHDGRPStructure::subfolderHoldsMovies(const QDir &folder)
{
    const QStringList subfolders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : subfolders) {
        QDir sub(folder);
        if (!sub.cd(name))
            continue;
        if (!sub.entryList({QStringLiteral("*.MOV")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

bool AVCHDGRPStructure::hasMediaFiles() const
{
    const QDir dir = videoDir();
    return dir.exists() && subfolderHoldsMovies(dir);
}

DeviceInfo AVCHDGRPStructure::deviceInfo() const
{
    DeviceInfo info;
    info.name = QCoreApplication::translate("Device", "AVCHDGRP");
    return info;
}

QString AVCHDGRPStructure::getTypeName() const
{
    return typeName();
}

QString AVCHDGRPStructure::typeName()
{
    return QStringLiteral("AVCHDGRPStructure");
}

Util::FileType AVCHDGRPStructure::containerType() const
{
    return Util::FileType::mov();
}

QDir AVCHDGRPStructure::videoDir() const
{
    QDir dir = rootDir();
    enterDir(dir, privateName);
    enterDir(dir, QStringLiteral("PANA_GRP"));
    return dir;
}

QStringList AVCHDGRPStructure::videoExts() const
{
    return {QStringLiteral("*.MOV")};
}

const AVCHDDeviceType AVCHDDeviceType::s_instance;

const AVCHDDeviceType *AVCHDDeviceType::instance()
{
    return &s_instance;
}

Structure *AVCHDDeviceType::tryTypeForDir(const QDir &dir) const
{
    QDir probe(dir);
    if (holdsEntry(probe, privateName) && !LeafStructure::enterDir(probe, privateName))
        return nullptr;
    if (!enterChain(probe, {QStringLiteral("AVCHD"), QStringLiteral("BDMV"), QStringLiteral("STREAM")}))
        return nullptr;
    return new AVCHDStructure(dir);
}

Structure *AVCHDDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<AVCHDStructure>(json);
}

const AVCHDGRPDeviceType AVCHDGRPDeviceType::s_instance;

const AVCHDGRPDeviceType *AVCHDGRPDeviceType::instance()
{
    return &s_instance;
}

Structure *AVCHDGRPDeviceType::tryTypeForDir(const QDir &dir) const
{
    QDir probe(dir);
    if (!enterChain(probe, {privateName, QStringLiteral("PANA_GRP")}))
        return nullptr;
    if (!AVCHDGRPStructure::subfolderHoldsMovies(probe))
        return nullptr;
    qCDebug(lcLibrary) << "AVCHDGRPDeviceType - treat as PanaGRP";
    return new AVCHDGRPStructure(dir);
}

Structure *AVCHDGRPDeviceType::tryTypeForJSON(const QVariant &json) const
{
    return importJSON<AVCHDGRPStructure>(json);
}
