/*
 * Shows the clips of the devices found at a list of root directories and adds to them the metadata
 * their devices keep in sidecar files. init() turns device assets into entries; as a clip is
 * shown, importMetaData() queues its sidecar, and the queue is read in the background, one file at
 * a time. A result is applied only while its entry is still held with the same clip and no newer
 * read was asked for.
 */
#include "model/stores/DeviceStore.h"

#include "LibraryLogging.h"
#include "interchange/assetio/MetaDataFileImport.h"
#include "interchange/assetio/ScanAssetMetaData.h"
#include "interchange/assetio/SuppliedMetaData.h"
#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "interchange/devices/StructureAsset.h"
#include "media/clipfiles/ClipFiles.h"
#include "model/customui/CustomUI.h"
#include "model/entries/AssetEntry.h"
#include "model/search/ResultsNotifier.h"
#include "model/sequences/Sequence.h"
#include "model/undo/QormSignals.h"
#include "util/core/CheckedConnect.h"
#include "util/json/JSON.h"
#include "util/thread/BackgroundCall.h"

namespace {

QString importSidecar(const QString &path, AssetIO::AssetMetaData &data, QList<Qorm::CustomMetaDataFieldData> &fields,
    const Qorm::MetadataMapping &mapping)
{
    return AssetIO::importAssetMetaData(path, data, fields, mapping);
}

} // namespace

DeviceStore::DeviceStore(const QList<QDir> &roots, QObject *parent)
    : AssetDataStore(parent)
    , m_roots(roots)
    , m_import(importSidecar)
{
    checked_connect(QormSignals::instance(), SIGNAL(signalTemplateChanged(int)), this, SLOT(onTemplateChanged()));
    checked_connect(DevicesMonitor::instance(), SIGNAL(deviceRemoved(Device *)), this, SLOT(onDeviceRemoved(Device *)));
    // Called directly once, so the template fields are there before the first sidecar is read.
    onTemplateChanged();
}

DeviceStore::~DeviceStore() = default;

// An empty function restores the default importer. A read already under way keeps the copy it
// started with.
void DeviceStore::setImportFunction(ImportFunction import)
{
    m_import = import ? std::move(import) : ImportFunction(importSidecar);
}

void DeviceStore::onTemplateChanged()
{
    // Lets applySidecar() recognise fields from before the change. A read started at generation 3
    // that ends at 4 still gives its clip the metadata, but its field list is dropped.
    ++m_templateGeneration;
    const Qorm::CustomConfiguration configuration = CustomUI::instance()->configuration();
    if (configuration.isValid())
        m_templateFields = configuration.fields(Qorm::CustomMetaDataFieldData::Assets);
    else
        m_templateFields.clear();
}

void DeviceStore::init()
{
    // Without this, a refresh would skip each device as already shown, its entries would keep
    // their marks, and removeInvalidEntries() would take them away.
    m_shownDevices.clear();
    Search::ResultsNotifier::instance()->notifySearchStarted(Search::Description());
    Search::ResultsNotifier::instance()->notifySearchResults(Search::Description(), 0);
    for (const QDir &root : qAsConst(m_roots)) {
        if (Device *device = DevicesMonitor::instance()->deviceWithRootDir(root))
            addDeviceClips(device);
        else
            qCWarning(lcLibrary) << "DeviceStore: device not found for" << root;
    }
}

void DeviceStore::refresh()
{
    invalidateAllEntries();
    init();
    removeInvalidEntries();
    // init() has announced 0 results, and entries already held are not displayed anew, so the
    // count is sent again.
    notifyCount();
}

bool DeviceStore::filterOnExtension() const
{
    return false;
}

void DeviceStore::addDeviceClips(Device *device)
{
    // Two roots that lead to the same device add its clips once.
    if (m_shownDevices.contains(device))
        return;
    m_shownDevices << device;
    const QList<StructureAssetPtr> assets = device->assets();
    for (const StructureAssetPtr &asset : assets) {
        if (auto *single = dynamic_cast<SingleClipStructureAsset *>(asset.data()))
            addSingleClip(single, device);
        else if (auto *spanned = dynamic_cast<SpannedClipStructureAsset *>(asset.data()))
            addSpannedClip(spanned, device);
    }
}

Qorm::ClipPtr DeviceStore::makeSingleClip(SingleClipStructureAsset *asset, const Device *device)
{
    QList<QString> audioPaths;
    const QList<StructureLocation> audios = asset->audios();
    for (const StructureLocation &audio : audios)
        audioPaths << audio.absolutePath();
    Media::ClipFiles files;
    files.setPrimaryFromLocalFile(asset->video().absolutePath());
    files.setExtraAudioFromLocalFiles(audioPaths);
    files.setContainerType(asset->containerType());
    files.setIsFullSearchAllowed(device->isFullSearchAllowed());
    Qorm::ClipPtr clip = Qorm::Clip::createClip(files);
    clip->refresh(false);
    return clip;
}

void DeviceStore::addSingleClip(SingleClipStructureAsset *asset, const Device *device)
{
    addEntry(new AssetEntry(makeSingleClip(asset, device)));
}

void DeviceStore::addSpannedClip(SpannedClipStructureAsset *asset, const Device *device)
{
    QList<Qorm::ClipPtr> clips;
    const QList<StructureAssetPtr> parts = asset->clips();
    for (const StructureAssetPtr &part : parts) {
        if (auto *single = dynamic_cast<SingleClipStructureAsset *>(part.data()))
            clips << makeSingleClip(single, device);
    }
    // Made after all parts are collected, since it takes the whole list. Three parts give three
    // entries that share this one sequence.
    QExplicitlySharedDataPointer<Qorm::Sequence> sequence(new Qorm::Sequence(clips, Qorm::Sequence::SEQUENCE_CAPTURE));
    for (const Qorm::ClipPtr &clip : qAsConst(clips)) {
        auto *entry = new AssetEntry(clip);
        entry->spannedSequence = sequence;
        addEntry(entry);
    }
}

void DeviceStore::entryBecameValid(AssetEntry *entry)
{
    if (entry && entry->clip)
        importMetaData(entry);
    // Showing the entry calls entryBecameDisplayed(), which would queue the same sidecar a second
    // time; this mark stops it. The import comes first, so the proxy path is set before the row
    // appears.
    m_imported = entry;
    AssetDataStore::entryBecameValid(entry);
    m_imported = nullptr;
}

// The proxy path is set at once, the metadata later. Each early return leaves the clip without
// supplied metadata and sends no sidecarRead, as nothing was queued.
void DeviceStore::importMetaData(AssetEntry *entry)
{
    const Qorm::ClipPtr clip = entry->clip;
    const QString path = clip->absoluteLocalFilePath();
    const Device *device = DevicesMonitor::instance()->deviceContainingAbsolutePath(path);
    if (!device)
        return;
    clip->setLocalProxyFilePath(device->proxyFileForVideoFile(path));
    const Maybe<AssetIO::ImportExportFormat> format = device->metaDataImportFormat();
    if (!format)
        return;
    qCDebug(lcLibrary) << "DeviceStore: device:" << AssetIO::userNameFromImportExportFormat(format.value());
    const Maybe<Qorm::MetadataMapping> mapping = CustomUI::instance()->metadataMappingForFormat(format.value());
    if (!mapping)
        return;
    qCDebug(lcLibrary) << "DeviceStore: device mapping:" << mapping.value().name();
    const QString sidecar = device->metaDataFile(path);
    if (sidecar.isEmpty()) {
        qCDebug(lcLibrary) << "SingleClipScan: no metadata file for this clip";
        return;
    }
    SidecarRead read;
    read.entry = entry;
    read.clip = clip;
    read.sidecar = sidecar;
    read.mapping = mapping.value();
    // The newest request for an entry wins: if it is queued as 4 and then as 5, the map holds 5,
    // and read 4 is dropped.
    read.id = ++m_lastReadID;
    m_latestRead.insert(entry, read.id);
    m_sidecarQueue.append(read);
    readNextSidecar();
}

bool DeviceStore::isLatestRead(const SidecarRead &read) const
{
    // holds() must come first: the entry may have been deleted since it was queued, and it is read
    // through only once the store is known to hold it.
    return holds(read.entry) && read.entry->clip.data() == read.clip.data()
        && m_latestRead.value(read.entry) == read.id;
}

void DeviceStore::dropRead(const SidecarRead &read)
{
    // Removes only its own request: dropping read 4 leaves a newer 5 in place. The entry may be
    // gone by now, so the signal's pointer serves as an address only.
    if (m_latestRead.value(read.entry) == read.id)
        m_latestRead.remove(read.entry);
    emit sidecarRead(read.entry, false);
}

// Goes round again only for dropped reads. A started read sets m_reading, which ends the loop, and
// its completion calls this again.
void DeviceStore::readNextSidecar()
{
    while (!m_reading && !m_sidecarQueue.isEmpty()) {
        const SidecarRead read = m_sidecarQueue.takeFirst();
        if (!isLatestRead(read)) {
            // Gone or asked again before its turn: nothing is read for it.
            dropRead(read);
            continue;
        }
        m_reading = true;
        const int generation = m_templateGeneration;
        // The task gets copies of all it uses and touches no member of the store. It is mutable
        // because the importer may change the field list, and that copy is returned with the
        // result.
        Thread::runInBackground(
            this,
            [import = m_import, sidecar = read.sidecar, mapping = read.mapping, fields = m_templateFields]() mutable {
                SidecarResult result;
                result.error = import(sidecar, result.data, fields, mapping);
                result.fields = fields;
                return result;
            },
            [this, read, generation](const SidecarResult &result) {
                m_reading = false;
                applySidecar(read, result, generation);
                // Comes after applySidecar(), so the next read starts with the field list this one
                // returned.
                readNextSidecar();
            });
    }
}

void DeviceStore::applySidecar(const SidecarRead &read, const SidecarResult &result, int templateGeneration)
{
    // Taken even when the read is dropped or failed: the fields belong to the template, not to the
    // clip.
    if (templateGeneration == m_templateGeneration)
        m_templateFields = result.fields;
    if (!isLatestRead(read)) {
        qCDebug(lcLibrary) << "DeviceStore: sidecar dropped, its clip is gone or read again:" << read.sidecar;
        dropRead(read);
        return;
    }
    m_latestRead.remove(read.entry);
    if (!result.error.isEmpty()) {
        qCDebug(lcLibrary) << "DeviceStore: device mapping error:" << result.error;
        emit sidecarRead(read.entry, false);
        return;
    }
    qCDebug(lcLibrary) << "DeviceStore: device mapping imported metadata";
    const ScanAssetMetaData supplied = AssetIO::toScanAssetMetaData(result.data);
    qCDebug(lcLibrary).noquote() << "  data:\n" << JSON::prettyPrint(supplied.toJSON());
    // Starts from the clip's present record, so the supplied values are added to what it already
    // holds.
    Qorm::ClipData record = read.clip->clipData();
    AssetIO::addSuppliedClipMetaData(supplied, record);
    AssetIO::addSuppliedCustomMetaData(supplied, record.assetData());
    read.clip->update(record);
    announceChanged(read.entry);
    emit sidecarRead(read.entry, true);
}

void DeviceStore::entryBecameDisplayed(AssetEntry *entry)
{
    // A clip whose files were read before the store took it is shown at once, without passing
    // through entryBecameValid: its sidecar and proxy are read here instead.
    if (entry && entry != m_imported && entry->clip)
        importMetaData(entry);
    notifyCount();
}

void DeviceStore::onDeviceRemoved(Device *device)
{
    // A device none of whose clips were added is ignored. Otherwise the refresh looks up each root
    // again, and entries not found there are removed.
    if (m_shownDevices.contains(device))
        refresh();
}
