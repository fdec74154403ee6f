#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "model/assets/Clip.h"
#include "model/stores/AssetDataStore.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QDir>
#include <QHash>
#include <QList>

#include <functional>

class Device;
class SingleClipStructureAsset;
class SpannedClipStructureAsset;

// The store of the browser's device pages: the clips of one or more mounted camera cards or card
// folders, each given by its root. A card's proxy is attached to each clip, and a card's metadata
// sidecar is imported into the clip where the current template maps the card's format. A card may
// be slow removable media and a sidecar large, so sidecars are read one at a time on a background
// thread: the clip is listed at once and takes the values when they arrive. A spanned clip gives
// one entry per part, the parts sharing one sequence.
class DeviceStore : public AssetDataStore
{
    Q_OBJECT

public:
    // Reads the sidecar at the path into the record with the fields and the mapping; an error
    // text, empty on success. Runs on a background thread, on copies of the store's values.
    using ImportFunction = std::function<QString(const QString &path, AssetIO::AssetMetaData &data,
        QList<Qorm::CustomMetaDataFieldData> &fields, const Qorm::MetadataMapping &mapping)>;

    DeviceStore(const QList<QDir> &roots, QObject *parent = nullptr);
    ~DeviceStore() override;

    void init() override;
    void refresh() override;
    bool filterOnExtension() const override;
    void entryBecameValid(AssetEntry *entry) override;
    void entryBecameDisplayed(AssetEntry *entry) override;

    // The sidecar import; AssetIO::importAssetMetaData unless replaced.
    void setImportFunction(ImportFunction import);
    QList<Qorm::CustomMetaDataFieldData> templateFields() const { return m_templateFields; }
    // Whether a sidecar is being read or waits to be.
    bool isReadingSidecars() const { return m_reading || !m_sidecarQueue.isEmpty(); }

signals:
    // A sidecar read for the entry has ended: applied is true when its values were put on the
    // entry's clip, false on an error or when the entry or its clip is gone or read again since.
    // The entry may no longer exist: compare it, never follow it.
    void sidecarRead(AssetEntry *entry, bool applied);

public slots:
    void onTemplateChanged();
    void onDeviceRemoved(Device *device);

private:
    void addDeviceClips(Device *device);
    void addSingleClip(SingleClipStructureAsset *asset, const Device *device);
    void addSpannedClip(SpannedClipStructureAsset *asset, const Device *device);
    Qorm::ClipPtr makeSingleClip(SingleClipStructureAsset *asset, const Device *device);
    struct SidecarRead
    {
        AssetEntry *entry = nullptr;
        Qorm::ClipPtr clip;
        QString sidecar;
        Qorm::MetadataMapping mapping;
        quint64 id = 0;
    };
    struct SidecarResult
    {
        QString error;
        AssetIO::AssetMetaData data;
        QList<Qorm::CustomMetaDataFieldData> fields;
    };

    void importMetaData(AssetEntry *entry);
    void readNextSidecar();
    void applySidecar(const SidecarRead &read, const SidecarResult &result, int templateGeneration);
    // Whether the read is still the latest for an entry the store holds with the same clip.
    bool isLatestRead(const SidecarRead &read) const;
    // A read whose clip went or was read again: forgotten if it is still the one asked for, and
    // told as not read.
    void dropRead(const SidecarRead &read);

    QList<QDir> m_roots;
    QList<Qorm::CustomMetaDataFieldData> m_templateFields;
    QList<Device *> m_shownDevices;
    ImportFunction m_import;
    // The entry entryBecameValid has imported while the base shows it.
    AssetEntry *m_imported = nullptr;
    // Reads waiting for the one in flight: one at a time, so that a card that hangs holds one
    // background thread only, and each read starts from the fields the one before left.
    QList<SidecarRead> m_sidecarQueue;
    bool m_reading = false;
    QHash<AssetEntry *, quint64> m_latestRead;
    quint64 m_lastReadID = 0;
    // Counts template changes: fields a read gives back are kept only for the template it read with.
    int m_templateGeneration = 0;
};
