/*
 * Puts a card structure behind a stable object whose structure can be replaced while other threads
 * use it. A question first takes a shared pointer through structure(), under a short mutex, and
 * then runs through askStructure under the structure's own lock. combine and remove compute a new
 * structure, store it and refresh the cached device info if the object changed. The scanner at the
 * end uses the same helper to answer quick scans from card metadata, and reads the media file for
 * other modes.
 */
#include "interchange/devices/Device.h"

#include "LibraryLogging.h"
#include "interchange/devices/DeviceType.h"
#include "interchange/devices/DevicesMonitor.h"
#include "media/readers/ScanFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutexLocker>

namespace {

// Holds the structure's lock for the whole call of f, and the result is built before the lock is
// released. The lambdas here dereference the pointer, so the structure must not be null.
template<typename F>
auto askStructure(const StructurePtr &structure, F f) -> decltype(f(structure.data()))
{
    StructureLocker locker(structure.data());
    return f(structure.data());
}

} // namespace

Device::Device(const QDir &root)
    : Device(root, DeviceType::structureForDir(root))
{
}

Device::Device(const QDir &root, StructurePtr structure)
    : m_root(root)
    , m_userName(QCoreApplication::translate("Device", "[unknown]"))
    , m_structure(structure ? structure : DeviceType::structureForDir(root))
{
    m_fullSearchAllowed = true;
    m_info = askStructure(m_structure, [](Structure *s) { return s->deviceInfo(); });
    // Needs m_info, so the info is fetched first. Later changes of structure do not recompute this
    // flag; only its setter does.
    m_fullSearchAllowed = !m_info.noFullSearch;
    qCDebug(lcLibrary) << "Created Device:" << m_root.absolutePath();
}

Device::~Device() = default;

StructurePtr Device::structure() const
{
    // The mutex covers just the copying of the pointer. The copy keeps the structure alive for the
    // caller even if setStructure replaces it a moment later.
    QMutexLocker locker(&m_structureMutex);
    return m_structure;
}

void Device::setStructure(const StructurePtr &structure)
{
    QMutexLocker locker(&m_structureMutex);
    m_structure = structure;
}

bool Device::combine(const Device *other)
{
    const StructurePtr old = structure();
    const StructurePtr otherStructure = other ? other->structure() : StructurePtr();
    // Runs without m_structureMutex, so other threads can still fetch the old structure while the
    // combining takes its time.
    const StructurePtr combined = askStructure(old, [&](Structure *s) { return s->combine(otherStructure); });
    // Null means the two cannot be combined, and this device stays as it is.
    if (!combined)
        return false;
    setStructure(combined);
    // The same object coming back counts as no change, so the cached info is kept and the caller
    // hears false.
    if (combined.data() == old.data())
        return false;
    m_info = askStructure(combined, [](Structure *s) { return s->deviceInfo(); });
    return true;
}

bool Device::remove(const Device *other)
{
    const StructurePtr old = structure();
    const StructurePtr otherStructure = other ? other->structure() : StructurePtr();
    StructurePtr rest = askStructure(old, [&](Structure *s) { return s->remove(otherStructure); });
    if (!rest) {
        // Nothing of this card is left without the other: keep the leaf that is this device's
        // own card rather than whichever leaf comes first, which may be the card that went.
        const QList<StructurePtr> leaves = old->leaves();
        const QString root = m_root.absolutePath();
        for (const StructurePtr &leaf : leaves) {
            if (leaf->rootDir().absolutePath() == root) {
                rest = leaf;
                break;
            }
        }
        // Reached when no leaf has this device's root; first() requires the list to hold at least
        // one leaf.
        if (!rest)
            rest = leaves.first();
    }
    setStructure(rest);
    if (rest.data() == old.data())
        return false;
    m_info = askStructure(rest, [](Structure *s) { return s->deviceInfo(); });
    return true;
}

bool Device::isUnknownStructure() const
{
    return askStructure(structure(), [](Structure *s) { return s->isUnknown(); });
}

QList<StructureAssetPtr> Device::assets() const
{
    return askStructure(structure(), [](Structure *s) { return s->assets(); });
}

Media::FileDataResult Device::clipData(const QString &path) const
{
    return askStructure(structure(), [&](Structure *s) { return s->clipData(path); });
}

QString Device::proxyFileForVideoFile(const QString &path) const
{
    return askStructure(structure(), [&](Structure *s) { return s->proxyFileForVideoFile(path); });
}

QString Device::clipNameForVideoFile(const QString &path) const
{
    return askStructure(structure(), [&](Structure *s) { return s->clipNameForVideoFile(path); });
}

QVariant Device::metaDataForVideoFile(const QString &path, const QString &elementPath, QVariant::Type type) const
{
    return askStructure(structure(), [&](Structure *s) { return s->metaDataForVideoFile(path, elementPath, type); });
}

QString Device::metaDataFile(const QString &path) const
{
    return askStructure(structure(), [&](Structure *s) { return s->metaDataFile(path); });
}

Maybe<AssetIO::ImportExportFormat> Device::metaDataImportFormat() const
{
    return askStructure(structure(), [](Structure *s) { return s->metaDataImportFormat(); });
}

bool Device::isValid() const
{
    // One copy serves both the null test and the question, so a swap in between cannot make them
    // see different structures.
    const StructurePtr current = structure();
    return current && askStructure(current, [](Structure *s) { return s->isValid(); });
}

namespace Devices {

Media::FileDataResult ScanFile::scan(const Media::ClipFiles &files, ScanMode mode) const
{
    const QString path = files.primary().toLocalFile();
    if (mode == QuickScan) {
        // The device list and the device's structure are taken under the monitor's lock; the
        // structure is then asked under its own.
        const StructurePtr structure = DevicesMonitor::existingInstance()
            ? DevicesMonitor::existingInstance()->structureContainingAbsolutePath(path)
            : StructurePtr();
        // Without a monitor, or with no device holding the path, a quick scan gives an empty
        // result and does not fall back to reading the media.
        if (!structure)
            return Media::FileDataResult();
        return askStructure(structure, [&](Structure *s) { return s->clipData(path); });
    }
    // The caller's files are const, so the container type is settled on a copy, and only when it
    // is still ambiguous.
    Media::ClipFiles copy(files);
    if (copy.containerType().isAmbiguous())
        copy.setContainerType(Util::FileType::fromInfoOrContent(QFileInfo(path)));
    // The namespace is needed here: plain ScanFile would name the class this method belongs to.
    const Media::ScanFile scanner(true, 0, false);
    return scanner.scan(copy, QuickScan);
}

} // namespace Devices
