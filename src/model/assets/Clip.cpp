/*
 * Builds, loads, edits and describes clips, whose record sits in a ClipImpl and is read and
 * changed mostly under that object's mutex. Clips come from the static getClip and createClip
 * calls, which ask the AssetRegister first so that a known clip is reused, then either load at
 * once or hand the clip to the AssetDataGenerator. Passes of generate() do the pending scans and
 * loads, steered by flags that refresh() and getClip() set beforehand. A change usually goes in
 * one order: alter the record under the lock, release it, raise the revision, emit valueChanged.
 * The status word is cached, with -1 meaning it must be worked out again.
 */
#include "model/assets/Clip.h"

#include "LibraryLogging.h"
#include "database/capture/Capture.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/ClipImpl.h"
#include "util/filetypes/FileType.h"
#include <optional>

#include <QDebug>

namespace Qorm {

namespace {

// The online bit of the status word.
const int kOnline = 0x1;

// A shared empty record for the accessors that answer one by reference.
const VideoEssenceData &emptyVideoEssence()
{
    // Built at the first call, once only even if several threads arrive together, and kept until
    // the program ends, so the returned reference stays usable.
    static const VideoEssenceData empty;
    return empty;
}

} // namespace

// Makes a clip known only by its id. It isn't marked valid here: syncPending records that its data
// has still to be loaded, either by getClip in synchronous mode or by a pass of generate().
Clip::Clip(int id, bool addToRegister)
    : m_impl(new ClipImpl(this))
    , m_addToRegister(addToRegister)
{
    m_impl->data.setClipID(id);
    m_impl->syncPending = true;
    registerClip();
}

// The record is already at hand, so the clip is valid from the start and needs no pass. It is
// registered last, when its id and data are in place.
Clip::Clip(const ClipData &data, bool addToRegister)
    : m_impl(new ClipImpl(this))
    , m_addToRegister(addToRegister)
{
    m_impl->data.setClipID(data.clipID());
    m_impl->setFromData(data);
    m_impl->valid = true;
    setNeedsGenerate(false);
    registerClip();
}

// Makes a clip from media files, with both scans outstanding. If the primary file doesn't exist,
// the constructor leaves early with an empty clip that is neither registered nor marked for
// scanning.
Clip::Clip(const Media::ClipFiles &files, bool addToRegister)
    : m_impl(new ClipImpl(this))
    , m_addToRegister(false)
{
    if (!QFileInfo::exists(files.primary().toLocalFile()))
        return;
    // Taken over only once the file is known to exist. Until then the flag is false, so the
    // destructor of a clip that stopped early doesn't try to remove something that was never
    // added.
    m_addToRegister = addToRegister;
    m_impl->fromLocalFiles = true;
    m_impl->files = files;
    m_impl->quickScanPending = true;
    m_impl->fullScanPending = true;
    registerClip();
}

Clip::~Clip()
{
    // Listeners are cut off first so that none hears from a half-destroyed clip. Unregistering
    // comes before the delete because the register may still ask for keys or the id, which are
    // read from m_impl.
    disconnect(this, nullptr, nullptr, nullptr);
    unRegisterClip();
    delete m_impl;
    // Accessors such as clipID() and isValid() test for a null m_impl and then answer -1 or false.
    m_impl = nullptr;
}

void Clip::registerClip()
{
    // Registering and unregistering look at the same flag, so a clip created outside the register
    // is never removed from it.
    if (!m_addToRegister)
        return;
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addClip(this);
}

void Clip::unRegisterClip()
{
    if (!m_addToRegister)
        return;
    if (AssetRegister *assets = AssetRegister::instance())
        assets->removeClip(this);
}

ClipPtr Clip::getClip(int id, PopulateMethod method)
{
    return getClip(id, method, Attempts::Retried);
}

// Finds or creates the clip for an id and sees to its loading. With Synchronous the record is read
// before the call returns; otherwise the clip is handed to the generator and may come back still
// invalid, with valueChanged to announce the outcome later.
ClipPtr Clip::getClip(int id, PopulateMethod method, Attempts attempts)
{
    AssetRegister *assets = AssetRegister::instance();
    // Starts as true for the case without a register, where the clip is a new one each time.
    bool created = true;
    ClipPtr clip = assets ? assets->getOrCreateClip(id, created) : ClipPtr(new Clip(id, false));
    if (!clip)
        return clip;
    // A known clip with a good record is returned as it is, whatever the method. Reading it anew
    // from the database is the job of refresh().
    if (!created && clip->isValid())
        return clip;
    clip->askForLoad(attempts);
    AssetDataGenerator *generator = AssetDataGenerator::instance();
    if (method == Synchronous) {
        // A clip that was already known may be waiting in the generator. It is taken out because
        // the load happens right here.
        if (generator && !created)
            generator->removeAsset(AssetPtr(clip.data()));
        const bool loaded = clip->syncFromDatabase();
        // A failed load doesn't take away validity the clip already has; it only fails to grant
        // it.
        clip->m_impl->valid = loaded || clip->m_impl->valid;
        if (loaded)
            clip->setNeedsGenerate(false);
        // Sent after a failure too, so listeners can look at isValid() and loadFailure() in either
        // case.
        emit clip->valueChanged(FieldValid);
    } else if (generator) {
        generator->submitAsset(AssetPtr(clip.data()), false);
    }
    return clip;
}

// Without a register the caller gets a separate, unregistered clip, so two calls with the same
// data then give two objects.
ClipPtr Clip::getClip(const ClipData &data)
{
    bool created = false;
    if (AssetRegister *assets = AssetRegister::instance())
        return assets->getOrCreateClip(data, created);
    return ClipPtr(new Clip(data, false));
}

ClipPtr Clip::createClip(const QFileInfo &file)
{
    Media::ClipFiles files;
    files.setPrimaryFromLocalFile(file);
    return createClip(files);
}

// Scanning is set up only for a clip that is new. One the register already holds is returned
// untouched, without a second submission.
ClipPtr Clip::createClip(const Media::ClipFiles &files)
{
    AssetRegister *assets = AssetRegister::instance();
    bool created = true;
    ClipPtr clip = assets ? assets->getOrCreateClip(files, created) : ClipPtr(new Clip(files, false));
    if (!created)
        return clip;
    if (!files.isFullSearchAllowed()) {
        // Must come before the clip is submitted, or a pass could find the flag still set. With it
        // off, generate() no longer asks for a further pass on account of the full scan.
        clip->m_impl->fullScanPending = false;
        qCWarning(lcLibrary) << "Clip::createClip - disabling full pass due to slow device";
    }
    if (AssetDataGenerator *generator = AssetDataGenerator::instance())
        generator->submitAsset(AssetPtr(clip.data()), false);
    return clip;
}

// Reloads a clip only if the register holds it. An unknown id is ignored, since a later getClip
// will load it anyway.
void Clip::refreshClip(int id)
{
    qCDebug(lcLibrary) << "refreshClip ID:" << id;
    AssetRegister *assets = AssetRegister::instance();
    if (ClipPtr clip = assets ? assets->findClip(id) : ClipPtr()) {
        qCDebug(lcLibrary) << "refreshClip refreshing...:" << id;
        clip->refresh(true);
    }
}

// Runs one pass of the pending work. It returns 0 when the file is turned down as audio MXF, 1
// when another pass is wanted and 2 when nothing is left to do for now. A clip whose load failed
// also ends with 2, unless its full scan is still pending.
int Clip::generate()
{
    Database::Connection::instance(QStringLiteral("velmorant"))->openIfNecessary();
    Database::Connection::instance(QStringLiteral("qorm_custom"))->openIfNecessary();

    if (m_impl->fromLocalFiles) {
        const QFileInfo primary(m_impl->files.primary().toLocalFile());
        if (primary.exists() && looksLikeAudioMXF(primary)) {
            // Each pending flag is cleared along with the validity; one left set would let a later
            // pass take up the file again.
            m_impl->valid = false;
            m_impl->quickScanPending = false;
            m_impl->fullScanPending = false;
            m_impl->syncPending = false;
            setNeedsGenerate(false);
            return 0;
        }
        if (primary.exists())
            qCDebug(lcLibrary) << "generate:" << primary.absoluteFilePath() << clipID();
    }
    // Forgotten before the work starts, so that a status asked for during the pass isn't the one
    // from before it.
    m_impl->status = -1;
    // A failed load is not repeated by itself, but a clip still waiting for its record is
    // loaded whenever getClip or refresh submits it again.
    if (needsGenerate() || (!m_impl->valid && m_impl->syncPending)) {
        m_impl->generate();
        addRevision();
    }
    if (!m_impl->valid)
        qCDebug(lcLibrary) << "generate made invalid";
    // This has to come before the look at loadAttempts below. refresh() works the other way round:
    // it stores its ask, then reads this flag. So if refresh() still saw the clip as loading and
    // returned, its ask is already stored and is found here. Swapping the two steps on either side
    // could lose a request for retries.
    setNeedsGenerate(false);
    // A single attempt failed while the client's retries were asked for that load: it runs again
    // with them. Looked at only once the clip no longer counts as loading (see refresh).
    if (m_impl->singleAttemptFailed.exchange(false) && m_impl->syncFailed
        && m_impl->loadAttempts.load() == ClipImpl::RetriesAsked)
        m_impl->syncFailed = false;
    // Anyone who called status() during the pass may have cached a word from a half-updated
    // record, so it is dropped a second time before listeners are told.
    m_impl->status = -1;
    qCDebug(lcLibrary) << "clip - generate:" << ClipData::statusToString(ClipData::ClipStatus(status()));
    emit valueChanged(FieldValid);

    // A failed load is not repeated at once: the next refresh or getClip tries again.
    if (m_impl->fullScanPending || (m_impl->syncPending && !m_impl->syncFailed)) {
        // The flag was cleared above, so it is raised again to let the next pass do its work. For
        // example, a new local clip whose quick scan is done but whose full scan is pending leaves
        // here with 1.
        setNeedsGenerate(true);
        return 1;
    }
    return 2;
}

void Clip::refresh(bool moveToFront)
{
    refresh(moveToFront, Attempts::Retried);
}

// Asks for the record to be loaded again. If a load is already waiting or running, no second one
// is started; a request with retries merely strengthens the one there. A clip without a valid
// database id has no record to reload, so only the base class refresh applies to it.
void Clip::refresh(bool moveToFront, Attempts attempts)
{
    // The load waiting or under way is this request's too, tried as often as it asks. Asked
    // before looking: a pass that ends meanwhile either is seen to have ended or sees the ask.
    if (attempts == Attempts::Retried)
        m_impl->loadAttempts = ClipImpl::RetriesAsked;
    if (needsGenerate())
        return;
    if (Database::Util::isValidDatabaseID(clipID())) {
        m_impl->syncPending = true;
        askForLoad(attempts);
    }
    Asset::refresh(moveToFront);
}

// Notes how hard the next load should try. The ask only ever grows here: none becomes once, and
// either becomes retries, but a single-attempt request never weakens retries already asked for.
void Clip::askForLoad(Attempts attempts)
{
    // A load asked for is under way: no failure stands until it has failed.
    m_impl->syncFailed = false;
    if (attempts == Attempts::Retried) {
        m_impl->loadAttempts = ClipImpl::RetriesAsked;
        return;
    }
    // Once only unless retries were asked for that load already.
    int none = ClipImpl::NoneAsked;
    // The exchange succeeds only from NoneAsked. If the value is RetriesAsked it stays so, even
    // when another thread stored it a moment before.
    m_impl->loadAttempts.compare_exchange_strong(none, ClipImpl::OnceAsked);
}

// Gives the reason only while the clip is invalid and its last load has failed. A clip that kept
// its earlier record through a failed reload answers with an empty string.
QString Clip::loadFailure() const
{
    if (!m_impl || m_impl->valid || !m_impl->syncFailed)
        return QString();
    QMutexLocker locker(&m_impl->mutex);
    return m_impl->loadFailure;
}

bool Clip::isValid() const
{
    return m_impl && m_impl->valid;
}

void Clip::makeInvalid()
{
    // The exchange returns the former value, so only the call that really turns the clip invalid
    // raises the revision and signals. A second call in a row does nothing.
    if (!m_impl->valid.exchange(false))
        return;
    m_impl->status = -1;
    addRevision();
    emit valueChanged(FieldValid);
}

QString Clip::debugName() const
{
    return QStringLiteral("CLIP ") + clipName();
}

QString Clip::displayName() const
{
    return clipName(UseFileName);
}

// Hands out a reference into the record without locking. recordMutex() gives the mutex that guards
// the same data in the other accessors, for callers that need to hold it while they use the
// reference.
const AssetData &Clip::assetData() const
{
    return m_impl->data.assetData();
}

AssetData &Clip::assetData()
{
    return m_impl->data.assetData();
}

QMutex &Clip::recordMutex() const
{
    return m_impl->mutex;
}

// Combines the stored status with bits derived from the clip's present state, and caches the sum.
// Code that changes something the word depends on must set the cache back to -1, as setRecording()
// and generate() do, or the old word keeps being returned.
int Clip::status() const
{
    const int cached = m_impl->status;
    if (cached != -1)
        return cached;
    QMutexLocker locker(&m_impl->mutex);
    const ClipData &data = m_impl->data;
    int word = int(data.status());
    if (m_impl->recording)
        word |= ClipData::ClipRecording;
    if (Database::Util::isValidDatabaseID(data.parentClipID()))
        word |= ClipData::ClipSubClip;
    if (!m_impl->childClips.isEmpty())
        word |= ClipData::ClipMasterClip;
    // One valid child with bit 0x1 is enough. With three children of which the second has it,
    // 0x100 is set and the third isn't asked. Each child takes its own mutex while this one is
    // held, so locks run from parent to child; a child that locked its parent meanwhile could
    // deadlock.
    for (const ClipPtr &child : qAsConst(m_impl->childClips)) {
        if (child->isValid() && (child->status() & 0x1)) {
            word |= 0x100;
            break;
        }
    }
    if (Database::Util::isValidDatabaseID(data.virtualParentClipID()))
        word |= ClipData::ClipVirtualSubClip;
    if (!data.virtualChildClips().isEmpty())
        word |= ClipData::ClipVirtualMasterClip;
    m_impl->status = word;
    return word;
}

// Looks at the three parts of the record that track dirty fields. Setters called with NoUpdate
// clear the mark of their field, so such a change doesn't count here.
bool Clip::hasUnwrittenChanges() const
{
    QMutexLocker locker(&m_impl->mutex);
    const ClipData &data = m_impl->data;
    return data.assetData().isDirty() || data.metaData().isDirty() || data.capture().isDirty();
}

bool Clip::updateItem()
{
    if (m_impl->updateDatabase(Database::Immediate)) {
        // A write may bring back ids the service gave (a thumbnail's).
        addRevision();
        emit valueChanged(FieldValid);
    }
    return true;
}

// Emits no signal and leaves the valid flag alone; getClip does both after calling it.
bool Clip::syncFromDatabase()
{
    // A load replaces the record: rows that cache by revision read it again.
    const bool loaded = m_impl->syncFromDatabase();
    if (loaded)
        addRevision();
    return loaded;
}

void Clip::update(const ClipData &data)
{
    m_impl->setFromData(data);
    addRevision();
    emit valueChanged(FieldValid);
}

// The mutex is taken here on behalf of ClipImpl::registerKeys(), so code that calls that one
// directly has to see to the lock itself.
ClipKeys Clip::registerKeys() const
{
    QMutexLocker locker(&m_impl->mutex);
    return m_impl->registerKeys();
}

int Clip::clipID() const
{
    if (!m_impl)
        return -1;
    QMutexLocker locker(&m_impl->mutex);
    return m_impl->data.clipID();
}

QString Clip::statusText() const
{
    return ClipData::statusToString(ClipData::ClipStatus(status()));
}

bool Clip::isRecording() const
{
    return m_impl->recording;
}

void Clip::setRecording(bool recording)
{
    // Setting the value it already has ends here, without a new revision or a signal.
    if (m_impl->recording.exchange(recording) == recording)
        return;
    // Reset before the signals, so that a slot calling status() gets a word with the new recording
    // bit.
    m_impl->status = -1;
    addRevision();
    emit valueChanged(FieldRecording);
    emit valueChanged(FieldStatus);
}

namespace {

// Runs one read of the record under the clip's mutex and returns its result by value.
template<class Read>
auto readRecord(const ClipImpl *impl, Read read)
{
    QMutexLocker locker(&impl->mutex);
    // The auto return type drops references, so the caller gets a copy that remains good after the
    // lock is released. The functions passed in should work on the record they are given and not
    // call accessors of the same clip, which would lock the mutex a second time.
    return read(impl->data);
}

// The essence at an index, or an empty record with a warning for an index out of range.
template<class Essence>
Essence essenceAt(const QList<Essence> &essences, unsigned int index, const char *where)
{
    // With two essences, indexes 0 and 1 pass and 2 gets the empty record. A negative number
    // passed by a caller turns into a huge unsigned one and is caught by the same test.
    if (index < unsigned(essences.size()))
        return essences.at(int(index));
    qCWarning(lcLibrary) << where << "- index" << index << "out of range, the clip has" << essences.size();
    return Essence();
}

} // namespace

ClipData Clip::clipData() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data; });
}

ClipMetaData Clip::metaData() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.metaData(); });
}

CaptureData Clip::capture() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.capture(); });
}

FileLocationData Clip::primaryFileLocationData() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.primaryFileLocationData(); });
}

bool Clip::hasVideo() const
{
    return readRecord(m_impl, [](const ClipData &data) { return !data.videoEssence().isEmpty(); });
}

bool Clip::hasAudio() const
{
    return readRecord(m_impl, [](const ClipData &data) { return !data.audioEssence().isEmpty(); });
}

bool Clip::hasData() const
{
    return readRecord(m_impl, [](const ClipData &data) { return !data.dataEssence().isEmpty(); });
}

QList<AudioEssenceData> Clip::audioEssenceData() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.audioEssence(); });
}

AudioEssenceData Clip::audioEssenceData(unsigned int index) const
{
    return readRecord(m_impl,
        [index](const ClipData &data) { return essenceAt(data.audioEssence(), index, "Clip::audioEssenceData"); });
}

DataEssenceData Clip::dataEssenceData(unsigned int index) const
{
    return readRecord(m_impl,
        [index](const ClipData &data) { return essenceAt(data.dataEssence(), index, "Clip::dataEssenceData"); });
}

// Replaces the audio list in memory only; nothing is written to the database here. The inner block
// ends the lock before the signal, so slots can read the clip.
void Clip::setAudioEssenceData(const QList<AudioEssenceData> &essences)
{
    {
        QMutexLocker locker(&m_impl->mutex);
        m_impl->data.setAudioEssence(essences);
        m_impl->status = -1;
    }
    addRevision();
    emit valueChanged(FieldValid);
}

int Clip::audioTracks() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.audioEssence().size(); });
}

int Clip::dataTracks() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.dataEssence().size(); });
}

// The first audio essence speaks for the whole clip. Without audio the answer is 16, and
// audioSampleRate() likewise falls back to 48000, so callers get a usable number rather than zero.
int Clip::audioBitDepth() const
{
    return readRecord(m_impl, [](const ClipData &data) {
        return data.audioEssence().isEmpty() ? 16 : data.audioEssence().first().bitDepth();
    });
}

int Clip::audioSampleRate() const
{
    return readRecord(m_impl, [](const ClipData &data) {
        return data.audioEssence().isEmpty() ? 48000 : data.audioEssence().first().sampleRate();
    });
}

QString Clip::fileName() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.fileName(); });
}

QList<FileLocationData> Clip::videoFileInfo() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.videoOnlyFileInfo(); });
}

QList<FileLocationData> Clip::audioOnlyFileInfos() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.audioOnlyFileInfos(); });
}

QList<FileLocationData> Clip::dataOnlyFileInfos() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.dataOnlyFileInfos(); });
}

// The lists are joined in the order video, audio, data, all read under one lock so that they
// belong to the same state of the record.
QList<FileLocationData> Clip::fileInfo() const
{
    return readRecord(m_impl, [](const ClipData &data) {
        return data.videoOnlyFileInfo() + data.audioOnlyFileInfos() + data.dataOnlyFileInfos();
    });
}

QSet<int> Clip::fileIDs() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.fileIDs(); });
}

qint64 Clip::clipSize() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.clipSize(); });
}

Media::Timecode Clip::timecodeIn() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.metaData().timecodeIn(); });
}

Media::Timecode Clip::timecodeOut() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.metaData().timecodeOut(); });
}

Media::Timecode Clip::timecodeStart() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.timecodeStart(); });
}

Media::Timecode Clip::timecodeEnd() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.timecodeEnd(); });
}

Media::TimecodePeriod Clip::timecodePeriod() const
{
    return readRecord(m_impl, [](const ClipData &data) { return data.timecodePeriod(); });
}

int Clip::parentClipID() const
{
    return m_impl ? readRecord(m_impl, [](const ClipData &data) { return data.parentClipID(); }) : -1;
}

int Clip::virtualParentClipID() const
{
    return m_impl ? readRecord(m_impl, [](const ClipData &data) { return data.virtualParentClipID(); }) : -1;
}

// A clip without a valid database id gets an empty name.
QString Clip::proxyFileName() const
{
    return readRecord(m_impl, [](const ClipData &data) {
        return Database::Util::isValidDatabaseID(data.clipID()) ? data.proxyFileName(Media::ProxyTypeStreaming)
                                                                : QString();
    });
}

int Clip::proxyFileID() const
{
    return m_impl ? readRecord(m_impl, [](const ClipData &data) { return data.proxyFileID(Media::ProxyTypeStreaming); })
                  : -1;
}

Media::ClipFiles Clip::files() const
{
    QMutexLocker locker(&m_impl->mutex);
    return m_impl->files;
}

// Returns a copy of the first video essence. An audio-only clip gets the empty record and a
// warning in the log, so hasVideo() is the better question where audio-only clips are expected.
VideoEssenceData Clip::videoEssenceData() const
{
    QMutexLocker locker(&m_impl->mutex);
    if (m_impl->data.videoEssence().isEmpty()) {
        qCWarning(lcLibrary) << "Clip::videoEssenceData() - called on audio only Clip";
        return emptyVideoEssence();
    }
    return m_impl->data.videoEssence().first();
}

QString Clip::localProxyFile() const
{
    QMutexLocker locker(&m_impl->mutex);
    return m_impl->localProxyFilePath;
}

void Clip::setLocalProxyFilePath(const QString &path)
{
    QMutexLocker locker(&m_impl->mutex);
    m_impl->localProxyFilePath = path;
}

QList<ClipPtr> Clip::childClips() const
{
    QMutexLocker locker(&m_impl->mutex);
    return m_impl->childClips;
}

QList<ClipPtr> Clip::clipsInCapture(int captureId, PopulateMethod method)
{
    QList<ClipPtr> clips;
    // getClip can return null, and such entries are kept in the list, so callers should test each
    // one as offsetInCapture() does.
    for (int id : SQL::Capture::clipIDsInCapture(captureId))
        clips << getClip(id, method);
    return clips;
}

QList<ClipPtr> Clip::clipsInCapture(PopulateMethod method) const
{
    return clipsInCapture(capture().captureID(), method);
}

QList<ClipPtr> Clip::clipsInCaptureGroup(PopulateMethod method) const
{
    QList<ClipPtr> clips;
    for (int id : SQL::Capture::clipIDsInCaptureGroup(capture().chunkGroupID()))
        clips << getClip(id, method);
    return clips;
}

// Adds up the lengths of the clips that come before this one in its capture. If two clips of 100
// and 50 frames precede it, the offset is 150. The first clip gets 0, and so does a clip that
// isn't found, which only the warning tells apart.
int Clip::offsetInCapture() const
{
    const int own = clipID();
    int frames = 0;
    // Loaded synchronously because the timecodes are needed at once; a clip still waiting for its
    // record couldn't give its length.
    for (const ClipPtr &clip : clipsInCapture(Synchronous)) {
        if (!clip)
            continue;
        if (clip->clipID() == own)
            return frames;
        frames += int(Media::Timecode::inclusiveDuration(clip->timecodeStart(), clip->timecodeEnd()).totalFrames());
    }
    qCWarning(lcLibrary) << "Capture::offsetInCapture: clip wasn't in this capture";
    return 0;
}

// True when this clip, or one clip below it, is online and covers the whole period. Pieces aren't
// added up: two children that each cover half of the period give false.
bool Clip::isPeriodOnline(const Media::TimecodePeriod &period) const
{
    // status() computes the word when it is still unknown (-1), which would read as online.
    if ((status() & kOnline) && timecodePeriod().contains(period))
        return true;
    QMutexLocker locker(&m_impl->mutex);
    for (const ClipPtr &child : qAsConst(m_impl->childClips)) {
        if (child->isPeriodOnline(period))
            return true;
    }
    return false;
}

// Collects depth first the online clips that cover the whole period. The clip itself comes first
// if it qualifies, so the result isn't limited to children.
QList<ClipPtr> Clip::onlineChildClips(const Media::TimecodePeriod &period) const
{
    QList<ClipPtr> clips;
    if ((status() & kOnline) && timecodePeriod().contains(period))
        clips << ClipPtr(const_cast<Clip *>(this));
    QMutexLocker locker(&m_impl->mutex);
    for (const ClipPtr &child : qAsConst(m_impl->childClips))
        clips << child->onlineChildClips(period);
    return clips;
}

// Answers with the path of the first video essence's file, and only if that file exists at the
// time of the call. Audio-only clips have no answer here.
QString Clip::absoluteLocalFilePath() const
{
    QMutexLocker locker(&m_impl->mutex);
    if (m_impl->data.videoEssence().isEmpty())
        return QString();
    const QFileInfo local = m_impl->data.videoEssence().first().fileLocationData().localFile();
    // The record's file information may hold an old answer; ask the file system again.
    return !local.filePath().isEmpty() && QFileInfo::exists(local.absoluteFilePath()) ? local.absoluteFilePath()
                                                                                      : QString();
}

// Takes a file as this clip's own when the absolute path is the same and the size equals the
// recorded size of the first video essence. A file that was replaced or has grown at the same path
// therefore doesn't match.
bool Clip::compare(const QFileInfo &file) const
{
    if (absoluteLocalFilePath() != file.absoluteFilePath())
        return false;
    {
        QMutexLocker locker(&m_impl->mutex);
        const QList<VideoEssenceData> &video = m_impl->data.videoEssence();
        if (!video.isEmpty() && video.first().fileData().fileSize() == file.size())
            return true;
    }
    qCDebug(lcLibrary) << "file path matched but not size";
    return false;
}

QString Clip::extension() const
{
    QMutexLocker locker(&m_impl->mutex);
    // The extension is parsed once and then kept. An empty value counts as not yet known, so the
    // next call looks at the file name again.
    if (!m_impl->extension.isEmpty())
        return m_impl->extension;
    const QString name = m_impl->data.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return m_impl->extension;
    // Only the part after the last dot counts, in lower case: "A001.C002.MXF" gives "mxf".
    m_impl->extension = name.mid(dot + 1).toLower();
    return m_impl->extension;
}

// Tries three sources in turn: the type recorded for the first video essence (or the first audio
// essence if there is no video), then the file name's suffix, then hints in the older codec name.
// A null type means that none of them helped.
Util::FileType Clip::fileType() const
{
    Util::FileType type;
    bool hasVideoEssence = false;
    {
        QMutexLocker locker(&m_impl->mutex);
        const ClipData &data = m_impl->data;
        hasVideoEssence = !data.videoEssence().isEmpty();
        if (hasVideoEssence)
            type = data.videoEssence().first().fileData().type();
        else if (!data.audioEssence().isEmpty())
            type = data.audioEssence().first().fileData().type();
    }
    // From here on the lock is released, because extension() and videoEssenceData() each take it
    // themselves.
    if (type.isNull())
        type = Util::FileType::fromSuffix(extension().toLower());
    if (!type.isNull())
        return type;
    const QString codec = videoEssenceData().legacyCodecName().toLower();
    // Has to stand before the test for "avi" below: "avid" contains those letters, so the other
    // order would report such clips as AVI.
    if (codec.contains(QLatin1String("mxf")) || codec.contains(QLatin1String("avid")))
        return Util::FileType::mxfopatom();
    if (codec.contains(QLatin1String("mov")) || codec.contains(QLatin1String("fcp")))
        return Util::FileType::mov();
    if (codec.contains(QLatin1String("avi")))
        return Util::FileType::avi();
    return Util::FileType();
}

// Maps the file type to a wrapper by exact comparison. Plain MXF, OP1a and OP-Atom are separate
// types here; isClipOp1aMXF() and isClipOpAtomMXF() go further and sort plain MXF by its files.
Qorm::Wrapper Clip::wrapper() const
{
    const Util::FileType type = fileType();
    if (type == Util::FileType::mxf())
        return Qorm::MXF;
    // MP4 media play through the QuickTime path.
    if (type == Util::FileType::mov() || type == Util::FileType::mp4())
        return Qorm::QuickTime;
    if (type == Util::FileType::avi())
        return Qorm::AVI;
    if (type == Util::FileType::mxfop1a())
        return Qorm::MXFOp1a;
    if (type == Util::FileType::mxfopatom())
        return Qorm::MXFOpAtom;
    if (type == Util::FileType::r3d())
        return Qorm::R3D;
    qCDebug(lcLibrary) << "Unknown wrapper for:" << clipName() << clipData().fileName();
    return Qorm::Other;
}

QString Clip::videoCodecName() const
{
    QMutexLocker locker(&m_impl->mutex);
    if (m_impl->data.videoEssence().isEmpty())
        return QString();
    const VideoEssenceData &video = m_impl->data.videoEssence().first();
    const QString name = video.codecName();
    if (!name.isEmpty())
        return name;
    // The id is read straight from the record because clipID() would lock the mutex already held
    // here.
    qCWarning(lcLibrary) << "video codec name missing for clip" << m_impl->data.clipID()
                         << "video:" << video.essenceID();
    return QString();
}

// Without options the stored name is returned even if empty. For a nameless clip with the file
// "shot.mov", UseFileName gives "shot", and together with WithExtension "shot.mov". A clip named
// "Interview" becomes "Interview.mov" with WithExtension.
QString Clip::clipName(ClipNameOptions options) const
{
    QString name;
    QString file;
    {
        QMutexLocker locker(&m_impl->mutex);
        name = m_impl->data.metaData().clipName();
        file = m_impl->data.fileName();
    }
    if (!options)
        return name;
    if (name.isEmpty() && options.testFlag(UseFileName)) {
        if (options.testFlag(WithExtension))
            return file;
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? name : file.left(dot);
    }
    if (options.testFlag(WithExtension)) {
        const QString ext = extension();
        // A name that already ends in the extension isn't given it twice. When no extension is
        // known, the test holds for the empty string and the name stays as it is.
        if (!name.endsWith(ext))
            name += QLatin1Char('.') + ext;
    }
    return name;
}

// Gives the marked in and out points, kept within the clip's own period. With a period of 100 to
// 200, an in point of 50 and an out point of 150 the result is 100 to 150; with neither point set
// it is 100 to 200.
Media::TimecodePeriod Clip::boundedInOut() const
{
    Media::Timecode in;
    Media::Timecode out;
    Media::TimecodePeriod period;
    {
        QMutexLocker locker(&m_impl->mutex);
        in = m_impl->data.metaData().timecodeIn();
        out = m_impl->data.metaData().timecodeOut();
        period = m_impl->data.timecodePeriod();
    }
    const Media::Timecode start = period.start();
    const Media::Timecode end = period.end();
    if (in.isNull() || !period.contains(in))
        in = start;
    if (out.isNull() || !period.contains(out))
        out = end;
    if (period.compare(out, in))
        out = end;
    // Both points at frame 0 count as not marked. In a clip running from 0 to 200 they give the
    // full 0 to 200 rather than a single frame.
    if (in.totalFrames() == 0 && out.totalFrames() == 0) {
        in = start;
        out = end;
    }
    return Media::TimecodePeriod(in, out);
}

// Shared path of the setters below. read fetches the present value for comparison, and store
// writes the new one and, if its second argument is true, clears that field's dirty mark. Both run
// under the mutex and before this returns, so the setters' lambdas may capture their arguments by
// reference.
template<class Value, class Read, class Store>
void Clip::setValue(const Value &value, Database::UpdateOption option, Field field, Read read, Store store)
{
    {
        QMutexLocker locker(&m_impl->mutex);
        // An unchanged value causes no write, no new revision and no signal, which also stops a
        // slot that sets the same value again from looping.
        if (read(m_impl->data) == value)
            return;
        // With NoUpdate the field is stored but not left dirty, so it isn't seen as an unwritten
        // change. The marks of other fields are left alone.
        store(m_impl->data, option == Database::NoUpdate);
    }
    // A Background change goes to writeInBackground(); if that declines, it is written immediately
    // instead so that it isn't lost. Other options are passed on as they are. The lock has been
    // released by now.
    if (option != Database::Background || !writeInBackground())
        m_impl->updateDatabase(option == Database::Background ? Database::Immediate : option);
    addRevision();
    emit valueChanged(field);
}

void Clip::setClipName(const QString &name, Database::UpdateOption option)
{
    setValue(
        name, option, FieldClipName, [](const ClipData &d) { return d.metaData().clipName(); },
        [&](ClipData &d, bool clear) {
            d.metaData().setClipName(name);
            if (clear)
                d.metaData().clearDirty(ClipMetaDataClipName);
        });
}

void Clip::setScene(const QString &scene, Database::UpdateOption option)
{
    setValue(
        scene, option, FieldScene, [](const ClipData &d) { return d.metaData().scene(); },
        [&](ClipData &d, bool clear) {
            d.metaData().setScene(scene);
            if (clear)
                d.metaData().clearDirty(ClipMetaDataScene);
        });
}

void Clip::setTake(const QString &take, Database::UpdateOption option)
{
    setValue(
        take, option, FieldTake, [](const ClipData &d) { return d.metaData().take(); },
        [&](ClipData &d, bool clear) {
            d.metaData().setTake(take);
            if (clear)
                d.metaData().clearDirty(ClipMetaDataTake);
        });
}

void Clip::setTimecodeIn(const Media::Timecode &timecode, Database::UpdateOption option)
{
    setValue(
        timecode, option, FieldTimecodeIn, [](const ClipData &d) { return d.metaData().timecodeIn(); },
        [&](ClipData &d, bool clear) {
            d.metaData().setTimecodeIn(timecode);
            if (clear)
                d.metaData().clearDirty(ClipMetaDataTimecodeIn);
        });
}

void Clip::setTimecodeOut(const Media::Timecode &timecode, Database::UpdateOption option)
{
    setValue(
        timecode, option, FieldTimecodeOut, [](const ClipData &d) { return d.metaData().timecodeOut(); },
        [&](ClipData &d, bool clear) {
            d.metaData().setTimecodeOut(timecode);
            if (clear)
                d.metaData().clearDirty(ClipMetaDataTimecodeOut);
        });
}

// Project and tape are kept in the capture part of the record, not in the metadata like the name,
// scene and take, so their dirty marks are cleared there too.
void Clip::setProject(const QString &project, Database::UpdateOption option)
{
    setValue(
        project, option, FieldProject, [](const ClipData &d) { return d.capture().project(); },
        [&](ClipData &d, bool clear) {
            d.capture().setProject(project);
            if (clear)
                d.capture().clearDirty(CaptureProject);
        });
}

void Clip::setTape(const QString &tape, Database::UpdateOption option)
{
    setValue(
        tape, option, FieldTape, [](const ClipData &d) { return d.capture().tape(); },
        [&](ClipData &d, bool clear) {
            d.capture().setTape(tape);
            if (clear)
                d.capture().clearDirty(CaptureTape);
        });
}

// Unlike the setters above, this takes no update option and writes nothing to the database; the
// new end goes into the first video essence in memory.
void Clip::setTimecodeEnd(const Media::Timecode &end)
{
    {
        QMutexLocker locker(&m_impl->mutex);
        if (m_impl->data.timecodeEnd() == end)
            return;
        if (!m_impl->data.videoEssence().isEmpty())
            m_impl->data.videoEssence().first().setTimecodeEnd(end);
    }
    addRevision();
    emit valueChanged(FieldTimecodeEnd);
}

QDebug operator<<(QDebug debug, const ClipPtr &clip)
{
    // Restores the stream's formatting settings on return, so the caller's own output isn't
    // affected.
    QDebugStateSaver saver(debug);
    if (!clip)
        debug << "Clip: (NULL)";
    else
        debug << "Clip:"
              << "ClipID:" << clip->clipID();
    return debug;
}

namespace {

// Whether the first video and the first audio essence lie in one file; unset without either.
std::optional<bool> pictureAndSoundInOneFile(const Clip &clip)
{
    // Works on one copy of the record, so both file ids come from the same state even if the clip
    // is being updated.
    const ClipData data = clip.clipData();
    if (data.videoEssence().isEmpty() || data.audioEssence().isEmpty())
        return std::nullopt;
    return data.videoEssence().first().fileID() == data.audioEssence().first().fileID();
}

} // namespace

// A type of exactly OP1a settles it. Plain MXF is judged by its files: video and audio both in
// file 7 means yes, video in 7 and audio in 8 means no.
bool isClipOp1aMXF(const ClipPtr &clip)
{
    if (!clip)
        return false;
    const Util::FileType type = clip->fileType();
    if (type == Util::FileType::mxfop1a())
        return true;
    if (!(type == Util::FileType::mxf()))
        return false;
    return pictureAndSoundInOneFile(*clip).value_or(false);
}

bool isClipOpAtomMXF(const ClipPtr &clip)
{
    if (!clip)
        return false;
    const Util::FileType type = clip->fileType();
    if (type == Util::FileType::mxfopatom())
        return true;
    if (!(type == Util::FileType::mxf()))
        return false;
    // Plain MXF with only video or only audio leaves the answer unset, which counts as separate
    // files. So a plain MXF clip is OP-Atom whenever it isn't OP1a.
    return !pictureAndSoundInOneFile(*clip).value_or(false);
}

bool isClipP2OpAtomMXF(const ClipPtr &clip)
{
    if (!isClipOpAtomMXF(clip))
        return false;
    const QList<LocationData> locations = clip->clipData().primaryFileLocationData().mediaSpaceLocations();
    // Only the first location is looked at, and the match is case-sensitive. A clip without
    // locations isn't counted as P2.
    return !locations.isEmpty() && locations.first().userDirPath().contains(QLatin1String("CONTENTS/VIDEO"));
}

} // namespace Qorm
