#pragma once

#include "interchange/devices/Structure.h"

#include <QDir>
#include <QList>
#include <QVariant>

// Recognises one kind of camera card in a folder and makes its structure. One stateless object
// per kind for the whole run; the registry lists them in the fixed detection order.
class DeviceType
{
public:
    virtual ~DeviceType();

    // A new structure when the folder holds this kind of card, else null; the caller owns it.
    virtual Structure *tryTypeForDir(const QDir &dir) const = 0;
    // A new structure read from the form when it is one of this kind's, else null.
    virtual Structure *tryTypeForJSON(const QVariant &json) const = 0;

    // Built afresh from the switches on every call.
    static QList<const DeviceType *> getDeviceTypes();
    // Never null: the unknown structure takes any folder.
    static StructurePtr structureForDir(const QDir &dir);
    static StructurePtr structureForJSON(const QVariant &json);

    // Process-wide; the monitor switches image sequences off before its first detection.
    static void treatImageFoldersAsImageSequences(bool treat);
    static void allowFolderStructures(bool allow);
    static bool imageFoldersTreatedAsImageSequences();
    static bool folderStructuresAllowed();

protected:
    // The import step every type repeats for each of its structure classes.
    template<typename S>
    static Structure *importJSON(const QVariant &json)
    {
        const QVariantMap map = json.toMap();
        if (!map.contains(QStringLiteral("type_name"))
            || map.value(QStringLiteral("type_name")).toString() != S::typeName())
            return nullptr;
        auto *structure = new S;
        if (!structure->fromJSON(json)) {
            delete structure;
            warnImportFailed(S::typeName());
            return nullptr;
        }
        return structure;
    }

private:
    static void warnImportFailed(const QString &typeName);
};
