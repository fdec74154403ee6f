#pragma once

#include "database/core/Field.h"
#include "media/core/Timecode.h"

#include <QString>
#include <QVariant>

namespace Qorm {

// What the message handlers ask of the live model and the database. The handlers only read
// messages and dispatch; this seam lets the dispatch be watched without a register or a server.
class LiveModelMessageActions
{
public:
    virtual ~LiveModelMessageActions();

    // Reload the registered clip from the metadata service.
    virtual void refreshClip(int clipId) = 0;
    // A registered clip changed on the servers: take the end timecode when valid, reload it
    // unless it has a proxy file, and tell its players to reload their input.
    virtual void refreshClipAfterMessage(int clipId, const Media::Timecode &end) = 0;
    virtual void clipAdded(int clipId) = 0;
    virtual void clipRemoved(int clipId) = 0;
    virtual void updateClipMetaData(int metaDataId, Field field, const QVariant &value) = 0;
    virtual void updateAssetMetaData(int assetId, Field field, const QVariant &value) = 0;
    virtual void updateAssetCustomMetaData(int assetId, const QString &key, const QVariant &value) = 0;
    virtual void updateClipCaptureMetaData(int captureId, Field field, const QVariant &value) = 0;
    virtual void refreshAsset(int assetId) = 0;
    // The clip that owns the file (video first, then audio; virtual subclips left out); 0 or
    // below when none.
    virtual int clipIdForFile(int fileId) = 0;
    // Whether the asset register exists: the sequence messages are dropped without it.
    virtual bool haveRegister() const = 0;
    virtual void refreshSequence(int sequenceId) = 0;
    virtual void refreshSequenceLock(int sequenceId, const QString &owner) = 0;
};

// The live model through the process-wide asset register, and the clip table for files. While
// there is no register the register's actions do nothing.
class RegisterMessageActions : public LiveModelMessageActions
{
public:
    void refreshClip(int clipId) override;
    void refreshClipAfterMessage(int clipId, const Media::Timecode &end) override;
    void clipAdded(int clipId) override;
    void clipRemoved(int clipId) override;
    void updateClipMetaData(int metaDataId, Field field, const QVariant &value) override;
    void updateAssetMetaData(int assetId, Field field, const QVariant &value) override;
    void updateAssetCustomMetaData(int assetId, const QString &key, const QVariant &value) override;
    void updateClipCaptureMetaData(int captureId, Field field, const QVariant &value) override;
    void refreshAsset(int assetId) override;
    int clipIdForFile(int fileId) override;
    bool haveRegister() const override;
    void refreshSequence(int sequenceId) override;
    void refreshSequenceLock(int sequenceId, const QString &owner) override;
};

} // namespace Qorm
