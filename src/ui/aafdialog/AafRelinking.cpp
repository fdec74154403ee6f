/*
 * Links the clips of an AAF reading to master clips of the asset database. relinkInputs() copies
 * the ids and names out of the reading; relinkClips() then asks a RelinkLookups for candidates by
 * tape mob id, capture position, parent clip and clip name, and picks at most one for an input.
 * RememberedLookups has the same interface and can stand between the two as a cache. The result
 * tables are keyed by file mob id, so an input that repeats an id starts from the link found for
 * it before.
 */
#include "ui/aafdialog/AafRelinking.h"

#include "LibraryLogging.h"
#include "database/aaf/AafLinks.h"
#include "database/capture/Capture.h"
#include "database/clips/Clip.h"
#include "interchange/assetio/AAFImport.h"
#include "records/aafimport/AafQormData.h"
#include "services/metadata/JSONClient.h"

#include <QFileInfo>

#include <algorithm>

QString relinkModeToText(RelinkMode mode)
{
    switch (mode) {
    case RelinkByTapeMobId:
        return QStringLiteral("Tape MobID");
    case RelinkByCapture:
        return QStringLiteral("Capture");
    case RelinkByMasterClip:
        return QStringLiteral("Master Clip");
    case RelinkByClipname:
        return QStringLiteral("Clipname");
    case RelinkByFilename:
        return QStringLiteral("Filename");
    case RelinkByMagic:
        // Leaves the switch for the text at the end, which a value outside the enum gets too. With
        // no default label, a compiler can warn when a new mode has no case here.
        break;
    }
    return QStringLiteral("Magic");
}

namespace AafImport {

bool isNativeREDClip(const AafQormData::AafQormClip *clip)
{
    if (!clip)
        return false;
    for (const AafQormData::AafQormTrack *track : clip->tracks) {
        for (const QString &locator : track->locators) {
            if (locator.endsWith(QLatin1String(".R3D"), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

Media::Timecode offsetTimecode(const Media::Timecode &start, qint64 units, const Media::FrameRate &editRate)
{
    // A null start has no position to count from and is handed back as it is.
    if (start.isNull())
        return start;
    // A reading may hold any 64-bit count: held far inside the range so that adding the start
    // cannot overflow (such a count means nothing on a 24-hour clock anyway).
    constexpr qint64 far = qint64(1) << 50;
    Media::Timecode result = start;
    // The reading counts in edit units and the timecode in its own frames, so both rates go into
    // the conversion. Of its results, 1000 passes the bounds unchanged, while 2^62 is cut to 2^50
    // and -2^62 to -2^50.
    result.addFrames(qBound(-far, unitsAtRate(units, editRate, start.framerate()), far));
    return result;
}

RelinkLookups::~RelinkLookups() = default;

QString RelinkLookups::tapeMobIdFromFileMobId(const QString &fileMobId)
{
    // The whole mob id as the row holds it: the rows hold no braced material number, so the
    // lookup by tape mob id finds the files only by the stored text.
    for (int fileId : Aaf::SQL::getFileIdFromMobId(fileMobId)) {
        if (fileId <= 0)
            continue;
        // The tape's id is the second entry of the file's list. A file with a shorter list or an
        // empty second entry is passed over, and the next file with that mob id is tried.
        const QStringList mobIds = Aaf::SQL::getModIdsFromFileID(fileId);
        if (mobIds.size() >= 2 && !mobIds.at(1).isEmpty())
            return mobIds.at(1);
    }
    return QString();
}

QList<Qorm::ClipData> RelinkLookups::clipsFromTapeMobId(Metadata::JSONClient &client, const QString &tapeMobId)
{
    return AssetIO::AAF::AAFImporter(&client).getQormClipsFromTapeSourceID(tapeMobId);
}

QList<int> RelinkLookups::clipIdsInSameCaptureGroupPosition(const Qorm::CaptureData &capture)
{
    return SQL::Capture::clipIDsInSameCaptureGroupPosition(capture);
}

QList<int> RelinkLookups::clipIdsWithSameClipname(const QString &clipName)
{
    return SQL::Clip::clipIDsWithSameClipname(clipName);
}

Qorm::ClipData RelinkLookups::clip(Metadata::JSONClient &client, int clipId)
{
    return client.getClip(clipId);
}

RememberedLookups::RememberedLookups(std::shared_ptr<RelinkLookups> asked)
    : m_asked(std::move(asked))
{
}

// Two threads that miss the same key at the same time both ask, and the later insert replaces the
// earlier one. An empty answer is kept like any other, so it is not asked for again while this
// object lives.
template<typename Key, typename Value, typename Ask>
Value RememberedLookups::remembered(QHash<Key, Value> &kept, const Key &key, Ask ask)
{
    {
        // The value is copied out before the lock is released: an insert from another thread may
        // rehash the table and make the iterator invalid.
        QMutexLocker lock(&m_mutex);
        const auto found = kept.constFind(key);
        if (found != kept.constEnd())
            return found.value();
    }
    const Value value = ask();
    QMutexLocker lock(&m_mutex);
    kept.insert(key, value);
    return value;
}

QString RememberedLookups::tapeMobIdFromFileMobId(const QString &fileMobId)
{
    return remembered(m_tapes, fileMobId, [&] { return m_asked->tapeMobIdFromFileMobId(fileMobId); });
}

QList<Qorm::ClipData> RememberedLookups::clipsFromTapeMobId(Metadata::JSONClient &client, const QString &tapeMobId)
{
    return remembered(m_tapeClips, tapeMobId, [&] { return m_asked->clipsFromTapeMobId(client, tapeMobId); });
}

QList<int> RememberedLookups::clipIdsInSameCaptureGroupPosition(const Qorm::CaptureData &capture)
{
    // What the capture's group position is made of.
    const QString key = QStringLiteral("%1/%2/%3")
                            .arg(capture.captureID())
                            .arg(capture.chunkGroupID())
                            .arg(capture.chunkGroupIndex());
    // Capture 12 in group 3 at index 0 gives the key "12/3/0". The slashes keep it apart from
    // capture 1 in group 23 at index 0.
    return remembered(m_captureClips, key, [&] { return m_asked->clipIdsInSameCaptureGroupPosition(capture); });
}

QList<int> RememberedLookups::clipIdsWithSameClipname(const QString &clipName)
{
    return remembered(m_nameClips, clipName, [&] { return m_asked->clipIdsWithSameClipname(clipName); });
}

// The client is no part of the key: an answer fetched through one client is also given to a caller
// that brings another.
Qorm::ClipData RememberedLookups::clip(Metadata::JSONClient &client, int clipId)
{
    return remembered(m_clips, clipId, [&] { return m_asked->clip(client, clipId); });
}

QList<RelinkInput> relinkInputs(const AafQormData &reading)
{
    QList<RelinkInput> inputs;
    for (const AafQormData::AafQormClip *clip : reading.getClips())
        inputs.append({clip->mobId, clip->sourceMobId, clip->name});
    return inputs;
}

namespace {

QString idList(const QList<int> &ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

// Of the candidates the step gave, the lowest clip id: the order rows come back in is no choice.
const RelinkCandidate *lowestId(const QList<RelinkCandidate> &candidates)
{
    // Stays null for an empty list. The pointer returned points into the caller's list, so it must
    // not outlive that list or a change to it.
    const RelinkCandidate *best = nullptr;
    for (const RelinkCandidate &candidate : candidates) {
        if (!best || candidate.clip.clipID() < best->clip.clipID())
            best = &candidate;
    }
    return best;
}

} // namespace

RelinkTables relinkClips(
    const QList<RelinkInput> &clips, const RelinkOptions &options, RelinkLookups &lookups, Metadata::JSONClient &client)
{
    RelinkTables tables;
    for (const RelinkInput &input : clips) {
        // The tables begin empty, so this is valid only when an earlier input had the same mob id
        // and got a clip.
        const Qorm::ClipData starting = tables.linkedClips.value(input.mobId);
        Qorm::ClipData current = starting;
        RelinkMode mode = RelinkByMagic;
        if (options.relinkToMaster) {
            qCDebug(lcLibrary).noquote() << "attempting to relink:"
                                         << (starting.isValid() ? QString::number(starting.clipID()) : input.name)
                                         << " file (essence) mob:" << input.mobId
                                         << "source (master) mob:" << input.sourceMobId;
            QList<RelinkCandidate> tapeCandidates;
            QList<RelinkCandidate> otherCandidates;
            bool tapeFound = false;
            const QString tape = lookups.tapeMobIdFromFileMobId(input.mobId);
            qCDebug(lcLibrary).noquote() << "           tape mob:" << tape;
            if (!tape.isEmpty()) {
                const QList<Qorm::ClipData> shared = lookups.clipsFromTapeMobId(client, tape);
                qCDebug(lcLibrary).noquote() << "              clips:" << shared.size();
                // Set even when the single hit is not taken as a candidate below, so a tape match
                // still holds back the search by name.
                tapeFound = !shared.isEmpty();
                // For a clip that already has a link, one hit may be that very clip. Two or more,
                // each listed once, include at least one other.
                if (shared.size() >= 2 || (shared.size() == 1 && !current.isValid())) {
                    for (const Qorm::ClipData &clip : shared)
                        tapeCandidates.append({clip, RelinkByTapeMobId});
                }
            }
            // Both lookups start from the linked clip's own capture and parent, so an input
            // without a link skips them and otherCandidates stays empty.
            if (current.isValid()) {
                QList<int> ids = lookups.clipIdsInSameCaptureGroupPosition(current.capture());
                ids.removeAll(current.clipID());
                if (!ids.isEmpty())
                    qCDebug(lcLibrary).noquote() << "  capture clips:" << idList(ids);
                for (int id : qAsConst(ids)) {
                    if (id <= 0)
                        continue;
                    const Qorm::ClipData clip = lookups.clip(client, id);
                    if (clip.isValid())
                        otherCandidates.append({clip, RelinkByCapture});
                }
                if (current.parentClipID() > 0) {
                    qCDebug(lcLibrary).noquote()
                        << "  parent clip of " << current.clipID() << ":" << current.parentClipID();
                    const Qorm::ClipData parent = lookups.clip(client, current.parentClipID());
                    if (parent.isValid())
                        otherCandidates.append({parent, RelinkByMasterClip});
                }
            }
            // Names are a guess: asked only when the tape mob id found no clip.
            QList<RelinkCandidate> nameCandidates;
            if (options.relinkOnClipname && !tapeFound) {
                // Without a link the name comes from the AAF clip, less its path and last suffix:
                // "A001.take2.mov" is looked up as "A001.take2".
                const QString name
                    = current.isValid() ? current.metaData().clipName() : QFileInfo(input.name).completeBaseName();
                qCDebug(lcLibrary).noquote() << "      clipname:" << name;
                QList<int> ids = lookups.clipIdsWithSameClipname(name);
                ids.removeAll(current.clipID());
                qCDebug(lcLibrary).noquote() << "      clips (clipname):" << ids.size();
                for (int id : qAsConst(ids)) {
                    if (id <= 0)
                        continue;
                    const Qorm::ClipData clip = lookups.clip(client, id);
                    if (clip.isValid())
                        nameCandidates.append({clip, RelinkByClipname});
                }
            }
            if (!starting.isValid()) {
                // A tape match goes before a name match whatever the ids: tape candidates 90 and
                // 40 with name candidate 5 give 40. If both lists are empty, the input stays
                // unlinked.
                const RelinkCandidate *chosen = lowestId(tapeCandidates);
                if (!chosen)
                    chosen = lowestId(nameCandidates);
                if (chosen) {
                    current = chosen->clip;
                    mode = chosen->mode;
                }
            } else {
                // The largest clip wins; of equal sizes the lowest clip id.
                const QList<RelinkCandidate> all = tapeCandidates + otherCandidates + nameCandidates;
                bool replaced = false;
                for (const RelinkCandidate &candidate : all) {
                    const qint64 size = candidate.clip.clipSize();
                    const qint64 currentSize = current.clipSize();
                    // An equal size does not replace the link the input started with; the tie on
                    // ids counts only after a first replacement. Starting from clip 10 of size
                    // 500, candidates 30 (800), 20 (800) and 5 (500) lead to 30, then to 20 by its
                    // lower id, and 5 is too small.
                    if (size > currentSize
                        || (replaced && size == currentSize && candidate.clip.clipID() < current.clipID())) {
                        current = candidate.clip;
                        mode = candidate.mode;
                        replaced = true;
                    }
                }
            }
            if ((starting.isValid() || !current.isValid()) && starting.clipID() != current.clipID())
                qCDebug(lcLibrary).noquote() << "relinked from" << starting.clipID() << "to" << current.clipID();
            else if (!starting.isValid() && current.isValid())
                qCDebug(lcLibrary).noquote() << "relinked to" << current.clipID();
        } else {
            // Without relinking no lookup runs. The entry carries the AAF clip's name, and as its
            // id does not change, no mode is recorded below.
            current.metaData().setClipName(input.name);
        }
        // Written even when no clip was found, so each input's mob id has an entry, and a reader
        // has to test whether the clip in it is valid.
        tables.linkedClips.insert(input.mobId, current);
        // A mob id has a mode here only if its link changed; a missing key means that nothing was
        // relinked.
        if (current.clipID() != starting.clipID())
            tables.relinkModes.insert(input.mobId, mode);
        // The timecode is that of the link the input started from, even if a larger clip has just
        // replaced it. A new link brings its own, and an input left without a clip gets no entry.
        if (starting.isValid())
            tables.linkedClipStartTimecodes.insert(input.mobId, starting.timecodeStart());
        else if (current.isValid())
            tables.linkedClipStartTimecodes.insert(input.mobId, current.timecodeStart());
    }
    return tables;
}

} // namespace AafImport
