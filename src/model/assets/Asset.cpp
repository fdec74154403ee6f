/*
 * Keeps one live asset's record in step with the service and with its observers. A setter changes
 * the record under recordMutex(), lets go of the lock, then calls writeChanges(), raises the
 * revision and emits valueChanged. writeAssetData() sends a copy, then takes the lock again to
 * settle the marks. Pictures are handled alike: the id is read under the lock, the image is looked
 * up or fetched without it, and takeThumbnail() checks the record again before storing it. Loading
 * goes through AssetDataGenerator, with m_needsGenerate keeping a second refresh() out while one
 * is pending.
 */
#include "model/assets/Asset.h"
#include "LibraryLogging.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Thumbnail.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/assets/WrittenMarks.h"
#include "records/assets/AssetData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

namespace Qorm {

Asset::Asset()
{
    // A queued connection copies its arguments, so Qt must know Qorm::Field by the very name used
    // in the valueChanged signature.
    qRegisterMetaType<Qorm::Field>("Qorm::Field");
}

Asset::~Asset() = default;

void Asset::refresh(bool moveToFront)
{
    if (needsGenerate())
        return;
    AssetDataGenerator *generator = AssetDataGenerator::instance();
    // Checked before the claim: a flag set without a submission would make later calls of
    // refresh() return early.
    if (!generator)
        return;
    if (!claimGenerate())
        return;
    generator->submitAsset(AssetPtr(this), moveToFront);
}

bool Asset::isValid() const
{
    return true;
}

QImage Asset::thumbnail() const
{
    QString id;
    {
        QMutexLocker locker(&recordMutex());
        const AssetData &data = assetData();
        if (data.thumbnailID().isEmpty() || !data.thumbnail().isNull())
            return data.thumbnail();
        id = data.thumbnailID();
    }

    // The request is made without the record's lock, so that readers are not held up.
    return takeThumbnail(id, MediaMetaData::ThumbnailFetcher::fetchHere(id));
}

QImage Asset::thumbnailWithin(const QSize &box) const
{
    if (!box.isValid() || box.isEmpty())
        return thumbnail();
    QString missing;
    const QImage atHand = thumbnailAtHand(&missing);
    // An empty missing means there is nothing to fetch, even when atHand is null because the
    // record has no thumbnail id.
    return missing.isEmpty() ? atHand : MediaMetaData::ThumbnailFetcher::fetchHere(missing, box);
}

QImage Asset::takeThumbnail(const QString &thumbnailID, const QImage &image) const
{
    QMutexLocker locker(&recordMutex());
    AssetData &data = const_cast<Asset *>(this)->assetData();
    // During the fetch the record may have been given another id or a picture of its own; the
    // fetched one is then dropped and the record's returned. A null image changes nothing either.
    if (!image.isNull() && data.thumbnailID() == thumbnailID && data.thumbnail().isNull()) {
        data.setThumbnail(image);
        // The picture was fetched, not edited, so it must not count as a change for
        // writeAssetData() to upload.
        data.clearDirty(AssetThumbnail);
    }
    return data.thumbnail();
}

QImage Asset::thumbnailAtHand(QString *missing) const
{
    QString id;
    {
        QMutexLocker locker(&recordMutex());
        const AssetData &data = assetData();
        if (!data.thumbnail().isNull() || data.thumbnailID().isEmpty()) {
            if (missing)
                missing->clear();
            return data.thumbnail();
        }
        id = data.thumbnailID();
    }
    const QImage kept = MediaMetaData::ThumbnailFetcher::cached(id);
    if (missing)
        *missing = kept.isNull() ? id : QString();
    return kept.isNull() ? kept : takeThumbnail(id, kept);
}

QImage Asset::shownThumbnail(const QSize &box) const
{
    QString missing;
    const QImage picture = thumbnailAtHand(&missing);
    if (missing.isEmpty())
        return picture;
    return MediaMetaData::ThumbnailFetcher::instance()->picture(missing, box);
}

void Asset::setThumbnail(const QImage &image, Database::UpdateOption option)
{
    {
        QMutexLocker locker(&recordMutex());
        AssetData &data = assetData();
        // Not compared with the old picture, unlike the comments: setting the same image again
        // still raises the revision and notifies.
        data.setThumbnail(image);
        if (option == Database::NoUpdate)
            data.clearDirty(AssetThumbnail);
    }
    // The lock is released by now. writeAssetData() takes it again, as does a directly connected
    // slot that reads thumbnail(), and the base's mutex is not recursive, so holding it here could
    // deadlock.
    writeChanges(option);
    addRevision();
    emit valueChanged(FieldThumbnail);
}

void Asset::setComments(const QString &comments, Database::UpdateOption option)
{
    {
        QMutexLocker locker(&recordMutex());
        AssetData &data = assetData();
        // An equal value ends here, with no write, no new revision and no signal.
        if (data.comments() == comments)
            return;
        data.setComments(comments);
        if (option == Database::NoUpdate)
            data.clearDirty(AssetComments);
    }
    writeChanges(option);
    // Raised before the signal, so that a slot reading revision() already sees the new number.
    addRevision();
    emit valueChanged(FieldComments);
}

void Asset::setCustomData(const QString &name, const QVariant &value, Database::UpdateOption option)
{
    {
        QMutexLocker locker(&recordMutex());
        AssetData &data = assetData();
        if (data.customData(name) == value)
            return;
        data.setCustomData(name, value);
        if (option == Database::NoUpdate)
            data.clearDirty(name);
    }
    writeChanges(option);
    addRevision();
    emit valueChanged(FieldCustom);
}

QString Asset::comments() const
{
    QMutexLocker locker(&recordMutex());
    return assetData().comments();
}

QVariant Asset::customData(const QString &name) const
{
    QMutexLocker locker(&recordMutex());
    return assetData().customData(name);
}

bool Asset::connectValueChanged(QObject *receiver, const char *member) const
{
    if (!receiver) {
        qCWarning(lcLibrary) << "Asset::connectValueChanged - no target for connection to" << member;
        return false;
    }
    const bool connected = bool(QObject::connect(this, SIGNAL(valueChanged(Qorm::Field)), receiver, member));
    if (!connected)
        qCWarning(lcLibrary) << "Asset::connectValueChanged - failed to connect";
    return connected;
}

void Asset::disconnectValueChanged(QObject *receiver, const char *member) const
{
    if (!receiver) {
        qCWarning(lcLibrary) << "Asset::disconnectValueChanged - no target for connection to" << member;
        return;
    }
    // A null member drops every connection of this signal to the receiver.
    QObject::disconnect(this, SIGNAL(valueChanged(Qorm::Field)), receiver, member);
}

void Asset::emitValueChanged(Qorm::Field field)
{
    emit valueChanged(field);
}

QMutex &Asset::recordMutex() const
{
    return m_recordMutex;
}

bool Asset::hasUnwrittenChanges() const
{
    QMutexLocker locker(&recordMutex());
    return assetData().isDirty();
}

bool Asset::writeAssetData()
{
    AssetData sent;
    {
        // Most passes find nothing to write: the record is copied only when it will be sent.
        QMutexLocker locker(&recordMutex());
        const AssetData &current = assetData();
        if (current.assetID() <= 0 || !current.isDirty())
            return false;
        // Refused before as they stand: they stay unwritten, and a new change asks again.
        if (m_refusedWrite.isValid() && m_refusedWrite == current.toJSON(1))
            return false;
        sent = current;
    }
    // The request may change its argument, such as by giving an uploaded picture its id, so sent
    // stays apart as the snapshot to compare with.
    AssetData written = sent;
    const bool uploads = sent.isDirty(AssetThumbnail) && !sent.thumbnail().isNull();
    const bool ok = QormAPI::updateAssetData(written);
    const bool refused = !ok && writeRefusedForGood();
    if (refused)
        qCWarning(lcLibrary) << "Asset: the service has no asset" << sent.assetID()
                             << "- its changes are not written and not sent again until they change";

    QMutexLocker locker(&recordMutex());
    AssetData &data = assetData();
    // cacheKey() differs once the picture is replaced. If a setter stored a new one during the
    // request, its mark stays and a later write can upload it.
    if (uploads && data.thumbnail().cacheKey() == sent.thumbnail().cacheKey()) {
        // The picture went up whatever the PUT did: the record keeps the id it was given.
        data.setThumbnailID(written.thumbnailID());
        data.clearDirty(AssetThumbnail);
        // The snapshot follows the record because it may become m_refusedWrite: left with the old
        // id, it could differ at the next comparison and the refused changes would go out again.
        sent.setThumbnailID(written.thumbnailID());
        sent.clearDirty(AssetThumbnail);
    }
    if (ok)
        clearWrittenMarks(data, sent);
    // Null after a success or a passing failure, so that a temporary error does not hold back the
    // next attempt.
    m_refusedWrite = refused ? sent.toJSON(1) : QVariant();
    return true;
}

void Asset::writeChanges(Database::UpdateOption option)
{
    if (option == Database::Background && writeInBackground())
        return;
    update();
}

bool Asset::writeInBackground()
{
    AssetRegister *assets = AssetRegister::instance();
    // An asset nothing holds by reference would go with the work's reference: it is written here.
    if (!assets || ref.loadRelaxed() == 0)
        return false;
    const AssetPtr self(this);
    // A false from post() makes writeChanges() run update() in the calling thread instead.
    return assets->post([self] { self->update(); });
}

void Asset::populate(Asset *asset, PopulateMethod method)
{
    if (method == Synchronous) {
        asset->generate();
        return;
    }
    // Submitted directly, since m_needsGenerate starts out true and refresh() would take the load
    // as already pending.
    if (AssetDataGenerator *generator = AssetDataGenerator::instance())
        generator->submitAsset(AssetPtr(asset), false);
}

bool Asset::claimGenerate()
{
    bool expected = false;
    // Test and set are one step: of two threads that find the flag clear, the first swaps it to
    // true and gets true, the second gets false.
    return m_needsGenerate.compare_exchange_strong(expected, true);
}

} // namespace Qorm
