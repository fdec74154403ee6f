#pragma once

#include "media/clipfiles/ClipFiles.h"
#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"
#include "model/assets/Asset.h"
#include "records/assets/ClipData.h"
#include "util/filetypes/FileType.h"
#include "util/qorm/Wrapper.h"

#include <QExplicitlySharedDataPointer>
#include <QFileInfo>
#include <QFlags>

class QDebug;

namespace Qorm {

class Clip;
class ClipImpl;
struct ClipKeys;
using ClipPtr = QExplicitlySharedDataPointer<Clip>;

// The live object of one clip of the asset database, or of media files on a local volume
// not yet known as a clip. Users obtain clips (getClip, createClip), never build them. Every
// read and change of the record happens under the clip's mutex; setters release it before
// they write or signal.
class Clip : public Asset
{
    Q_OBJECT

public:
    enum ClipNameOption { UseFileName = 1, WithExtension = 2 };
    Q_DECLARE_FLAGS(ClipNameOptions, ClipNameOption)

    Clip(int id, bool addToRegister);
    Clip(const ClipData &data, bool addToRegister);
    Clip(const Media::ClipFiles &files, bool addToRegister);
    ~Clip() override;

    // How a load of the record meets a service that fails: tried again after the client's
    // pauses, or tried once, for callers that say at once that it could not be read and read it
    // again after a pause of their own. Requests met by one load get the retries when any of them
    // asks for them, also one that comes while a single attempt is under way.
    enum class Attempts { Retried, Once };

    static ClipPtr getClip(int id, PopulateMethod method);
    static ClipPtr getClip(int id, PopulateMethod method, Attempts attempts);
    static ClipPtr getClip(const ClipData &data);
    static ClipPtr createClip(const QFileInfo &file);
    static ClipPtr createClip(const Media::ClipFiles &files);
    // Reloads a live clip at the head of the generator's queue.
    static void refreshClip(int id);

    int generate() override;
    void refresh(bool moveToFront) override;
    void refresh(bool moveToFront, Attempts attempts);
    bool isValid() const override;
    void makeInvalid() override;
    QString debugName() const override;
    QString displayName() const override;
    const AssetData &assetData() const override;
    AssetData &assetData() override;
    int status() const override;
    bool updateItem() override;
    bool hasUnwrittenChanges() const override;
    virtual void registerClip();
    virtual void unRegisterClip();

    // False when the load failed: the record and its id are kept and the next load tries again.
    bool syncFromDatabase();
    // Why the last load of the record failed, for people (the network's or the service's words);
    // empty while the clip is valid, while a load is asked for, and when none failed.
    virtual QString loadFailure() const;
    // Replaces the record, adds to the revision and signals FieldValid.
    void update(const ClipData &data);
    using UpdateThreadItem::update;

    int clipID() const;
    QString statusText() const;
    bool isRecording() const;
    void setRecording(bool recording);

    // Copies of the record and its parts, read under the mutex.
    ClipData clipData() const;
    ClipMetaData metaData() const;
    CaptureData capture() const;
    FileLocationData primaryFileLocationData() const;
    bool hasVideo() const;
    bool hasAudio() const;
    bool hasData() const;
    VideoEssenceData videoEssenceData() const;
    QList<AudioEssenceData> audioEssenceData() const;
    // An index out of range gives an empty record and a warning.
    AudioEssenceData audioEssenceData(unsigned int index) const;
    DataEssenceData dataEssenceData(unsigned int index) const;
    // Replaces the audio essences in memory: nothing is marked dirty; the revision grows and
    // FieldValid is signalled, so that rows showing the tracks read them again.
    void setAudioEssenceData(const QList<AudioEssenceData> &essences);
    int audioTracks() const;
    int dataTracks() const;
    int audioBitDepth() const;
    int audioSampleRate() const;
    QString fileName() const;
    // Each file once: those of the video essences, of the audio-only and of the data-only
    // essences; fileInfo() joins the three in that order.
    QList<FileLocationData> videoFileInfo() const;
    QList<FileLocationData> audioOnlyFileInfos() const;
    QList<FileLocationData> dataOnlyFileInfos() const;
    QList<FileLocationData> fileInfo() const;
    QSet<int> fileIDs() const;
    qint64 clipSize() const;
    Media::Timecode timecodeIn() const;
    Media::Timecode timecodeOut() const;
    Media::Timecode timecodeStart() const;
    Media::Timecode timecodeEnd() const;
    Media::TimecodePeriod timecodePeriod() const;
    int parentClipID() const;
    int virtualParentClipID() const;
    // The streaming proxy; its name only for a clip the database knows.
    QString proxyFileName() const;
    int proxyFileID() const;
    QString localProxyFile() const;
    void setLocalProxyFilePath(const QString &path);
    QList<ClipPtr> childClips() const;
    // The clips of a capture (of this clip's capture, of its chunk group), in the database's
    // order, each obtained by the method; these query the database in the calling thread.
    static QList<ClipPtr> clipsInCapture(int captureId, PopulateMethod method);
    QList<ClipPtr> clipsInCapture(PopulateMethod method) const;
    QList<ClipPtr> clipsInCaptureGroup(PopulateMethod method) const;
    // The frames of the capture's clips listed before this one; 0 when it is not listed.
    int offsetInCapture() const;
    // Whether the period lies wholly in this online clip or in one of its child clips (depth
    // first). The online bit is that of the computed status word.
    bool isPeriodOnline(const Media::TimecodePeriod &period) const;
    // This clip when online over the whole period, then each child's own answer, depth first.
    QList<ClipPtr> onlineChildClips(const Media::TimecodePeriod &period) const;
    // The local file of the first video essence; empty without one.
    QString absoluteLocalFilePath() const;
    // The same absolute local path and size as the first video essence's file.
    bool compare(const QFileInfo &file) const;
    Media::ClipFiles files() const;

    QString extension() const;
    // The file kind of the first video (else audio) essence's file, else of the extension, else
    // guessed from the legacy codec name.
    Util::FileType fileType() const;
    Qorm::Wrapper wrapper() const;
    // The encoding's name for users, else the legacy codec name.
    QString videoCodecName() const;
    QString clipName(ClipNameOptions options = ClipNameOptions()) const;
    Media::TimecodePeriod boundedInOut() const;

    void setClipName(const QString &name, Database::UpdateOption option);
    void setScene(const QString &scene, Database::UpdateOption option);
    void setTake(const QString &take, Database::UpdateOption option);
    void setTimecodeIn(const Media::Timecode &timecode, Database::UpdateOption option);
    void setTimecodeOut(const Media::Timecode &timecode, Database::UpdateOption option);
    void setProject(const QString &project, Database::UpdateOption option);
    void setTape(const QString &tape, Database::UpdateOption option);
    // In memory only: the end of a clip being recorded grows from the server's messages.
    void setTimecodeEnd(const Media::Timecode &end);

    ClipImpl *impl() const { return m_impl; }
    // The keys the register finds this clip by, read under the mutex.
    ClipKeys registerKeys() const;

protected:
    QMutex &recordMutex() const override;

private:
    friend class ClipImpl;

    // The next load is asked for: it is under way until it fails, and tried as said (see
    // Attempts).
    void askForLoad(Attempts attempts);

    // Stores one value under the mutex unless equal, then writes (Immediate), adds to the
    // revision and signals.
    template<class Value, class Read, class Store>
    void setValue(const Value &value, Database::UpdateOption option, Field field, Read read, Store store);

    ClipImpl *m_impl;
    bool m_addToRegister;
};

QDebug operator<<(QDebug debug, const ClipPtr &clip);

// Picture and sound in one MXF file.
bool isClipOp1aMXF(const ClipPtr &clip);
// Picture and sound in separate MXF files.
bool isClipOpAtomMXF(const ClipPtr &clip);
// OP-Atom MXF in the folders of a P2 card.
bool isClipP2OpAtomMXF(const ClipPtr &clip);

} // namespace Qorm

Q_DECLARE_OPERATORS_FOR_FLAGS(Qorm::Clip::ClipNameOptions)
