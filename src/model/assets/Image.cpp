/*
 * Keeps the live objects of stored still images, each holding one record that is read and replaced
 * under recordMutex(). getImage() asks the register for the object, or makes an unshared one when
 * there is no register. New records come in through take(), called by generate() after a fetch and
 * by update() with the caller's record, both holding m_loadMutex, which updateItem() also holds
 * while writing back. Where both mutexes are needed m_loadMutex is taken first, and valueChanged
 * is emitted only after both are released.
 */
#include "model/assets/Image.h"
#include "LibraryLogging.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/ThumbnailFetcher.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QDebug>

namespace Qorm {

namespace {

// Raised by every constructor and lowered by the destructor; atomic, so images may come and go on
// different threads without a lock.
std::atomic<int> liveImages {0};

} // namespace

Image::Image()
{
    ++liveImages;
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addImage(this);
}

Image::Image(int id)
{
    ++liveImages;
    // The id goes in before addImage() hands the object over, so the register never gets an image
    // that lacks it. The rest of the record stays empty, and the image invalid, until take() runs.
    m_record.setEssenceID(id);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addImage(this);
}

Image::Image(const ImageEssenceData &image)
    : m_record(image)
    , m_valid(true)
{
    ++liveImages;
    // The record is already here, so no fetch is wanted.
    setNeedsGenerate(false);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addImage(this);
}

Image::~Image()
{
    // Receivers are cut off first: QObject's own destructor would do it only after the members of
    // Image are gone.
    disconnect(this, nullptr, nullptr, nullptr);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->removeImage(this);
    --liveImages;
}

ImagePtr Image::getImage(int id, PopulateMethod method)
{
    AssetRegister *assets = AssetRegister::instance();
    // Starts true for the case without a register, where the new object still has to be populated.
    bool created = true;
    ImagePtr image = assets ? assets->getOrCreateImage(id, created) : ImagePtr(new Image(id));
    // An image that was already live is returned as it is, whatever method was asked for.
    if (created)
        populate(image.data(), method);
    return image;
}

ImagePtr Image::getImage(const ImageEssenceData &image)
{
    bool created = false;
    // The created flag is not looked at here: an image made from a record is valid at once and
    // needs no populating.
    if (AssetRegister *assets = AssetRegister::instance())
        return assets->getOrCreateImage(image, created);
    return ImagePtr(new Image(image));
}

int Image::instances()
{
    return liveImages.load();
}

int Image::imageID() const
{
    QMutexLocker locker(&recordMutex());
    return m_record.imageID();
}

IdKeys Image::registerKeys() const
{
    QMutexLocker locker(&recordMutex());
    return registerKeysNoLock();
}

IdKeys Image::registerKeysNoLock() const
{
    // The caller holds recordMutex(), as take() does when it reports its new keys.
    IdKeys keys;
    keys.ids = {m_record.imageID(), m_record.assetData().assetID()};
    return keys;
}

Media::FrameSize Image::frameSize() const
{
    QMutexLocker locker(&recordMutex());
    return m_record.frameSize();
}

ImageEssenceData Image::imageEssenceData() const
{
    QMutexLocker locker(&recordMutex());
    return m_record;
}

FileLocationData Image::fileLocationData() const
{
    QMutexLocker locker(&recordMutex());
    return m_record.fileLocationData();
}

QImage Image::previewThumbnail() const
{
    QString id;
    {
        QMutexLocker locker(&recordMutex());
        if (m_record.previewThumbnailID().isEmpty() || !m_record.previewThumbnail().isNull())
            return m_record.previewThumbnail();
        id = m_record.previewThumbnailID();
    }
    // Fetched with the lock released, so that other readers of the record do not wait for a
    // blocking request.
    const QImage image = MediaMetaData::ThumbnailFetcher::fetchHere(id);

    QMutexLocker locker(&recordMutex());
    ImageEssenceData &record = const_cast<Image *>(this)->m_record;
    // The record may have changed during the fetch. If its id went from "a" to "b", the picture of
    // "a" is dropped and whatever the record now holds is returned, possibly null. If another
    // thread stored the picture first, that one stays. A null result is not stored, so the next
    // call fetches again.
    if (!image.isNull() && record.previewThumbnailID() == id && record.previewThumbnail().isNull()) {
        record.setPreviewThumbnail(image);
        // A picture read from the service is not an edit, so it must not be left marked as one.
        record.clearDirty(ImageEssenceThumbnail);
    }
    return record.previewThumbnail();
}

void Image::take(const ImageEssenceData &image)
{
    setNeedsGenerate(false);
    {
        QMutexLocker locker(&recordMutex());
        const ImageEssenceData old = m_record;
        m_record = image;
        // The same id means the same picture, so one already fetched is carried over instead of
        // being fetched again.
        if (old.previewThumbnailID() == image.previewThumbnailID() && !old.previewThumbnail().isNull()) {
            m_record.setPreviewThumbnail(old.previewThumbnail());
            m_record.clearDirty(ImageEssenceThumbnail);
        }
        // Told while the lock is still held, so the keys reported are those of the record just
        // stored.
        if (AssetRegister *assets = AssetRegister::instance())
            assets->imageKeysChanged(this, registerKeysNoLock());
    }
    // Set after the record is in place, so whoever sees a first load turn the image valid also
    // finds its data.
    m_valid.store(true);
    addRevision();
}

void Image::update(const ImageEssenceData &image)
{
    {
        // Waits for a fetch under way, so the caller's record lands after the fetched one and is
        // not overwritten by it.
        QMutexLocker load(&m_loadMutex);
        take(image);
    }
    // take() added to the revision; the rows showing the image are told without the lock.
    emit valueChanged(FieldValid);
}

int Image::generate()
{
    QMutexLocker load(&m_loadMutex);
    // imageID() releases recordMutex() before the request starts, so the getters keep answering
    // during the fetch; only loads and write-backs wait.
    const ImageEssenceData fetched = QormAPI::getImage(imageID());
    if (fetched.isValid())
        take(fetched);
    else {
        // A failed fetch clears the flag too, and leaves the old record and validity untouched.
        setNeedsGenerate(false);
        qCWarning(lcLibrary) << "Image::generate: could not load image" << imageID();
    }
    load.unlock();
    emit valueChanged(FieldValid);
    return 2;
}

bool Image::isValid() const
{
    return m_valid.load();
}

void Image::makeInvalid()
{
    // The exchange lets just one of several simultaneous callers add the revision and signal.
    if (!m_valid.exchange(false))
        return;
    addRevision();
    emit valueChanged(FieldValid);
}

QString Image::debugName() const
{
    return QStringLiteral("IMAGE %1").arg(imageID());
}

QString Image::displayName() const
{
    const QString path = fileLocationData().filePath();
    // Only the last suffix is cut: "/media/shot.0001.png" gives "shot.0001".
    return path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
}

int Image::status() const
{
    QMutexLocker locker(&recordMutex());
    int flags = int(m_record.fileLocationData().status());
    // Bit 8 tells that the record names a thumbnail, whether or not its picture has been fetched.
    if (!m_record.previewThumbnailID().isEmpty())
        flags |= 8;
    return flags;
}

bool Image::updateItem()
{
    QMutexLocker load(&m_loadMutex);
    const bool wrote = writeAssetData();
    load.unlock();
    // Signalled without the lock: a receiver may set a value, which runs this again.
    if (wrote) {
        addRevision();
        emit valueChanged(FieldValid);
    }
    return true;
}

QDebug operator<<(QDebug debug, const ImagePtr &image)
{
    QDebugStateSaver saver(debug);
    if (!image)
        debug << "Image: (NULL)";
    else
        debug << "Image:"
              << "ImageID:" << image->imageID();
    return debug;
}

} // namespace Qorm
