/*
 * Makes the AAF or interchange XML files of dragged sequences, sequence groups and multicam
 * groups. The work has two halves: read() checks and prepares the material, asks the database and
 * the services and leaves a DragFileContent, and write() turns that into a file or tells why there
 * is none. prepareSequenceForDrag fits the entries to their clips and to the editing application,
 * and the wrappers that remain decide between AAF and XML. Markers are collected once for both
 * forms, as frames for the service and as timecodes for the XML.
 */
#include "ui/dragfiles/SequenceDrags.h"

#include "LibraryLogging.h"

#include "database/capture/Capture.h"
#include "database/clips/CaptureTables.h"
#include "database/core/DatabaseUtil.h"
#include "interchange/nle/Ale.h"
#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/NLE.h"
#include "model/dragexport/DragUtil.h"
#include "records/projects/SequenceData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/ClipDrags.h"
#include "ui/dragfiles/ClipRecord.h"
#include "util/rest/JSONClient.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>

namespace DragFiles {

using namespace NLE::FCP::InterchangeFormat;

namespace {

bool dragsDisabled()
{
    if (DragUtil::allowExternalDrags())
        return false;
    qCDebug(lcLibrary) << "...NLE drag disabled";
    return true;
}

QString colon(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatColon);
}

// Plain MXF does not say which of the two patterns a file has, so the clip itself is asked. The
// result is never plain MXF, which is why users of preparedWrappers test only for OP1a and OPAtom.
Qorm::Wrapper resolvedWrapper(const Qorm::ClipPtr &clip)
{
    const Qorm::Wrapper wrapper = clip->wrapper();
    if (wrapper != Qorm::MXF)
        return wrapper;
    return Qorm::isClipOp1aMXF(clip) ? Qorm::MXFOp1a : Qorm::MXFOpAtom;
}

// The start the service counts a clip's frames from: a chunk of an Avid-chunked capture starts
// where the capture does.
Media::Timecode serviceStart(const Qorm::ClipPtr &clip)
{
    // A chunk that starts at 10:02:00:00, two minutes into its capture, gives 10:00:00:00.
    if (SQL::Capture::isAvidChunked(clip->capture()))
        return clip->timecodeStart() - clip->offsetInCapture();
    return clip->timecodeStart();
}

// The entry's range, name and comment over another recording of the same material.
Qorm::SequenceEntry withClip(const Qorm::SequenceEntry &entry, const Qorm::ClipPtr &clip)
{
    // The ids are carried over so that the new entry still stands for the same stored entry and
    // log entry. The picture is left empty, as the files made here use none.
    Qorm::SequenceEntry swapped(clip, entry.start(), entry.end(), entry.name(), QImage(), entry.comment());
    swapped.setID(entry.id());
    swapped.setLogEntryID(entry.logEntryID());
    return swapped;
}

// Keeps the order of the ids but leaves out those that give no clip, so the result can be shorter
// than the list passed in.
QList<Qorm::ClipPtr> loadClips(const QList<int> &ids)
{
    QList<Qorm::ClipPtr> clips;
    for (int id : ids) {
        const Qorm::ClipPtr clip = Qorm::Clip::getClip(id, Qorm::Asset::Synchronous);
        if (clip)
            clips.append(clip);
    }
    return clips;
}

QFileInfo writtenXml(const QString &path, const char *what)
{
    if (path.isEmpty())
        return QFileInfo();
    qCDebug(lcLibrary) << what << "created an fcp interchange format file:" << path;
    return QFileInfo(path);
}

QFileInfo writtenAaf(const QString &name, const QByteArray &data, const char *what)
{
    const QString path = NLE::Avid::Ale::createAafFile(name, data);
    if (path.isEmpty())
        return QFileInfo();
    qCDebug(lcLibrary) << what << "created an aaf file:" << path;
    return QFileInfo(path);
}

// Premiere gets a project rather than a bare sequence: the sequence is the first entry of the bin,
// followed by the clips it uses as master clips.
DragFileContent premiereProject(const PreparedSequence &prepared, const DragContext &context)
{
    DragFileContent content;
    FCPSequenceData sequence = fcpSequenceDataFor(prepared, context, &content.unread);
    // Must follow the call above, which sets this flag to false.
    sequence.forPremiere = true;
    content.kind = DragFileContent::ProjectXml;
    content.what = "createSequenceFile:";
    FCPBinData &bin = content.bin;
    bin.name = prepared.sequence->name();
    FCPBinEntry first;
    first.sequence = sequence;
    bin.entries.append(first);
    QSet<int> seen;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        const Qorm::ClipPtr clip = entry.clip();
        // A clip used several times is listed once: entries on clips 7, 9 and 7 give the sequence
        // and two master clips. The name comes from the first entry that uses the clip.
        if (seen.contains(clip->clipID()))
            continue;
        seen.insert(clip->clipID());
        FCPBinEntry item;
        item.clip = createFCPClipData(clip, context.assetFields, context);
        item.clip.clipName = entry.name();
        // The whole clip, not the entry's range, so that the master clip covers each use the
        // sequence makes of it.
        item.clip.subIn = clip->timecodeStart();
        item.clip.subOut = clip->timecodeEnd();
        item.clip.isMaster = true;
        bin.entries.append(item);
    }
    return content;
}

DragFileContent aafContent(const QString &name, const QByteArray &data, const char *what)
{
    DragFileContent content;
    content.kind = DragFileContent::Aaf;
    content.name = name;
    content.data = data;
    content.what = what;
    return content;
}

// A file of the sequence that is not made: its markers could not be read.
DragFileContent markersUnread(const Qorm::SequencePtr &sequence, const SequenceMarkers &markers)
{
    // The kind stays Nothing and only the reason is filled in. Of the flags, the fifth value says
    // that sequence markers are concerned and the sixth, set for a kept AAF, is false.
    DragFileContent content;
    content.unread = {true, sequence->name(), markers.why, markers.refused, true, false, markers.answered};
    return content;
}

void noteMarkersUnread(const Qorm::SequencePtr &sequence, const SequenceMarkers &markers, UnreadLogEntries *unread)
{
    // Keeps a failure noted earlier and accepts a null pointer from callers that want no report.
    if (markers.unread && unread && !unread->unread)
        *unread = {true, sequence->name(), markers.why, markers.refused, true, false, markers.answered};
}

// The service builds this file: it gets each entry's file, the start its frames count from and the
// range to use, then the markers.
DragFileContent sequenceAaf(const PreparedSequence &prepared, int editor)
{
    QList<Interchange::SubClipEntry> subClips;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        const Qorm::ClipPtr clip = entry.clip();
        Interchange::SubClipEntry subClip;
        subClip.file = fileIDAndPaths(clip, editor);
        subClip.start = serviceStart(clip);
        subClip.in = entry.start();
        subClip.out = entry.end();
        subClips.append(subClip);
    }
    // Read before the request, so that no AAF is asked for when the markers are missing.
    const SequenceMarkers markers = collectSequenceMarkers(prepared.sequence);
    if (markers.unread)
        return markersUnread(prepared.sequence, markers);
    Metadata::JSONClient *client = QormAPI::client();
    const QString name = prepared.sequence->name();
    const Interchange::FileData reply = client->createSequence(subClips, name, markers.service, {});
    // An empty reply is only logged; the content stays Nothing and the drag ends without a file.
    if (reply.data.isEmpty()) {
        qCWarning(lcLibrary) << "createSequenceFile: no sequence data returned from server" << client->getError();
        return DragFileContent();
    }
    return aafContent(name, reply.data, "createSequenceFile:");
}

DragFileContent avidSequenceGroup(const PreparedSequence &prepared, int editor)
{
    const QString name = prepared.sequence->name() + QStringLiteral(" - multi");
    QList<Interchange::MulticamSequenceEntry> entries;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        const Qorm::ClipPtr clip = entry.clip();
        const QList<int> ids = SQL::Capture::clipIDsInSameCaptureGroupPosition(clip->capture());
        qCDebug(lcLibrary) << "clip:                  " << clip->clipID();
        qCDebug(lcLibrary) << "clips in same position:" << ids;
        Interchange::MulticamSequenceEntry multicam;
        // Two or more recordings in the same position make a multicam entry. With fewer, the file
        // list stays empty and the entry is described by its angle alone.
        if (ids.size() >= 2) {
            QList<Qorm::ClipPtr> angles = loadClips(ids);
            // Sorted by source, so that the angles follow the same order from entry to entry
            // whatever order the database gives.
            sortClipsBySource(angles);
            for (const Qorm::ClipPtr &angle : angles)
                multicam.files.append(fileIDAndPaths(angle, editor));
        }
        // The file of the clip the sequence itself uses, which marks the angle to show among the
        // files listed above.
        multicam.angle = clip->videoEssenceData().fileData().fileID();
        multicam.start = serviceStart(clip);
        multicam.in = entry.start();
        multicam.out = entry.end();
        entries.append(multicam);
    }
    const SequenceMarkers markers = collectSequenceMarkers(prepared.sequence);
    if (markers.unread)
        return markersUnread(prepared.sequence, markers);
    Metadata::JSONClient *client = QormAPI::client();
    const Interchange::FileData reply = client->createMulticamSequence(entries, name, markers.service, {});
    if (reply.data.isEmpty()) {
        qCWarning(lcLibrary) << "createMulticamSequence: no multicam sequence data returned from server"
                             << client->getError();
        return DragFileContent();
    }
    return aafContent(name, reply.data, "createAvidSequenceGroupFile:");
}

// The AAF bytes kept for a stored sequence; nothing when it has none. When its record names
// them and they cannot be read, no file either: one made afresh would lack what the kept one
// holds, so the drag is told why instead.
DragFileContent storedSequenceAaf(int sequenceId)
{
    // Lives to the end of the function and so covers both the request for the record and the one
    // for the bytes.
    const Util::JSONClient::SingleAttempts once;
    const Qorm::SequenceData record = QormAPI::getSequence(sequenceId);
    qCDebug(lcLibrary) << "getStoredSequenceAaf: " << record.aaf();
    QString name = record.aaf();
    if (name.isEmpty())
        return DragFileContent();
    // The record may name the file with or without its ending: "cut" and "cut.aaf" both ask for
    // "cut.aaf".
    if (!name.endsWith(QLatin1String(".aaf")))
        name += QStringLiteral(".aaf");
    const QByteArray data = QormAPI::getAafData(name);
    if (data.isEmpty()) {
        DragFileContent content;
        // No bytes can mean two things: the request failed, and its own text is passed on, or an
        // answer came with nothing in it, which needs a text of its own. The last value below
        // tells the two apart for the notice.
        const bool failed = QormAPI::lastRequestFailed();
        const QString why = failed ? QormAPI::lastFailureText()
                                   : QCoreApplication::translate("DragFiles", "no bytes came for %1").arg(name);
        content.unread = {true, record.name(), why, failed && QormAPI::lastFailureWasRefusal(), false, true, !failed};
        qCWarning(lcLibrary) << "the AAF file" << name << "kept for sequence" << sequenceId
                             << "could not be read:" << why;
        return content;
    }
    return aafContent(QStringLiteral("qorm-sequence"), data, "getStoredSequenceAaf:");
}

// Of a sequence prepared for the context's editing application, with entries.
DragFileContent fcpSequenceGroup(const PreparedSequence &prepared, const DragContext &context)
{
    qCDebug(lcLibrary) << "createFCPSequenceGroupFile";
    const Qorm::SequencePtr &sequence = prepared.sequence;
    DragFileContent content;
    content.kind = DragFileContent::MultiClipSequenceXml;
    content.what = "createFCPSequenceGroupFile:";
    FCPMultiClipSequenceData &data = content.multiClipSequence;
    data.name = sequence->name() + QStringLiteral(" - multi");
    data.forPremiere = context.editor == NLE::PremiereNLE;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        const Qorm::ClipPtr clip = entry.clip();
        const QList<int> ids = SQL::Capture::clipIDsInSameCaptureGroupPosition(clip->capture());
        qCDebug(lcLibrary).noquote() << "\nclip:" << clip->clipID() << "name:" << clip->displayName()
                                     << "in:" << colon(clip->timecodeStart()) << "out:" << colon(clip->timecodeEnd())
                                     << "start:" << colon(clip->timecodeStart()) << "end:" << colon(clip->timecodeEnd())
                                     << "seq start:" << colon(entry.start()) << "seq.end:" << colon(entry.end());
        qCDebug(lcLibrary) << "clips in same position:" << ids;
        QList<int> ordered;
        if (!ids.isEmpty()) {
            // The clip the sequence uses goes first and the others follow in their given order:
            // with clip 7 and the ids 4, 7 and 9, the order becomes 7, 4, 9.
            ordered.append(clip->clipID());
            for (int id : ids) {
                if (id != clip->clipID())
                    ordered.append(id);
            }
        }
        FCPMultiClipData multiClip = multiClipDataForClips(loadClips(ordered), context);
        // Each angle takes the range and comment of the entry, not its own times, and is marked as
        // a subclip whatever multiClipDataForClips decided. This must come after that call, which
        // sets isMaster itself.
        for (FCPClipData &record : multiClip.clips) {
            record.subIn = entry.start();
            record.subOut = entry.end();
            record.description = entry.comment();
            record.isMaster = false;
        }
        multiClip.name = entry.name() + QStringLiteral(" - multi");
        data.multiClips.append(multiClip);
    }
    const SequenceMarkers markers = collectSequenceMarkers(sequence);
    if (markers.unread)
        return markersUnread(sequence, markers);
    // The XML takes the timecode list; the frame list in service is for the requests that build an
    // AAF.
    data.markers = markers.timeline;
    return content;
}

// createSequenceFile past its checks; the AAF file kept for the sequence is asked for first
// unless its bytes could not be written.
DragFileContent sequenceContent(
    const Qorm::SequencePtr &sequence, const DragContext &context, bool askStored, bool *stored)
{
    *stored = false;
    // Only a stored sequence can have AAF bytes kept for it; any other has no record to ask for.
    if (askStored && Database::Util::isValidDatabaseID(sequence->db_id())) {
        // Asked before anything is prepared, so kept bytes go out as they are, whichever editing
        // application is preferred and whatever wrappers the clips have.
        DragFileContent kept = storedSequenceAaf(sequence->db_id());
        if (kept.unread.unread) {
            // The notice needs a name, and the stored record may carry none.
            if (kept.unread.name.isEmpty())
                kept.unread.name = sequence->name();
            return kept;
        }
        if (kept.kind != DragFileContent::Nothing) {
            *stored = true;
            return kept;
        }
    }
    const PreparedSequence prepared = prepareSequenceForDrag(sequence, context.editor);
    // A null sequence means that the kinds of file could not be mixed; an empty list means that no
    // entry was left after trimming.
    if (!prepared.sequence || prepared.entries.isEmpty())
        return DragFileContent();
    const int editor = context.editor;
    // Tested before the wrappers, so Premiere gets its project even when no QuickTime recording
    // was found for an MXF clip.
    if (editor == NLE::PremiereNLE)
        return premiereProject(prepared, context);
    const QSet<Qorm::Wrapper> wrappers = preparedWrappers(prepared);
    // OPAtom is the only kind in the set here, because prepareSequenceForDrag refuses to mix it
    // with others. Sequences with OP1a get no file, and the rest go as XML.
    if (wrappers.contains(Qorm::MXFOpAtom))
        return sequenceAaf(prepared, editor);
    if (wrappers.contains(Qorm::MXFOp1a))
        return DragFileContent();
    DragFileContent content;
    content.kind = DragFileContent::SequenceXml;
    content.what = "createSequenceFile:";
    content.sequence = fcpSequenceDataFor(prepared, context, &content.unread);
    return content;
}

// Makes the same choices as sequenceContent, but asks for no kept AAF, and uses one XML form for
// Premiere and the other editing applications.
DragFileContent sequenceGroupContent(const Qorm::SequencePtr &sequence, const DragContext &context)
{
    const PreparedSequence prepared = prepareSequenceForDrag(sequence, context.editor);
    if (!prepared.sequence || prepared.entries.isEmpty())
        return DragFileContent();
    const int editor = context.editor;
    if (editor == NLE::PremiereNLE)
        return fcpSequenceGroup(prepared, context);
    const QSet<Qorm::Wrapper> wrappers = preparedWrappers(prepared);
    if (wrappers.contains(Qorm::MXFOpAtom))
        return avidSequenceGroup(prepared, editor);
    if (wrappers.contains(Qorm::MXFOp1a))
        return DragFileContent();
    return fcpSequenceGroup(prepared, context);
}

DragFileContent avidMulticam(const QList<Qorm::ClipPtr> &clips, const DragContext &context)
{
    const int editor = context.editor;
    const QString name = clips.first()->clipName() + QStringLiteral(" - multi");
    // The first clip, after sorting by source, gives the name and the length for all angles.
    const Media::TimecodePeriod period = clips.first()->timecodePeriod();
    QSet<int> captures;
    QList<Interchange::SubClipEntry> angles;
    for (const Qorm::ClipPtr &clip : clips) {
        captures.insert(clip->capture().captureID());
        const Qorm::ClipPtr online = clipToDrag(clip, clip->timecodePeriod());
        Interchange::SubClipEntry angle;
        angle.file = fileIDAndPaths(online, editor);
        angle.start = online->timecodeStart();
        if (SQL::Capture::isAvidChunked(online->capture()))
            angle.start = angle.start - online->offsetInCapture();
        angle.in = angle.start;
        // The end is the start plus the first clip's length, so the angles are equally long even
        // when their clips are not. With 250 frames at 25 frames a second, an angle from
        // 10:00:00:00 ends at 10:00:10:00.
        angle.out = angle.start;
        angle.out.addFrames(period.totalFrames());
        angles.append(angle);
    }
    QList<Interchange::MarkerEntry> markers;
    // Log entries belong to a capture, so markers are sent only when the clips share one. With
    // clips of several captures the list stays empty and the multicam is still made.
    if (captures.size() == 1) {
        const Media::Timecode zero = Media::Timecode::fromFrameCount(0, period.frameRate());
        const Markers read = markersFromLogEntries(*captures.cbegin(), period, zero);
        if (read.unread) {
            DragFileContent content;
            content.unread = {true, clips.first()->clipName(), read.why, read.refused, false, false, read.answered};
            return content;
        }
        markers = read.service;
    }
    Metadata::JSONClient *client = QormAPI::client();
    const Interchange::FileData reply = client->createMulticam(angles, name, markers, {});
    if (reply.data.isEmpty()) {
        qCWarning(lcLibrary) << "createMulticamFile: no multicam data returned from server" << client->getError();
        return DragFileContent();
    }
    return aafContent(name, reply.data, "createMulticamFile:");
}

DragFileContent fcpMulticam(const QList<Qorm::ClipPtr> &clips, const DragContext &context)
{
    DragFileContent content;
    content.kind = DragFileContent::MultiClipXml;
    content.what = "createSequenceFile:";
    content.multiClip = multiClipDataForClips(clips, context);
    return content;
}

// createMulticamFile past its count and its switch.
DragFileContent multicamContent(QList<Qorm::ClipPtr> clips, const DragContext &context)
{
    // The list is not empty here, as MulticamFile lets only two or more clips through.
    const Media::TimecodePeriod period = clips.first()->timecodePeriod();
    qCDebug(lcLibrary) << "  period:" << period;
    for (int i = 1; i < clips.size(); ++i) {
        const Qorm::ClipPtr &clip = clips.at(i);
        // The starts must be equal to the frame, as nothing here shifts one angle against another.
        // The lengths are not compared.
        if (clip->timecodeStart() != period.start()) {
            qCWarning(lcLibrary) << "clip" << clip->clipName()
                                 << "does not match time period:" << clip->timecodePeriod();
            return DragFileContent();
        }
    }
    QSet<Qorm::Wrapper> wrappers;
    for (const Qorm::ClipPtr &clip : clips) {
        const Qorm::Wrapper wrapper = clip->wrapper();
        // Only OP1a is told apart. Other plain MXF stays as it is, unlike in resolvedWrapper, so
        // the test below accepts both MXF and OPAtom.
        wrappers.insert(wrapper == Qorm::MXF && Qorm::isClipOp1aMXF(clip) ? Qorm::MXFOp1a : wrapper);
    }
    // Comes before either form is built, since both take their name from the first clip and their
    // angles in list order.
    sortClipsBySource(clips);
    if (wrappers.size() == 1 && (wrappers.contains(Qorm::MXF) || wrappers.contains(Qorm::MXFOpAtom)))
        return avidMulticam(clips, context);
    return fcpMulticam(clips, context);
}

} // namespace

// One failure gives one notice. The kept AAF is tested first, then sequence markers; what remains
// concerns the log entries of a clip.
void tellUnread(const UnreadLogEntries &unread)
{
    if (unread.storedAaf)
        DragNotices::instance()->tellStoredAafUnread(unread.name, unread.why, unread.refused, unread.answered);
    else if (unread.sequenceMarkers)
        DragNotices::instance()->tellMarkersUnread(unread.name, unread.why, unread.refused, unread.answered);
    else
        DragNotices::instance()->tellLogEntriesUnread(unread.name, unread.why, unread.refused, unread.answered);
}

QFileInfo writeDragFileContent(const DragFileContent &content)
{
    // Tested before the kind, because content may be complete in every other way and still lack
    // its markers. Such a file is not written.
    if (content.unread.unread) {
        tellUnread(content.unread);
        return QFileInfo();
    }
    switch (content.kind) {
    case DragFileContent::Nothing:
        break;
    case DragFileContent::Aaf:
        return writtenAaf(content.name, content.data, content.what);
    case DragFileContent::SequenceXml:
        return writtenXml(createXMLSequenceFile(content.sequence), content.what);
    case DragFileContent::MultiClipXml:
        return writtenXml(createXMLMultiClipFile(content.multiClip), content.what);
    case DragFileContent::MultiClipSequenceXml: {
        const QString path = createXMLMultiClipSequenceFile(content.multiClipSequence);
        if (path.isEmpty()) {
            qCDebug(lcLibrary) << "createFCPSequenceGroupFile: failed";
            return QFileInfo();
        }
        return writtenXml(path, content.what);
    }
    case DragFileContent::ProjectXml:
        return writeProjectFile(content.bin);
    }
    return QFileInfo();
}

SequenceFile::SequenceFile(const Qorm::SequencePtr &sequence, bool group, DragContext context)
    : m_sequence(sequence)
    , m_group(group)
    , m_context(std::move(context))
{
    // Settled here once and only ever turned off later, when read() finds that the sequence fails
    // its checks.
    m_allowed = !dragsDisabled();
}

void SequenceFile::read()
{
    if (!m_allowed)
        return;
    // The second round, after kept AAF bytes could not be written. The sequence has passed its
    // checks already, and passing false skips the kept bytes, so that the file is made afresh.
    if (m_again) {
        m_again = false;
        m_content = sequenceContent(m_sequence, m_context, false, &m_stored);
        return;
    }
    if (!doSequenceChecks(m_sequence)) {
        // Makes write() return no file without looking at the content.
        m_allowed = false;
        return;
    }
    m_content = m_group ? sequenceGroupContent(m_sequence, m_context)
                        : sequenceContent(m_sequence, m_context, true, &m_stored);
}

QFileInfo SequenceFile::write()
{
    if (!m_allowed)
        return QFileInfo();
    const QFileInfo written = writeDragFileContent(m_content);
    // Only kept bytes earn a second round. Clearing m_stored ends it there: the content of the
    // next read() is newly made, and if that cannot be written either, no further round is asked
    // for.
    if (!written.exists() && m_stored) {
        qCDebug(lcLibrary) << "getStoredSequenceAaf: Call to createAafFile failed";
        m_stored = false;
        m_again = true;
    }
    return written;
}

MulticamFile::MulticamFile(QList<Qorm::ClipPtr> clips, DragContext context)
    : m_clips(std::move(clips))
    , m_context(std::move(context))
{
    qCDebug(lcLibrary) << "createMulticamFile:" << m_clips.size();
    // The count is tested first, so a single clip is turned down without asking for the drag
    // preference.
    m_allowed = m_clips.size() >= 2 && !dragsDisabled();
}

void MulticamFile::read()
{
    if (m_allowed)
        m_content = multicamContent(m_clips, m_context);
}

QFileInfo MulticamFile::write()
{
    return m_allowed ? writeDragFileContent(m_content) : QFileInfo();
}

bool doSequenceChecks(const Qorm::SequencePtr &sequence)
{
    if (!sequence || !sequence->isValid()) {
        qCDebug(lcLibrary) << "doSequenceChecks - invalid sequence - can't create file";
        return false;
    }
    if (sequence->size() == 0) {
        qCDebug(lcLibrary) << "doSequenceChecks - empty sequence - can't create file";
        return false;
    }
    qCDebug(lcLibrary) << "doSequenceChecks:" << sequence->name();
    // Kept AAF data can go out unchanged, so rates that could not be combined in a new file do not
    // matter for it.
    if (sequence->hasAAFData()) {
        qCDebug(lcLibrary) << "sequence has aaf data so skipping frame rate checks";
        return true;
    }
    QList<Media::FrameRate> rates;
    if (!sequence->frameRatesMatch(&rates)) {
        qCWarning(lcLibrary) << "  mixed frame rates:" << rates;
        return false;
    }
    // The match can hold when no entry gave a rate at all, so an empty list is refused separately.
    if (rates.isEmpty()) {
        qCWarning(lcLibrary) << "  no frame rates:" << rates;
        return false;
    }
    return true;
}

PreparedSequence prepareSequenceForDrag(const Qorm::SequencePtr &sequence)
{
    return prepareSequenceForDrag(sequence, NLE::preferredNLE());
}

// Works in passes whose order matters: trim the entries to their clips, look for recordings in the
// wrapper the editing application wants, let clipToDrag choose the clip that goes out, then check
// the kinds that result. A refusal is returned as a PreparedSequence without a sequence.
PreparedSequence prepareSequenceForDrag(const Qorm::SequencePtr &sequence, NLE::NLEType editor)
{
    if (!sequence)
        return PreparedSequence();
    QList<Qorm::SequenceEntry> entries;
    for (Qorm::SequenceEntry entry : sequence->entries()) {
        const Qorm::ClipPtr clip = entry.clip();
        if (!clip)
            continue;
        bool changed = false;
        // Over a clip from 10:00:00:00 to 10:01:00:00, an entry from 09:59:50:00 to 10:00:20:00
        // now starts at 10:00:00:00. The change is made on the loop's own entry and with NoUpdate,
        // as it is meant for this drag.
        if (entry.start() < clip->timecodeStart()) {
            qCDebug(lcLibrary) << "start timecode adjusted from" << colon(entry.start()) << "to"
                               << colon(clip->timecodeStart());
            entry.setStart(clip->timecodeStart(), Database::NoUpdate);
            changed = true;
        }
        if (entry.end() > clip->timecodeEnd()) {
            qCDebug(lcLibrary) << "end timecode adjusted from" << colon(entry.end()) << "to"
                               << colon(clip->timecodeEnd());
            entry.setEnd(clip->timecodeEnd(), Database::NoUpdate);
            changed = true;
        }
        // An entry that ends just where its clip starts is trimmed to nothing and dropped. One
        // that was empty from the beginning and needed no trimming is kept.
        if (changed && entry.start() == entry.end()) {
            qCDebug(lcLibrary) << "skipping invalid entry" << colon(entry.start()) << colon(entry.end());
            continue;
        }
        entries.append(entry);
    }

    for (Qorm::SequenceEntry &entry : entries) {
        Qorm::ClipPtr clip = entry.clip();
        const Qorm::Wrapper wrapper = clip->wrapper();
        Qorm::Wrapper wanted = wrapper;
        // Avid is given OPAtom in place of anything but MXF, and plain MXF or OPAtom stays. Final
        // Cut Pro and Premiere are given QuickTime in place of MXF. For other editing applications
        // the recording is left alone.
        if (editor == NLE::AvidNLE) {
            if (wrapper != Qorm::MXFOpAtom && wrapper != Qorm::MXF)
                wanted = Qorm::MXFOpAtom;
        } else if (editor == NLE::FinalCutNLE || editor == NLE::PremiereNLE) {
            if (wrapper == Qorm::MXF || wrapper == Qorm::MXFOpAtom || wrapper == Qorm::MXFOp1a)
                wanted = Qorm::QuickTime;
        }
        if (wanted == wrapper)
            continue;
        const QList<int> ids = SQL::Capture::clipIDsInSameCaptureGroupPosition(clip->capture());
        qCDebug(lcLibrary) << "clip:                  " << clip->clipID();
        qCDebug(lcLibrary) << "preferred wrapper:     " << int(wanted);
        qCDebug(lcLibrary) << "clips in same position:" << ids;
        Qorm::ClipPtr match;
        if (ids.size() >= 2) {
            // The first sibling with the wanted wrapper wins, and the search stops there to save
            // further loads.
            for (int id : ids) {
                if (id == clip->clipID())
                    continue;
                const Qorm::ClipPtr sibling = Qorm::Clip::getClip(id, Qorm::Asset::Synchronous);
                if (sibling && sibling->wrapper() == wanted) {
                    match = sibling;
                    break;
                }
            }
        }
        // Not an error yet: the entry keeps its clip, and the caller decides from the remaining
        // wrappers whether a file can be made.
        if (!match) {
            qCDebug(lcLibrary) << "no matching clip. using original";
            continue;
        }
        qCDebug(lcLibrary) << "matched on clip" << match->clipName();
        entry = withClip(entry, match);
    }

    // A pass of its own after the swap, so that clipToDrag is asked about the recording chosen
    // above, for the range the entry uses.
    for (Qorm::SequenceEntry &entry : entries) {
        const Qorm::ClipPtr online = clipToDrag(entry.clip(), entry.period());
        if (online != entry.clip())
            entry = withClip(entry, online);
    }

    PreparedSequence prepared;
    prepared.sequence = sequence;
    prepared.entries = entries;
    const QSet<Qorm::Wrapper> wrappers = preparedWrappers(prepared);
    // Only a mixture with OPAtom is refused here, since that kind goes as AAF and the others do
    // not. QuickTime together with OP1a gets past this point.
    if (wrappers.size() >= 2 && wrappers.contains(Qorm::MXFOpAtom)) {
        qCWarning(lcLibrary) << "  mixed file types:" << Qorm::extensions(wrappers);
        return PreparedSequence();
    }
    return prepared;
}

QSet<Qorm::Wrapper> preparedWrappers(const PreparedSequence &prepared)
{
    QSet<Qorm::Wrapper> wrappers;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        if (entry.clip())
            wrappers.insert(resolvedWrapper(entry.clip()));
    }
    return wrappers;
}

FCPSequenceData fcpSequenceDataFor(const PreparedSequence &prepared)
{
    return fcpSequenceDataFor(prepared, DragContext::current());
}

// A failed read of markers does not stop this: the data comes back without them and the failure is
// noted in unread. A caller must look there before it writes the file.
FCPSequenceData fcpSequenceDataFor(
    const PreparedSequence &prepared, const DragContext &context, UnreadLogEntries *unread)
{
    FCPSequenceData data;
    if (!prepared.sequence)
        return data;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        // Takes the template's asset fields alone, whereas a clip in a project folder also gets
        // the log fields.
        FCPClipData clip = createFCPClipData(entry.clip(), context.assetFields, context);
        clip.clipName = entry.name();
        clip.subIn = entry.start();
        clip.subOut = entry.end();
        clip.logNote = entry.comment();
        data.clips.append(clip);
    }
    data.name = prepared.sequence->name();
    const SequenceMarkers markers = collectSequenceMarkers(prepared.sequence);
    noteMarkersUnread(prepared.sequence, markers, unread);
    data.markers = markers.timeline;
    data.forPremiere = false;
    return data;
}

SequenceMarkers collectSequenceMarkers(const Qorm::SequencePtr &sequence)
{
    // A sequence that was never stored has no markers to ask for. That is an empty result and not
    // a failure, so its file is still made.
    if (!sequence || !Database::Util::isValidDatabaseID(sequence->db_id()))
        return SequenceMarkers();
    // Tried once: the drag tells a failure at once, and is made again when dragged again.
    const Util::JSONClient::SingleAttempts once;
    const QList<Qorm::SequenceMarkerData> records = QormAPI::getSequenceMarkers(sequence->db_id());
    // Asked straight after the request, because it speaks of the latest one. The list alone cannot
    // tell, as a sequence without markers is empty too.
    if (QormAPI::lastRequestFailed()) {
        SequenceMarkers markers;
        markers.unread = true;
        markers.why = QormAPI::lastFailureText();
        markers.refused = QormAPI::lastFailureWasRefusal();
        markers.answered = QormAPI::lastFailureWasOtherAnswer();
        qCWarning(lcLibrary) << "the markers of sequence" << sequence->db_id() << "could not be read:" << markers.why;
        return markers;
    }
    return collectSequenceMarkers(sequence, records);
}

// Both lists count from the sequence start: the writers place markers on a timeline that starts
// at zero, so an absolute time would land hours into it.
SequenceMarkers collectSequenceMarkers(
    const Qorm::SequencePtr &sequence, const QList<Qorm::SequenceMarkerData> &records)
{
    SequenceMarkers markers;
    if (!sequence)
        return markers;
    const Media::Timecode start = sequence->timecodeStart();
    for (const Qorm::SequenceMarkerData &record : records) {
        Media::Timecode time = record.inTime();
        // A marker tied to an entry is placed by its time within that entry and so follows the
        // entry when it moves. When no such place is found, the marker's own time is used.
        if (record.sequenceEntryID() > 0) {
            const Media::Timecode placed = sequence->entryTime(
                sequence->entryByDatabaseID(record.sequenceEntryID()), record.timeInSequenceEntry());
            if (!placed.isNull())
                time = placed;
        }
        // Without a time there is no frame to place the marker on, so it is left out of both
        // lists.
        if (time.isNull())
            continue;
        // With a sequence start of 10:00:00:00 at 25 frames a second, a marker at 10:00:04:00
        // gives frame 100, and the timeline entry below reads 00:00:04:00.
        const qint64 frame = time.totalFrames() - start.totalFrames();
        Interchange::MarkerEntry marker;
        marker.frame = int(frame);
        marker.color = record.color();
        marker.text = record.comment();
        qCDebug(lcLibrary) << "marker:" << marker.frame << marker.color.name() << marker.text;
        markers.service.append(marker);
        FCPMarkerEntry entry;
        entry.in = Media::Timecode::fromFrameCount(frame, time.frameRate());
        entry.colour = record.color();
        entry.name = record.comment();
        markers.timeline.append(entry);
    }
    // Only the list for the service is sorted; the timeline list keeps the order of the records.
    // Markers on the same frame may come out in either order, as std::sort does not keep it.
    std::sort(markers.service.begin(), markers.service.end(),
        [](const Interchange::MarkerEntry &a, const Interchange::MarkerEntry &b) { return a.frame < b.frame; });
    return markers;
}

FCPMultiClipData multiClipDataForClips(const QList<Qorm::ClipPtr> &clips)
{
    return multiClipDataForClips(clips, DragContext::current());
}

// An empty list gives empty data without a name, so the first clip can be used for the name after
// that test.
FCPMultiClipData multiClipDataForClips(const QList<Qorm::ClipPtr> &clips, const DragContext &context)
{
    FCPMultiClipData data;
    if (clips.isEmpty())
        return data;
    data.name = clips.first()->clipName() + QStringLiteral(" - multi");
    for (const Qorm::ClipPtr &clip : clips) {
        const Qorm::ClipPtr online = clipToDrag(clip, clip->timecodePeriod());
        FCPClipData record = createFCPClipData(online, context.assetFields, context);
        record.clipName = online->clipName();
        // Falls back to the file name without its last ending: "A012.v2.mov" gives "A012.v2".
        if (record.clipName.isEmpty())
            record.clipName = QFileInfo(online->fileName()).completeBaseName();
        // A record counts as a subclip only when both ends of its range are valid; with one end
        // missing it goes as a master clip.
        record.isMaster = !(record.subIn.isValid() && record.subOut.isValid());
        data.clips.append(record);
    }
    return data;
}

void sortClipsBySource(QList<Qorm::ClipPtr> &clips)
{
    // Clips with the same source may end up in either order.
    std::sort(clips.begin(), clips.end(),
        [](const Qorm::ClipPtr &a, const Qorm::ClipPtr &b) { return a->capture().source() < b->capture().source(); });
    qCDebug(lcLibrary) << "sorted clips:";
    for (const Qorm::ClipPtr &clip : clips)
        qCDebug(lcLibrary) << "  clip:" << clip->capture().source() << clip->clipName();
}

QFileInfo createSequenceFile(const Qorm::SequencePtr &sequence)
{
    return SequenceFile(sequence, false).make();
}

QFileInfo createSequenceGroupFile(const Qorm::SequencePtr &sequence)
{
    return SequenceFile(sequence, true).make();
}

QFileInfo createMulticamFile(QList<Qorm::ClipPtr> clips)
{
    return MulticamFile(std::move(clips)).make();
}

// Makes the XML form directly, without doSequenceChecks and without choosing by wrapper. It reads
// the current context itself, so it belongs on the GUI thread. A null sequence is caught by
// prepareSequenceForDrag, which then returns no sequence.
QFileInfo createFCPSequenceGroupFile(const Qorm::SequencePtr &sequence)
{
    if (dragsDisabled()) {
        qCDebug(lcLibrary) << "createFCPSequenceGroupFile";
        return QFileInfo();
    }
    const DragContext context = DragContext::current();
    const PreparedSequence prepared = prepareSequenceForDrag(sequence, context.editor);
    if (!prepared.sequence || prepared.entries.isEmpty())
        return QFileInfo();
    return writeDragFileContent(fcpSequenceGroup(prepared, context));
}

} // namespace DragFiles
