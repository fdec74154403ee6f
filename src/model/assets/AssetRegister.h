#pragma once

#include "database/core/Field.h"
#include "media/clipfiles/ClipFiles.h"
#include "model/assets/AssetDirectory.h"
#include "model/assets/RegisteredSequence.h"

#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

class UpdateThreadManager;

namespace Qorm {

class Asset;
class AssetDataGenerator;
class Clip;
class ClipData;
class File;
class FileLocationData;
class Image;
class ImageEssenceData;

using ClipPtr = QExplicitlySharedDataPointer<Clip>;
using FilePtr = QExplicitlySharedDataPointer<File>;
using ImagePtr = QExplicitlySharedDataPointer<Image>;

// What the register finds a clip by: its ids, and the absolute paths of the local file of its
// first video essence and of its primary file (empty when it has none).
struct ClipKeys : AssetKeys<4, 2>
{
    enum Id { ClipId, AssetId, MetaDataId, CaptureId };
    enum Text { VideoFile, PrimaryFile };

    // The size the record gives the first video essence's file.
    qint64 videoFileSize = -1;

    bool operator==(const ClipKeys &other) const
    {
        return AssetKeys::operator==(other) && videoFileSize == other.videoFileSize;
    }
    bool operator!=(const ClipKeys &other) const { return !(*this == other); }
};

// What the register finds an image or a file by.
struct IdKeys : AssetKeys<2, 0>
{
    enum Id { OwnId, AssetId };
};

// A sequence's id follows from its state and its clips: sequences are found by asking each.
using SequenceKeys = AssetKeys<0, 0>;

// The directory of the live assets that exist now, at most one per asset: every live asset
// registers itself when constructed and unregisters when destroyed. The register keeps no
// references (it never keeps an asset alive), hands out shared ones, applies the changes
// other clients announce without writing them back, and runs the update thread that writes
// every registered asset's changes every 2000 ms.
//
// One non-recursive lock per kind; none is held while a live asset's setter, update,
// constructor or makeInvalid runs, except that a removal holds its kind's lock while the
// update thread finishes an update of the departing asset. Clips, images and files announce
// their keys when they register and whenever they change, under their own record's lock, so
// the register finds them by index and never reads them under its lock: an asset's lock may
// be held when the register's lock is taken, never the other way round.
class AssetRegister : public QObject
{
    Q_OBJECT

public:
    static constexpr int UpdateInterval = 2000;

    AssetRegister();
    ~AssetRegister() override;

    // Null before the register exists and after it has gone.
    static AssetRegister *instance();

    void addClip(Clip *clip);
    void removeClip(Clip *clip);
    void addSequence(RegisteredSequence *sequence);
    void removeSequence(RegisteredSequence *sequence);
    void addImage(Image *image);
    void removeImage(Image *image);
    void addFile(File *file);
    void removeFile(File *file);

    ClipPtr findClip(int id) const;
    ClipPtr findClipNoLock(int id) const;
    ClipPtr findClipByAssetID(int assetId) const;
    ClipPtr findClipByMetaDataID(int metaDataId) const;
    QList<ClipPtr> findClipsByCaptureID(int captureId) const;
    // The clip of that local file (same absolute path and size as its first video essence).
    ClipPtr findClipNoLock(const QFileInfo &file) const;
    RegisteredSequencePtr findSequence(int id) const;
    RegisteredSequencePtr findSequenceNoLock(int id) const;
    ImagePtr findImage(int id) const;
    ImagePtr findImageNoLock(int id) const;
    ImagePtr findImageByAssetID(int assetId) const;
    FilePtr findFile(int id) const;
    FilePtr findFileNoLock(int id) const;
    FilePtr findFileByAssetID(int assetId) const;

    // A registered asset's keys are now these; called under the asset's record lock, so that
    // its changes reach the register in the order they were made. Unregistered assets are
    // left alone.
    // Runs the work on the update thread soon, after the work posted before it; false while
    // the thread does not run (before it starts, after the shut-down).
    bool post(std::function<void()> work);

    void clipKeysChanged(const Clip *clip, const ClipKeys &keys);
    void imageKeysChanged(const Image *image, const IdKeys &keys);
    void fileKeysChanged(const File *file, const IdKeys &keys);

    // The created flag is true only when this call constructed the object. Two callers
    // asking for one new id at once get one object: the second waits for the first.
    ClipPtr getOrCreateClip(int id, bool &created);
    ClipPtr getOrCreateClip(const ClipData &clip, bool &created);
    ClipPtr getOrCreateClip(const Media::ClipFiles &files, bool &created);
    // A new sequence is made by the maker.
    RegisteredSequencePtr getOrCreateSequence(int id, bool &created, const SequenceMaker &make);
    ImagePtr getOrCreateImage(int id, bool &created);
    ImagePtr getOrCreateImage(const ImageEssenceData &image, bool &created);
    FilePtr getOrCreateFile(int id, bool &created);
    FilePtr getOrCreateFile(const FileLocationData &file, bool &created);

    // Stops the update thread; removals no longer wait for it.
    void finaliseUpdatesAndShutdown();
    // One debug line per clip entry.
    void dumpFiles() const;

    // The locks of the kinds, for the NoLock lookups.
    QMutex &clipLock() const { return m_clips.lock; }
    QMutex &sequenceLock() const { return m_sequences.lock; }
    QMutex &imageLock() const { return m_images.lock; }
    QMutex &fileLock() const { return m_files.lock; }

signals:
    void filesChanged();
    void sequenceChanged(int sequence_db_id);

public slots:
    void updateClipMetaData(int clip_meta_id, Qorm::Field f, const QVariant &value);
    void updateClipCaptureMetaData(int clip_capture_id, Qorm::Field f, const QVariant &value);
    // The database ids of the clips being captured now; the clips' recording states follow,
    // and clips whose capture ended are reloaded at the head of the generator's queue.
    void setCapturingFiles(QList<int> fileIDs);
    void handleClipRemoved(int id);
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

    template<class Kind, class Keys>
    bool add(AssetDirectory<Kind, Keys> &directory, Kind *asset, const Keys &keys);
    template<class Kind, class Keys>
    bool remove(AssetDirectory<Kind, Keys> &directory, Kind *asset);

    std::unique_ptr<UpdateThreadManager> m_updateThread;
    std::atomic<bool> m_shutdown {false};
    AssetDirectory<Clip, ClipKeys> m_clips;
    QList<int> m_capturingIds; // under the clip lock
    AssetDirectory<RegisteredSequence, SequenceKeys> m_sequences;
    AssetDirectory<Image, IdKeys> m_images;
    AssetDirectory<File, IdKeys> m_files;
    CreationGate<int> m_clipCreation;
    CreationGate<QString> m_clipFilesCreation;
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
