/*
 * Decides which of two structures a Sony FS5 card gets. A folder must hold both trees below
 * PRIVATE; whether XDROOT/Clip has files then picks the XDCAM or the AVCHD structure. Saved JSON
 * is offered to both types in turn.
 */
#include "interchange/devices/SonyFS5DeviceType.h"

#include "LibraryLogging.h"
#include "interchange/devices/AVCHDStructure.h"
#include "interchange/devices/XDCamStructure.h"

namespace {

bool holdsEntry(const QDir &dir, const QString &name)
{
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

const SonyFS5DeviceType *SonyFS5DeviceType::instance()
{
    static const SonyFS5DeviceType type;
    return &type;
}

Structure *SonyFS5DeviceType::tryTypeForDir(const QDir &dir) const
{
    if (!holdsEntry(dir, QStringLiteral("PRIVATE")))
        return nullptr;
    // enterDir() moves the directory passed to it, so the probes work on copies and dir stays at
    // the card's root.
    QDir probe(dir);
    for (const char *name : {"PRIVATE", "AVCHD", "BDMV", "STREAM"}) {
        if (!LeafStructure::enterDir(probe, QString::fromLatin1(name)))
            return nullptr;
    }
    QDir xdroot(dir);
    if (!LeafStructure::enterDir(xdroot, QStringLiteral("PRIVATE"))
        || !LeafStructure::enterDir(xdroot, QStringLiteral("XDROOT")))
        return nullptr;
    QDir clips(xdroot);
    if (!LeafStructure::enterDir(clips, QStringLiteral("Clip")))
        return nullptr;
    // The two structures get different roots. For a card at /card, an empty Clip folder gives an
    // AVCHD structure at /card, while one clip file in it gives an XDCAM structure at
    // /card/PRIVATE/XDROOT.
    if (clips.entryList({QStringLiteral("*.*")}, QDir::Files).isEmpty()) {
        qCDebug(lcLibrary) << "SonyFS5DeviceType - treating as AVCHD";
        return new AVCHDStructure(dir);
    }
    qCDebug(lcLibrary) << "SonyFS5DeviceType - treating as XDCAM";
    return new XDCamStructure(xdroot);
}

Structure *SonyFS5DeviceType::tryTypeForJSON(const QVariant &json) const
{
    if (Structure *structure = importJSON<XDCamStructure>(json))
        return structure;
    return importJSON<AVCHDStructure>(json);
}
