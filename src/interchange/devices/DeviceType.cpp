/*
 * Decides which card structure fits a folder or a saved JSON value by asking the device types one
 * after another. getDeviceTypes fixes the order, and two process-wide switches decide whether the
 * image-folder and plain-folder types take part. Folder detection may prefer a later match that
 * has media, while JSON restoring takes the first type that accepts the value.
 */
#include "interchange/devices/DeviceType.h"

#include "LibraryLogging.h"
#include "interchange/devices/AVCHDStructure.h"
#include "interchange/devices/ArriRawStructure.h"
#include "interchange/devices/CanonXFStructure.h"
#include "interchange/devices/DCFStructure.h"
#include "interchange/devices/DriftStructure.h"
#include "interchange/devices/FolderStructure.h"
#include "interchange/devices/GFCAMStructure.h"
#include "interchange/devices/IkegamiFieldPakStructure.h"
#include "interchange/devices/ImageSequenceStructure.h"
#include "interchange/devices/JVCStructure.h"
#include "interchange/devices/P2Structure.h"
#include "interchange/devices/R3DStructure.h"
#include "interchange/devices/SonyFS5DeviceType.h"
#include "interchange/devices/SonyHVRStructure.h"
#include "interchange/devices/UnknownStructure.h"
#include "interchange/devices/XDCamEXStructure.h"
#include "interchange/devices/XDCamStructure.h"

#include <atomic>

namespace {

// Plain process-wide switches, as the detection order reads them; atomic only so a detection
// on a generator worker never races the monitor's switch.
std::atomic<bool> g_treatImageFoldersAsImageSequences {true};
// Off at the start, so FolderDeviceType is not asked until allowFolderStructures turns it on.
std::atomic<bool> g_allowFolderStructures {false};

} // namespace

DeviceType::~DeviceType() = default;

void DeviceType::warnImportFailed(const QString &typeName)
{
    qCWarning(lcLibrary) << "Failed to import JSON for" << typeName;
}

void DeviceType::treatImageFoldersAsImageSequences(bool treat)
{
    g_treatImageFoldersAsImageSequences = treat;
}

void DeviceType::allowFolderStructures(bool allow)
{
    g_allowFolderStructures = allow;
}

bool DeviceType::imageFoldersTreatedAsImageSequences()
{
    return g_treatImageFoldersAsImageSequences;
}

bool DeviceType::folderStructuresAllowed()
{
    return g_allowFolderStructures;
}

// Built anew on each call, so a changed switch applies from the next detection. The pointers refer
// to static instances and must not be deleted.
QList<const DeviceType *> DeviceType::getDeviceTypes()
{
    QList<const DeviceType *> types;
    // The specific kinds before the catch-alls: Drift before the generic DCF pattern that also
    // matches its folder, and the frame folders last but for plain folders and the unknown format.
    types << P2DeviceType::instance() << SonyFS5DeviceType::instance();
    types << XDCamEXDeviceType::instance() << XDCamDeviceType::instance();
    types << CanonDeviceType::instance() << CanonXFDeviceType::instance() << GFCAMDeviceType::instance();
    types << GoProDeviceType::instance() << JVCDeviceType::instance() << DriftDeviceType::instance();
    types << AVCHDGRPDeviceType::instance() << AVCHDDeviceType::instance();
    types << FlipDeviceType::instance() << SonyHVRDeviceType::instance() << R3DDeviceType::instance();
    types << GenericDCFDeviceType::instance() << IkegamiFieldPakDeviceType::instance();
    // The switches affect JSON too, since structureForJSON walks this same list: a type left out
    // here is not offered the saved value either.
    if (g_treatImageFoldersAsImageSequences)
        types << ArriRawDeviceType::instance() << ImageSequenceDeviceType::instance();
    if (g_allowFolderStructures)
        types << FolderDeviceType::instance();
    types << UnknownDeviceType::instance();
    return types;
}

StructurePtr DeviceType::structureForDir(const QDir &dir)
{
    StructurePtr chosen;
    for (const DeviceType *type : getDeviceTypes()) {
        // The shared pointer takes ownership at once, so a candidate that is not chosen is deleted
        // by itself.
        StructurePtr found(type->tryTypeForDir(dir));
        if (!found)
            continue;
        if (!chosen) {
            chosen = found;
            continue;
        }
        // The first match stays unless it has no media and a later one does. If a card matches
        // only as Canon XF with empty CLIP folders and as GoPro with files in 100GOPRO, the GoPro
        // structure replaces the first and the search ends. If no match has media, the earliest is
        // kept.
        if (!chosen->hasMediaFiles() && found->hasMediaFiles()) {
            chosen = found;
            break;
        }
    }
    if (!chosen) {
        Q_ASSERT_X(false, "DeviceType::structureForDir", "shouldn't get here, UnknownDeviceType should always match");
        qCWarning(lcLibrary) << "shouldn't get here, UnknownDeviceType should always match";
        // With asserts compiled out, the function still returns a structure here; the Device
        // constructor relies on that and does not test for null.
        chosen = StructurePtr(new UnknownStructure(dir));
    }
    return chosen;
}

StructurePtr DeviceType::structureForJSON(const QVariant &json)
{
    for (const DeviceType *type : getDeviceTypes()) {
        if (Structure *structure = type->tryTypeForJSON(json))
            return StructurePtr(structure);
    }
    // Unlike structureForDir, this can return null, so callers must test the result.
    return StructurePtr();
}
