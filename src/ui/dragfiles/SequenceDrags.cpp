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
    if (SQL::Capture::isAvidChunked(clip->capture()))
        return clip->timecodeStart() - clip->offsetInCapture();
    return clip->timecodeStart();
}

// The entry's range, name and comment over another recording of the same material.
Qorm::SequenceEntry withClip(const Qorm::SequenceEntry &entry, const Qorm::ClipPtr &clip)
{
    Qorm::SequenceEntry swapped(clip, entry.start(), entry.end(), entry.name(), QImage(), entry.comment());
    swapped.setID(entry.id());
    swapped.setLogEntryID(entry.logEntryID());
    return swapped;
}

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

QFileInfo premiereProjectFile(const PreparedSequence &prepared)
{
    FCPSequenceData sequence = fcpSequenceDataFor(prepared);
    sequence.forPremiere = true;
    FCPBinData bin;
    bin.name = prepared.sequence->name();
    FCPBinEntry first;
    first.sequence = sequence;
    bin.entries.append(first);
    QSet<int> seen;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        const Qorm::ClipPtr clip = entry.clip();
        if (seen.contains(clip->clipID()))
            continue;
        seen.insert(clip->clipID());
        FCPBinEntry item;
        item.clip = createFCPClipData(clip);
        item.clip.clipName = entry.name();
        item.clip.subIn = clip->timecodeStart();
        item.clip.subOut = clip->timecodeEnd();
        item.clip.isMaster = true;
        bin.entries.append(item);
    }
    return writtenXml(createXMLProjectFile(bin), "createSequenceFile:");
}

QFileInfo sequenceAafFile(const PreparedSequence &prepared, int editor)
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
    const SequenceMarkers markers = collectSequenceMarkers(prepared.sequence);
    Metadata::JSONClient *client = QormAPI::client();
    const QString name = prepared.sequence->name();
    const Interchange::FileData reply = client->createSequence(subClips, name, markers.service, {});
    if (reply.data.isEmpty()) {
        qCWarning(lcLibrary) << "createSequenceFile: no sequence data returned from server" << client->getError();
        return QFileInfo();
    }
    return writtenAaf(name, reply.data, "createSequenceFile:");
}

QFileInfo avidSequenceGroupFile(const PreparedSequence &prepared, int editor)
{
    const QString name = prepared.sequence->name() + QStringLiteral(" - multi");
    QList<Interchange::MulticamSequenceEntry> entries;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        const Qorm::ClipPtr clip = entry.clip();
        const QList<int> ids = SQL::Capture::clipIDsInSameCaptureGroupPosition(clip->capture());
        qCDebug(lcLibrary) << "clip:                  " << clip->clipID();
        qCDebug(lcLibrary) << "clips in same position:" << ids;
        Interchange::MulticamSequenceEntry multicam;
        if (ids.size() >= 2) {
            QList<Qorm::ClipPtr> angles = loadClips(ids);
            sortClipsBySource(angles);
            for (const Qorm::ClipPtr &angle : angles)
                multicam.files.append(fileIDAndPaths(angle, editor));
        }
        multicam.angle = clip->videoEssenceData().fileData().fileID();
        multicam.start = serviceStart(clip);
        multicam.in = entry.start();
        multicam.out = entry.end();
        entries.append(multicam);
    }
    const SequenceMarkers markers = collectSequenceMarkers(prepared.sequence);
    Metadata::JSONClient *client = QormAPI::client();
    const Interchange::FileData reply = client->createMulticamSequence(entries, name, markers.service, {});
    if (reply.data.isEmpty()) {
        qCWarning(lcLibrary) << "createMulticamSequence: no multicam sequence data returned from server"
                             << client->getError();
        return QFileInfo();
    }
    return writtenAaf(name, reply.data, "createAvidSequenceGroupFile:");
}

} // namespace

bool getStoredSequenceAaf(int sequenceId, QFileInfo &info)
{
    const Qorm::SequenceData record = QormAPI::getSequence(sequenceId);
    qCDebug(lcLibrary) << "getStoredSequenceAaf: " << record.aaf();
    QString name = record.aaf();
    if (name.isEmpty())
        return false;
    if (!name.endsWith(QLatin1String(".aaf")))
        name += QStringLiteral(".aaf");
    const QByteArray data = QormAPI::getAafData(name);
    if (data.isEmpty()) {
        qCDebug(lcLibrary) << "getStoredSequenceAaf: empty data";
        return false;
    }
    const QString path = NLE::Avid::Ale::createAafFile(QStringLiteral("qorm-sequence"), data);
    if (path.isEmpty()) {
        qCDebug(lcLibrary) << "getStoredSequenceAaf: Call to createAafFile failed";
        return false;
    }
    qCDebug(lcLibrary) << "getStoredSequenceAaf: created an aaf file:" << path;
    info = QFileInfo(path);
    return true;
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
    if (sequence->hasAAFData()) {
        qCDebug(lcLibrary) << "sequence has aaf data so skipping frame rate checks";
        return true;
    }
    QList<Media::FrameRate> rates;
    if (!sequence->frameRatesMatch(&rates)) {
        qCWarning(lcLibrary) << "  mixed frame rates:" << rates;
        return false;
    }
    if (rates.isEmpty()) {
        qCWarning(lcLibrary) << "  no frame rates:" << rates;
        return false;
    }
    return true;
}

PreparedSequence prepareSequenceForDrag(const Qorm::SequencePtr &sequence)
{
    if (!sequence)
        return PreparedSequence();
    const int editor = NLE::preferredNLE();
    QList<Qorm::SequenceEntry> entries;
    for (Qorm::SequenceEntry entry : sequence->entries()) {
        const Qorm::ClipPtr clip = entry.clip();
        if (!clip)
            continue;
        bool changed = false;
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
        if (!match) {
            qCDebug(lcLibrary) << "no matching clip. using original";
            continue;
        }
        qCDebug(lcLibrary) << "matched on clip" << match->clipName();
        entry = withClip(entry, match);
    }

    for (Qorm::SequenceEntry &entry : entries) {
        const Qorm::ClipPtr online = clipToDrag(entry.clip(), entry.period());
        if (online != entry.clip())
            entry = withClip(entry, online);
    }

    PreparedSequence prepared;
    prepared.sequence = sequence;
    prepared.entries = entries;
    const QSet<Qorm::Wrapper> wrappers = preparedWrappers(prepared);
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
    FCPSequenceData data;
    if (!prepared.sequence)
        return data;
    for (const Qorm::SequenceEntry &entry : prepared.entries) {
        FCPClipData clip = createFCPClipData(entry.clip());
        clip.clipName = entry.name();
        clip.subIn = entry.start();
        clip.subOut = entry.end();
        clip.logNote = entry.comment();
        data.clips.append(clip);
    }
    data.name = prepared.sequence->name();
    data.markers = collectSequenceMarkers(prepared.sequence).timeline;
    data.forPremiere = false;
    return data;
}

SequenceMarkers collectSequenceMarkers(const Qorm::SequencePtr &sequence)
{
    if (!sequence || !Database::Util::isValidDatabaseID(sequence->db_id()))
        return SequenceMarkers();
    return collectSequenceMarkers(sequence, QormAPI::getSequenceMarkers(sequence->db_id()));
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
        if (record.sequenceEntryID() > 0) {
            const Media::Timecode placed = sequence->entryTime(
                sequence->entryByDatabaseID(record.sequenceEntryID()), record.timeInSequenceEntry());
            if (!placed.isNull())
                time = placed;
        }
        if (time.isNull())
            continue;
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
    std::sort(markers.service.begin(), markers.service.end(),
        [](const Interchange::MarkerEntry &a, const Interchange::MarkerEntry &b) { return a.frame < b.frame; });
    return markers;
}

FCPMultiClipData multiClipDataForClips(const QList<Qorm::ClipPtr> &clips)
{
    FCPMultiClipData data;
    if (clips.isEmpty())
        return data;
    data.name = clips.first()->clipName() + QStringLiteral(" - multi");
    for (const Qorm::ClipPtr &clip : clips) {
        const Qorm::ClipPtr online = clipToDrag(clip, clip->timecodePeriod());
        FCPClipData record = createFCPClipData(online);
        record.clipName = online->clipName();
        if (record.clipName.isEmpty())
            record.clipName = QFileInfo(online->fileName()).completeBaseName();
        record.isMaster = !(record.subIn.isValid() && record.subOut.isValid());
        data.clips.append(record);
    }
    return data;
}

void sortClipsBySource(QList<Qorm::ClipPtr> &clips)
{
    std::sort(clips.begin(), clips.end(),
        [](const Qorm::ClipPtr &a, const Qorm::ClipPtr &b) { return a->capture().source() < b->capture().source(); });
    qCDebug(lcLibrary) << "sorted clips:";
    for (const Qorm::ClipPtr &clip : clips)
        qCDebug(lcLibrary) << "  clip:" << clip->capture().source() << clip->clipName();
}

QFileInfo createSequenceFile(const Qorm::SequencePtr &sequence)
{
    if (dragsDisabled() || !doSequenceChecks(sequence))
        return QFileInfo();
    // Only a stored sequence can have AAF bytes kept for it; any other has no record to ask for.
    QFileInfo stored;
    if (Database::Util::isValidDatabaseID(sequence->db_id()) && getStoredSequenceAaf(sequence->db_id(), stored))
        return stored;
    const PreparedSequence prepared = prepareSequenceForDrag(sequence);
    if (!prepared.sequence || prepared.entries.isEmpty())
        return QFileInfo();
    const int editor = NLE::preferredNLE();
    if (editor == NLE::PremiereNLE)
        return premiereProjectFile(prepared);
    const QSet<Qorm::Wrapper> wrappers = preparedWrappers(prepared);
    if (wrappers.contains(Qorm::MXFOpAtom))
        return sequenceAafFile(prepared, editor);
    if (wrappers.contains(Qorm::MXFOp1a))
        return QFileInfo();
    return writtenXml(createXMLSequenceFile(fcpSequenceDataFor(prepared)), "createSequenceFile:");
}

QFileInfo createSequenceGroupFile(const Qorm::SequencePtr &sequence)
{
    if (dragsDisabled() || !doSequenceChecks(sequence))
        return QFileInfo();
    const PreparedSequence prepared = prepareSequenceForDrag(sequence);
    if (!prepared.sequence || prepared.entries.isEmpty())
        return QFileInfo();
    const int editor = NLE::preferredNLE();
    if (editor == NLE::PremiereNLE)
        return createFCPSequenceGroupFile(sequence);
    const QSet<Qorm::Wrapper> wrappers = preparedWrappers(prepared);
    if (wrappers.contains(Qorm::MXFOpAtom))
        return avidSequenceGroupFile(prepared, editor);
    if (wrappers.contains(Qorm::MXFOp1a))
        return QFileInfo();
    return createFCPSequenceGroupFile(sequence);
}

QFileInfo createFCPSequenceGroupFile(const Qorm::SequencePtr &sequence)
{
    qCDebug(lcLibrary) << "createFCPSequenceGroupFile";
    if (dragsDisabled())
        return QFileInfo();
    const PreparedSequence prepared = prepareSequenceForDrag(sequence);
    if (!prepared.sequence || prepared.entries.isEmpty())
        return QFileInfo();
    FCPMultiClipSequenceData data;
    data.name = sequence->name() + QStringLiteral(" - multi");
    data.forPremiere = NLE::preferredNLE() == NLE::PremiereNLE;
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
            ordered.append(clip->clipID());
            for (int id : ids) {
                if (id != clip->clipID())
                    ordered.append(id);
            }
        }
        FCPMultiClipData multiClip = multiClipDataForClips(loadClips(ordered));
        for (FCPClipData &record : multiClip.clips) {
            record.subIn = entry.start();
            record.subOut = entry.end();
            record.description = entry.comment();
            record.isMaster = false;
        }
        multiClip.name = entry.name() + QStringLiteral(" - multi");
        data.multiClips.append(multiClip);
    }
    data.markers = collectSequenceMarkers(sequence).timeline;
    const QString path = createXMLMultiClipSequenceFile(data);
    if (path.isEmpty()) {
        qCDebug(lcLibrary) << "createFCPSequenceGroupFile: failed";
        return QFileInfo();
    }
    return writtenXml(path, "createFCPSequenceGroupFile:");
}

} // namespace DragFiles
