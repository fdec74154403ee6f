#pragma once

#include "interchange/assetio/AssetMetaData.h"
#include "model/assets/Clip.h"
#include "model/stores/AssetDataStore.h"
#include "records/mappings/MetadataMapping.h"
#include "records/metadata/CustomMetaDataFieldData.h"

#include <QDir>
#include <QList>

#include <functional>

class Device;
class SingleClipStructureAsset;
class SpannedClipStructureAsset;

// The store of the browser's device pages: the clips of one or more mounted camera cards or card
// folders, each given by its root. A card's proxy is attached to each clip, and a card's metadata
// sidecar is imported into the clip before it is shown, where the current template maps the
// card's format. A spanned clip gives one entry per part, the parts sharing one sequence.
class DeviceStore : public AssetDataStore
{
    Q_OBJECT

public:
    // Reads the sidecar at the path into the record with the fields and the mapping; an error
    // text, empty on success.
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

public slots:
    void onTemplateChanged();
    void onDeviceRemoved(Device *device);

private:
    void addDeviceClips(Device *device);
    void addSingleClip(SingleClipStructureAsset *asset, const Device *device);
    void addSpannedClip(SpannedClipStructureAsset *asset, const Device *device);
    Qorm::ClipPtr makeSingleClip(SingleClipStructureAsset *asset, const Device *device);
    void importMetaData(const Qorm::ClipPtr &clip);

    QList<QDir> m_roots;
    QList<Qorm::CustomMetaDataFieldData> m_templateFields;
    QList<Device *> m_shownDevices;
    ImportFunction m_import;
    // The entry entryBecameValid has imported while the base shows it.
    AssetEntry *m_imported = nullptr;
};
