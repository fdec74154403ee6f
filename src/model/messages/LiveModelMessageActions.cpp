/*
 * Carries out the handlers' requests, mostly by forwarding them to the AssetRegister, which is
 * fetched and checked for null on each call instead of being kept. Reloading a clip goes through
 * Clip itself, and finding a file's clip goes through SQL::Clip. Only refreshClipAfterMessage has
 * steps of its own, and their order matters.
 */
#include "LiveModelMessageActions.h"

#include "LibraryLogging.h"

#include "database/clips/Clip.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"

namespace Qorm {

// Defined out of line, which gives the otherwise abstract class one source file to anchor its
// vtable.
LiveModelMessageActions::~LiveModelMessageActions() = default;

void RegisterMessageActions::refreshClip(int clipId)
{
    Clip::refreshClip(clipId);
}

// The end is set and the reload requested before the signal goes out, so listeners are not told
// ahead of those steps.
void RegisterMessageActions::refreshClipAfterMessage(int clipId, const Media::Timecode &end)
{
    if (clipId <= 0)
        return;
    AssetRegister *assets = AssetRegister::instance();
    // Nobody has an unregistered clip open.
    const ClipPtr clip = assets ? assets->findClip(clipId) : ClipPtr();
    if (!clip)
        return;
    // A recording clip grows this way while it is being captured.
    if (end.isValid())
        clip->setTimecodeEnd(end);
    // With a proxyFileID of 0 the clip reloads; with 42 it does not, but it still takes the end
    // and emits below.
    if (clip->proxyFileID() <= 0)
        clip->refresh(true);
    qCDebug(lcLibrary) << "CLIP MSG:" << clipId;
    clip->emitValueChanged(FieldIndexFile);
}

void RegisterMessageActions::clipAdded(int clipId)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->handleClipAdded(clipId);
}

void RegisterMessageActions::clipRemoved(int clipId)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->handleClipRemoved(clipId);
}

void RegisterMessageActions::updateClipMetaData(int metaDataId, Field field, const QVariant &value)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->updateClipMetaData(metaDataId, field, value);
}

void RegisterMessageActions::updateAssetMetaData(int assetId, Field field, const QVariant &value)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->updateAssetMetaData(assetId, field, value);
}

void RegisterMessageActions::updateAssetCustomMetaData(int assetId, const QString &key, const QVariant &value)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->updateAssetCustomMetaData(assetId, key, value);
}

void RegisterMessageActions::updateClipCaptureMetaData(int captureId, Field field, const QVariant &value)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->updateClipCaptureMetaData(captureId, field, value);
}

void RegisterMessageActions::refreshAsset(int assetId)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->refreshAsset(assetId);
}

int RegisterMessageActions::clipIdForFile(int fileId)
{
    // The result is passed on unfiltered, so callers must test for an id above 0, as
    // handleFilesMessage does.
    return SQL::Clip::clipIdForAudioOrVideoEssenceFile(fileId);
}

bool RegisterMessageActions::haveRegister() const
{
    // Lets a caller ask beforehand, since the void actions give no sign when they were skipped.
    return AssetRegister::instance() != nullptr;
}

void RegisterMessageActions::refreshSequence(int sequenceId)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->refreshSequence(sequenceId);
}

void RegisterMessageActions::refreshSequenceLock(int sequenceId, const QString &owner)
{
    if (AssetRegister *assets = AssetRegister::instance())
        assets->refreshSequenceLock(sequenceId, owner);
}

} // namespace Qorm
