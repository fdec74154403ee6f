/*
 * Turns a clip, or a stretch of one, into the file an outside editing application receives. The
 * read half finds the online clip, collects log entry markers and custom fields, and settles on
 * the media file, AAF bytes from the service or an XML record; the write half only turns that
 * result into a file info. Unreadable log entries end the read, and the write then tells the user
 * instead of making a file. MasterClipFile keeps the result in its members and may need a second
 * read, while the subclip functions pass it along as a SubClipContent. The create functions run
 * both halves in one call.
 */
#include "ui/dragfiles/ClipDrags.h"

#include "LibraryLogging.h"

#include "database/aaf/AafLinks.h"
#include "database/clips/CaptureTables.h"
#include "database/core/DatabaseUtil.h"
#include "interchange/nle/Ale.h"
#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/NLE.h"
#include "model/aaf/AafFiles.h"
#include "model/custom/CustomField.h"
#include "model/dragexport/DragUtil.h"
#include "model/mounts/MountUtils.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/ClipRecord.h"
#include "util/rest/JSONClient.h"

#include <QHash>
#include <QMutex>

#include <algorithm>

namespace DragFiles {

namespace {

// The application that takes the media file itself.
const int mediaFileEditor = 4;

// The next number for each clip name, kept as long as the program runs. The hash has no lock of
// its own: hold the mutex in readSubClip() while using the reference.
QHash<QString, int> &subclipCounters()
{
    static QHash<QString, int> counters;
    return counters;
}

Media::Timecode zeroOf(const Qorm::ClipPtr &clip)
{
    return Media::Timecode::fromFrameCount(0, clip->videoEssenceData().frameRate());
}

QFileInfo mediaFile(const Qorm::ClipPtr &clip)
{
    return QFileInfo(MountUtils::mountedFilePath(clip, MountUtils::MountedOnly));
}

// Call this after the custom fields are in the list: a custom field named Take or Scene then keeps
// its place and the clip's own value is left out. The proxy name is appended without that check.
void addClipFields(const Qorm::ClipPtr &clip, QList<Interchange::CustomField> &fields)
{
    const Qorm::ClipData data = clip->clipData();
    addNamedField(QStringLiteral("Take"), fields, data.metaData().take());
    addNamedField(QStringLiteral("Scene"), fields, data.metaData().scene());
    if (!clip->proxyFileName().isEmpty())
        fields.append({QStringLiteral("Proxy File"), clip->proxyFileName()});
}

QFileInfo writeXml(NLE::FCP::InterchangeFormat::FCPClipData record, const char *what)
{
    const QString path = NLE::FCP::InterchangeFormat::createXMLClipFile(record);
    if (path.isEmpty())
        return QFileInfo();
    qCDebug(lcLibrary) << what << "created an FCP interchange format file:" << path;
    return QFileInfo(path);
}

} // namespace

// With no online clip for the period the given clip comes back, so callers go on with the clip
// they had.
Qorm::ClipPtr clipToDrag(const Qorm::ClipPtr &clip, const Media::TimecodePeriod &period)
{
    const QList<Qorm::ClipPtr> online = clip->onlineChildClips(period);
    if (online.isEmpty())
        return clip;
    if (online.first() != clip)
        qCDebug(lcLibrary) << "swapping drag of clip" << clip->clipName() << "with" << online.first()->clipName();
    return online.first();
}

Markers markersFromLogEntries(int captureID, const Media::TimecodePeriod &period, const Media::Timecode &zero)
{
    Markers markers;
    // A clip without a stored capture has no markers, which is not a failure: unread stays false
    // and the drag goes on.
    if (!Database::Util::isValidDatabaseID(captureID))
        return markers;
    // Tried once: the drag tells a failure at once, and is made again when dragged again.
    const Util::JSONClient::SingleAttempts once;
    const QList<Qorm::LogEntryData> entries = QormAPI::client()->getLogEntriesForCapture(captureID, {});
    // An empty list alone could also mean that the capture has no entries, so the failure is asked
    // for separately. It describes the last request, so no other request may come in between.
    if (QormAPI::lastRequestFailed()) {
        markers.unread = true;
        markers.why = QormAPI::lastFailureText();
        markers.refused = QormAPI::lastFailureWasRefusal();
        markers.answered = QormAPI::lastFailureWasOtherAnswer();
        qCWarning(lcLibrary) << "the log entries of capture" << captureID << "could not be read:" << markers.why;
        return markers;
    }
    for (const Qorm::LogEntryData &entry : entries) {
        if (!period.isContained(entry.inTime()))
            continue;
        Interchange::MarkerEntry marker;
        // Zero is frame 0 at the clip's rate, so the marker counts from the start of the period:
        // at 25 fps, an entry at 10:00:02:00 in a period starting at 10:00:00:00 gets frame 50.
        marker.frame = int(zero.totalFrames() + Media::Timecode::diff(period.start(), entry.inTime()));
        marker.color = entry.color();
        marker.text = entry.comment();
        qCDebug(lcLibrary) << "marker:" << marker.frame << marker.color.name() << marker.text;
        markers.service.append(marker);
        NLE::FCP::InterchangeFormat::FCPMarkerEntry clipMarker;
        clipMarker.in = entry.inTime();
        clipMarker.out = entry.outTime();
        clipMarker.colour = entry.color();
        clipMarker.name = entry.name();
        clipMarker.comment = entry.comment();
        markers.clip.append(clipMarker);
    }
    // Stable, so entries on the same frame keep the order of the reply.
    std::stable_sort(markers.service.begin(), markers.service.end(),
        [](const Interchange::MarkerEntry &a, const Interchange::MarkerEntry &b) { return a.frame < b.frame; });
    return markers;
}

// Each definition whose key the values hold is sent (an unset one reads as its type's default):
// a key two definitions share, read once, must not take the others with it.
QList<Interchange::CustomField> clipCustomFields(
    const Qorm::ClipPtr &clip, const QList<Qorm::CustomMetaDataFieldData> &definitions)
{
    QList<Interchange::CustomField> fields;
    // Without a metadata row or without definitions there is nothing to look up, and the values
    // are not queried.
    if (!Database::Util::isValidDatabaseID(clip->clipData().metaData().metaDataID()) || definitions.isEmpty())
        return fields;
    const QMap<QString, QVariant> values = Qorm::CustomField::assetValues(clip->assetData().assetID(), definitions);
    for (const Qorm::CustomMetaDataFieldData &definition : definitions) {
        if (!values.contains(definition.key()))
            continue;
        const QVariant value = values.value(definition.key());
        qCDebug(lcLibrary) << "Clip data:" << definition.name() << value;
        fields.append({definition.name(), definition.toSimpleString(value)});
    }
    return fields;
}

void addNamedField(const QString &name, QList<Interchange::CustomField> &fields, const QString &value)
{
    if (value.isEmpty())
        return;
    // The first field of a name wins, so the order of the calls sets the precedence. The
    // comparison is exact: "scene" and "Scene" are two fields.
    for (const Interchange::CustomField &field : fields) {
        if (field.name == name)
            return;
    }
    fields.append({name, value});
}

Interchange::FileIDAndPaths fileIDAndPaths(const Qorm::ClipPtr &clip, int editor)
{
    Interchange::FileIDAndPaths file;
    file.fileID = clip->videoEssenceData().fileData().fileID();
    // The file id is enough for the other applications; only these two also get paths, and so only
    // they cost a path lookup.
    if (editor != NLE::PremiereNLE && editor != mediaFileEditor)
        return file;
    qCDebug(lcLibrary) << "inserting file paths";
    const MountUtils::ResolvedClipPaths paths = MountUtils::resolvedClipPaths(clip, MountUtils::MountedOnly);
    if (paths.isValid()) {
        file.videoFilePath = paths.videoPath;
        file.audioFilePaths = paths.audioPaths;
    } else {
        // Only logged: the file id still goes to the service, with the paths left empty.
        qCWarning(lcLibrary) << "could not resolve local file paths";
    }
    return file;
}

MasterClipFile::MasterClipFile(const Qorm::ClipPtr &clip, DragContext context)
    : m_clip(clip)
    , m_context(std::move(context))
{
    qCDebug(lcLibrary) << "createMasterClipFile:" << clip->clipName();
    // Asked once, when the object is made; read() and write() both go by this answer even if the
    // setting changes in between.
    m_allowed = DragUtil::allowExternalDrags();
    if (!m_allowed)
        qCDebug(lcLibrary) << "...NLE drag disabled";
}

// Leaves its outcome in the members for write(): the media file alone, unread log entries, AAF
// data, or an XML record. It can run a second time, after write() has set m_again, and then
// fetches nothing but the stored AAF data.
void MasterClipFile::read()
{
    if (!m_allowed)
        return;
    if (m_again) {
        // Writing the service's bytes failed: the AAF data kept for the file is next.
        m_again = false;
        readStoredAaf();
        return;
    }
    const Qorm::ClipPtr clip = clipToDrag(m_clip, m_clip->timecodePeriod());
    // The online clip replaces the original for good, so the stored AAF lookup and the message in
    // write() concern the clip that was really read.
    m_clip = clip;
    const int editor = m_context.editor;
    // The media file goes as it is to the application that takes it, unless the clip is OP-Atom,
    // and to every application when the clip has no video file info. Log entries are not asked for
    // on this road, so their failure cannot stop it.
    if ((editor == mediaFileEditor && !Qorm::isClipOpAtomMXF(clip)) || clip->videoFileInfo().isEmpty()) {
        m_file = mediaFile(clip);
        // Asked here, on the file share, so that the drag's exists() answers from the cache.
        m_file.exists();
        return;
    }

    const Markers markers
        = markersFromLogEntries(clip->clipData().capture().captureID(), clip->timecodePeriod(), zeroOf(clip));
    if (markers.unread) {
        m_unread = true;
        m_why = markers.why;
        m_refused = markers.refused;
        m_answered = markers.answered;
        return;
    }
    const QList<Qorm::CustomMetaDataFieldData> &definitions = m_context.assetFields;
    QList<Interchange::CustomField> fields = clipCustomFields(clip, definitions);

    // An OP-Atom clip goes as AAF to every application but Premiere, which gets XML like the clips
    // of other wrappers.
    m_aaf = editor == mediaFileEditor || (Qorm::isClipOpAtomMXF(clip) && editor != NLE::PremiereNLE);
    if (m_aaf) {
        // Added after the custom fields, so a custom field named Comments is kept in place of the
        // asset's comments.
        addNamedField(QStringLiteral("Comments"), fields, clip->assetData().comments());
        addClipFields(clip, fields);
        Metadata::JSONClient *client = QormAPI::client();
        m_aafData = client->createMasterClip(fileIDAndPaths(clip, editor), markers.service, fields).data;
        // Set before the service's answer is checked, because the stored data is written under the
        // same base name.
        m_aafBase = QFileInfo(clip->fileName()).completeBaseName();
        // No bytes from the service: the stored data is read in this same pass, so write() need
        // not ask for another one.
        if (m_aafData.isEmpty()) {
            qCWarning(lcLibrary) << "createMasterClip: no master clip data returned from server" << client->getError();
            readStoredAaf();
        }
        return;
    }

    m_xml = true;
    m_record = createFCPClipData(clip, definitions, m_context);
    // Replaces the name createFCPClipData() chose. With no clip name the file name serves, less
    // its last suffix: "A001.take2.mxf" gives "A001.take2".
    m_record.clipName = clip->clipName();
    if (m_record.clipName.isEmpty())
        m_record.clipName = QFileInfo(clip->fileName()).completeBaseName();
    m_record.isMaster = true;
    m_record.markers = markers.clip;
    m_record.forPremiere = editor == NLE::PremiereNLE;
}

void MasterClipFile::readStoredAaf()
{
    // Set even when nothing is found. write() asks for another read only while this is false, so
    // the fallback is tried once and cannot loop.
    m_storedRead = true;
    const int fileId = m_clip->videoEssenceData().fileData().fileID();
    m_stored = Aaf::SQL::hasAafData(fileId);
    if (m_stored)
        m_storedData = Qorm::Avid::Aaf::getAafData(fileId);
}

QFileInfo MasterClipFile::write()
{
    if (!m_allowed)
        return QFileInfo();
    // Tested before the roads: a file made now would lack its markers without anyone noticing.
    if (m_unread) {
        DragNotices::instance()->tellLogEntriesUnread(m_clip->clipName(), m_why, m_refused, m_answered);
        return QFileInfo();
    }
    if (m_xml)
        return writeXml(m_record, "createMasterClipFile:");
    // Neither XML nor AAF: the media file, or the empty file info that m_file starts with.
    if (!m_aaf)
        return m_file;
    if (!m_aafData.isEmpty()) {
        const QString path = NLE::Avid::Ale::createAafFile(m_aafBase, m_aafData);
        if (!path.isEmpty()) {
            qCDebug(lcLibrary) << "createMarkersClip: created an aaf file:" << path;
            return QFileInfo(path);
        }
        // The kept data is tried next, and is read only now.
        m_aafData.clear();
        // With the bytes cleared, the next write() passes over this branch and goes to the stored
        // data. The empty result returned here together with m_again means that another read() and
        // write() should follow, not that the drag has failed.
        if (!m_storedRead) {
            m_again = true;
            return QFileInfo();
        }
    }
    // Reached when the service gave no bytes or they could not be written. An empty result from
    // here is final.
    if (m_stored) {
        const QString path = Qorm::Avid::Aaf::createAafFile(m_aafBase, m_storedData);
        qCDebug(lcLibrary) << "createMasterClipFile: created an AAF file:" << path;
        return path.isEmpty() ? QFileInfo() : QFileInfo(path);
    }
    return QFileInfo();
}

// True only between a write() that failed on the service's bytes and the read() that follows,
// which resets it.
bool MasterClipFile::readAgain()
{
    return m_again;
}

QFileInfo createMasterClipFile(const Qorm::ClipPtr &clip)
{
    return MasterClipFile(clip).make();
}

SubClipSource subClipSource(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment)
{
    SubClipSource source;
    source.clip = clip;
    source.logEntryID = logEntryID;
    source.in = in;
    source.out = out;
    source.name = name;
    source.comment = comment;
    // Taken here, so that the read uses the settings as they were when the drag began and need not
    // ask for them on its own thread.
    source.context = DragContext::current();
    // The log fields go only with a stored log entry.
    if (!Database::Util::isValidDatabaseID(logEntryID))
        source.context.logFields.clear();
    return source;
}

SubClipContent readSubClip(const SubClipSource &source)
{
    SubClipContent content;
    const Media::Timecode &in = source.in;
    const Media::Timecode &out = source.out;
    // The content goes back with its defaults, from which writeSubClip() gives an empty file info.
    if (in.isNull() || out.isNull()) {
        qCDebug(lcLibrary) << "invalid in or out times - can't create subclip";
        return content;
    }
    // The period from in to out both picks the online clip and selects the log entries.
    const Media::TimecodePeriod period(in, out);
    const Qorm::ClipPtr clip = clipToDrag(source.clip, period);
    const int editor = source.context.editor;
    if (editor == mediaFileEditor && !Qorm::isClipOpAtomMXF(clip)) {
        content.file = mediaFile(clip);
        // Asked here, on the file share, so that the drag's exists() answers from the cache.
        content.file.exists();
        return content;
    }

    // Marker frames count from the in point, not from the clip's start: at 25 fps, an entry two
    // seconds after the in point gets frame 50.
    const Markers markers = markersFromLogEntries(clip->clipData().capture().captureID(), period, zeroOf(clip));
    if (markers.unread) {
        content.unread = true;
        // The name of the clip that was read, which may be another than the one dragged.
        content.name = clip->clipName();
        content.why = markers.why;
        content.refused = markers.refused;
        content.answered = markers.answered;
        return content;
    }
    QList<Qorm::CustomMetaDataFieldData> definitions = source.context.assetFields;
    QList<Interchange::CustomField> fields = clipCustomFields(clip, definitions);
    // A plain subclip comes with id -1 and skips this, leaving the asset's fields alone.
    if (Database::Util::isValidDatabaseID(source.logEntryID)) {
        const QList<Qorm::CustomMetaDataFieldData> &logDefinitions = source.context.logFields;
        if (!logDefinitions.isEmpty()) {
            const QMap<QString, QVariant> values = Qorm::CustomField::logValues(source.logEntryID, logDefinitions);
            for (const Qorm::CustomMetaDataFieldData &definition : logDefinitions) {
                if (!values.contains(definition.key()))
                    continue;
                const QVariant value = values.value(definition.key());
                qCDebug(lcLibrary) << "Log entry data:" << definition.name() << value;
                fields.append({definition.name(), definition.toSimpleString(value)});
            }
        }
        definitions += logDefinitions;
    }

    // XML is open to clips that are not OP-Atom and, in Premiere, to OP-Atom clips that also count
    // as P2 or OP1a. The other OP-Atom clips can go only as AAF.
    const bool opAtom = Qorm::isClipOpAtomMXF(clip);
    const bool mayGoAsXml
        = !opAtom || (editor == NLE::PremiereNLE && (Qorm::isClipP2OpAtomMXF(clip) || Qorm::isClipOp1aMXF(clip)));
    if (editor == mediaFileEditor || !mayGoAsXml) {
        content.aafBase = QFileInfo(clip->fileName()).completeBaseName();
        QString subclipName = source.name;
        if (subclipName.isEmpty()) {
            const QString plain = clip->clipName();
            // Drags read on workers count too.
            static QMutex counting;
            QMutexLocker locker(&counting);
            // Unnamed subclips of a clip "Interview" become Interview_0, Interview_1 and so on.
            // Reading and raising the count under one lock keeps two workers from taking the same
            // number, and a number stays used even if the service then returns nothing.
            subclipName = QStringLiteral("%1_%2").arg(plain).arg(subclipCounters()[plain]++);
        }
        Interchange::SubClipEntry entry;
        entry.file = fileIDAndPaths(clip, editor);
        entry.start = clip->timecodeStart();
        // For such a capture the start is moved back by the clip's place in it: a clip that starts
        // at 10:05:00:00, five minutes in, is sent with 10:00:00:00.
        if (SQL::Capture::isAvidChunked(clip->clipData().capture()))
            entry.start = entry.start - clip->offsetInCapture();
        entry.in = in;
        entry.out = out;
        // The comment given with the drag, not the asset's as for a master clip; a custom field
        // named Comments still comes first.
        addNamedField(QStringLiteral("Comments"), fields, source.comment);
        addClipFields(clip, fields);
        Metadata::JSONClient *client = QormAPI::client();
        content.aafData = client->createSubClip(entry, subclipName, markers.service, fields).data;
        if (content.aafData.isEmpty())
            qCWarning(lcLibrary) << "createSubClipFile: no sub clip data returned from server" << client->getError();
        // With XML ruled out, an empty answer leaves nothing to write, and writeSubClip() ends
        // with an empty file info.
        if (!mayGoAsXml)
            return content;
    }

    content.xml = true;
    content.record = createFCPClipData(clip, definitions, source.context);
    // Without a name the record keeps the one createFCPClipData() gave it; the numbered names are
    // for AAF only.
    if (!source.name.isEmpty())
        content.record.clipName = source.name;
    content.record.subIn = in;
    content.record.subOut = out;
    // Set after createFCPClipData(), so the drag's comment replaces a log note that a mapped
    // custom field put there.
    content.record.logNote = source.comment;
    // These markers carry the log entries' own in and out timecodes rather than frames counted
    // from the in point.
    content.record.markers = markers.clip;
    content.record.forPremiere = editor == NLE::PremiereNLE;
    return content;
}

QFileInfo writeSubClip(const SubClipContent &content)
{
    if (content.unread) {
        DragNotices::instance()->tellLogEntriesUnread(content.name, content.why, content.refused, content.answered);
        return QFileInfo();
    }
    // If the bytes are there but the file cannot be written, the next choices below still get
    // their turn.
    if (!content.aafData.isEmpty()) {
        const QString path = NLE::Avid::Ale::createAafFile(content.aafBase, content.aafData);
        if (!path.isEmpty()) {
            qCDebug(lcLibrary) << "createSubClipFile: created an aaf file:" << path;
            return QFileInfo(path);
        }
    }
    if (content.xml)
        return writeXml(content.record, "createSubClipFile:");
    return content.file;
}

// Does not ask whether external drags are on: callers pass mayCreateSubClipFile() or
// mayCreateLogClipFile() first. Both halves run on the calling thread, which waits for the
// servers.
QFileInfo innerCreateSubClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment)
{
    return writeSubClip(readSubClip(subClipSource(clip, logEntryID, in, out, name, comment)));
}

SubClipFile::SubClipFile(std::optional<SubClipSource> source)
    : m_source(std::move(source))
{
}

void SubClipFile::read()
{
    if (m_source)
        m_content = readSubClip(*m_source);
}

QFileInfo SubClipFile::write()
{
    // Uses what read() stored; without a read before it the content is still at its defaults and
    // gives an empty file info.
    return m_source ? writeSubClip(m_content) : QFileInfo();
}

bool mayCreateSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in, const Media::Timecode &out)
{
    qCDebug(lcLibrary) << "createSubClipFile:" << clip->clipName() << in.toString(Media::Timecode::FormatColon)
                       << out.toString(Media::Timecode::FormatColon);
    if (!DragUtil::allowExternalDrags()) {
        qCDebug(lcLibrary) << "...NLE drag disabled";
        return false;
    }
    return true;
}

QFileInfo createSubClipFile(const Qorm::ClipPtr &clip, const Media::Timecode &in, const Media::Timecode &out,
    const QString &name, const QString &comment)
{
    if (!mayCreateSubClipFile(clip, in, out))
        return QFileInfo();
    // The id -1 marks a subclip with no log entry, which keeps log fields out of the context and
    // the content.
    return innerCreateSubClipFile(clip, -1, in, out, name, comment);
}

bool mayCreateLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment)
{
    qCDebug(lcLibrary) << "createLogClipFile:" << clip->clipName() << name << logEntryID << in << out << comment;
    // A bad id is a caller's mistake and is logged as a warning; switched-off drags are an
    // ordinary state and get only a debug line.
    if (!Database::Util::isValidDatabaseID(logEntryID)) {
        qCWarning(lcLibrary) << "invalid log entry id";
        return false;
    }
    if (!DragUtil::allowExternalDrags()) {
        qCDebug(lcLibrary) << "...NLE drag disabled";
        return false;
    }
    return true;
}

QFileInfo createLogClipFile(const Qorm::ClipPtr &clip, int logEntryID, const Media::Timecode &in,
    const Media::Timecode &out, const QString &name, const QString &comment)
{
    if (!mayCreateLogClipFile(clip, logEntryID, in, out, name, comment))
        return QFileInfo();
    return innerCreateSubClipFile(clip, logEntryID, in, out, name, comment);
}

} // namespace DragFiles
