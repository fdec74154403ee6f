#pragma once

#include "database/core/Field.h"
#include "model/assets/AssetList.h"

#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QVariant>

#include <atomic>
#include <memory>

class UpdateThreadManager;

namespace Qorm {

class Asset;
class AssetDataGenerator;
class File;
class FileLocationData;
class Image;
class ImageEssenceData;
class Sequence;

using FilePtr = QExplicitlySharedDataPointer<File>;
using ImagePtr = QExplicitlySharedDataPointer<Image>;
using SequencePtr = QExplicitlySharedDataPointer<Sequence>;

// The directory of the live assets that exist now, at most one per asset: every live asset
// registers itself when constructed and unregisters when destroyed. The register keeps no
// references (it never keeps an asset alive), hands out shared ones, applies the changes
// other clients announce without writing them back, and runs the update thread that writes
// every registered asset's changes every 2000 ms.
//
// One non-recursive lock per kind; none is held while a live asset's setter, update,
// constructor or makeInvalid runs, except that a removal holds its kind's lock while the
// update thread finishes an update of the departing asset.
class AssetRegister : public QObject
{
    Q_OBJECT

public:
    static constexpr int UpdateInterval = 2000;

    AssetRegister();
    ~AssetRegister() override;

    // Null before the register exists and after it has gone.
    static AssetRegister *instance();

    void addSequence(Sequence *sequence);
    void removeSequence(Sequence *sequence);
    void addImage(Image *image);
    void removeImage(Image *image);
    void addFile(File *file);
    void removeFile(File *file);

    SequencePtr findSequence(int id) const;
    SequencePtr findSequenceNoLock(int id) const;
    ImagePtr findImage(int id) const;
    ImagePtr findImageNoLock(int id) const;
    ImagePtr findImageByAssetID(int assetId) const;
    FilePtr findFile(int id) const;
    FilePtr findFileNoLock(int id) const;
    FilePtr findFileByAssetID(int assetId) const;

    // The created flag is true only when this call constructed the object. Two callers
    // asking for one new id at once get one object: the second waits for the first.
    SequencePtr getOrCreateSequence(int id, bool &created);
    ImagePtr getOrCreateImage(int id, bool &created);
    ImagePtr getOrCreateImage(const ImageEssenceData &image, bool &created);
    FilePtr getOrCreateFile(int id, bool &created);
    FilePtr getOrCreateFile(const FileLocationData &file, bool &created);

    // Stops the update thread; removals are ignored from then on.
    void finaliseUpdatesAndShutdown();

    // The locks of the kinds, for the NoLock lookups.
    QMutex &sequenceLock() const { return m_sequences.lock; }
    QMutex &imageLock() const { return m_images.lock; }
    QMutex &fileLock() const { return m_files.lock; }

signals:
    void filesChanged();
    void sequenceChanged(int sequence_db_id);

public slots:
    void updateAssetMetaData(int asset_id, Qorm::Field f, const QVariant &value);
    void updateAssetCustomMetaData(int asset_id, const QString &db_key, const QVariant &value);
    void refreshAsset(int asset_id);
    void handleClipAdded(int id);
    void refreshSequence(int id);
    void refreshSequenceLock(int id, const QString &owner);
    void emitSequenceChanged(int id);

private:
    // The clip, image or file with that asset id, in that order of search.
    QExplicitlySharedDataPointer<Asset> findAssetByAssetID(int assetId) const;

    template<class Kind>
    bool add(AssetList<Kind> &list, Kind *asset);
    template<class Kind>
    bool remove(AssetList<Kind> &list, Kind *asset);

    std::unique_ptr<UpdateThreadManager> m_updateThread;
    std::atomic<bool> m_shutdown {false};
    AssetList<Sequence> m_sequences;
    AssetList<Image> m_images;
    AssetList<File> m_files;
    CreationGate<int> m_sequenceCreation;
    CreationGate<int> m_imageCreation;
    CreationGate<int> m_fileCreation;
};

// Owns the register and the asset data generator for the program's run.
class AssetRegisterSystem
{
public:
    AssetRegisterSystem();
    ~AssetRegisterSystem();

private:
    Q_DISABLE_COPY(AssetRegisterSystem)

    AssetRegister *m_register;
    AssetDataGenerator *m_generator;
};

} // namespace Qorm
