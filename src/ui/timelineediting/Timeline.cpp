/*
 * Connects one timeline slider with whatever it currently shows: a clip, a whole sequence, one
 * entry of a sequence, or an entry of a job. Each source setter first drops the old source through
 * clearSource, then hands the slider its period, trims, breaks and online sections in turn. Edits
 * made on the slider come back as signals and are written to the source, or to the log and marker
 * lists through the undo stack. Change signals from the models lead to a redraw. The slider and
 * the player may both be missing, so most paths test for them.
 */
#include "ui/timelineediting/Timeline.h"

#include "LibraryLogging.h"

#include "model/assets/AssetRegister.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/logging/LogList.h"
#include "model/logging/QormCmdAddLog.h"
#include "model/logging/QormCmdRemoveLog.h"
#include "model/logging/QormCmdUpdateLog.h"
#include "model/markers/MarkerList.h"
#include "model/markers/QormCmdAddSequenceMarker.h"
#include "model/markers/QormCmdUpdateSequenceMarker.h"
#include "model/preview/PreviewInterface.h"
#include "model/undo/QormSignals.h"
#include "model/undo/QormUndoStack.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileData.h"
#include "ui/timeline/AbstractTimelineInterface.h"
#include "util/images/UtilImage.h"

#include <QMetaObject>

namespace {

// Value fields of a clip that move what the slider shows; 26 has no name of its own.
bool showsOnSlider(int field)
{
    // Other fields leave the period, the trims and the sections as they are, so onClipChanged
    // returns early for them and the slider is not redrawn for, say, a new thumbnail.
    return field == 26 || field == Qorm::FieldTimecodeEnd || field == Qorm::FieldTimecodeIn
        || field == Qorm::FieldTimecodeOut || field == Qorm::FieldValid;
}

// Reads one bit of the status flags, so a clip can be online and archived at once. The pointer is
// used untested here and in the two helpers below: callers check it first.
bool isOnline(const Qorm::ClipPtr &clip)
{
    return clip->status() & Qorm::FileData::FileOnline;
}

bool isArchived(const Qorm::ClipPtr &clip)
{
    return clip->status() & Qorm::FileData::FileArchived;
}

bool isMasterClip(const Qorm::ClipPtr &clip)
{
    return clip->status() & Qorm::ClipData::ClipMasterClip;
}

// A null clip gives an empty period, which showPeriod records without passing it on. This lets
// callers hand over the clip of an image or file entry untested.
Media::TimecodePeriod clipPeriod(const Qorm::ClipPtr &clip)
{
    return clip ? Media::TimecodePeriod(clip->timecodeStart(), clip->timecodeEnd()) : Media::TimecodePeriod();
}

// Frames as a timecode at the rate of the one they are added to or taken from.
Media::Timecode frames(qint64 count, const Media::Timecode &at)
{
    return Media::Timecode::fromFrameCount(count, at.frameRate());
}

// A mark shows its picture this wide, of the picture's own shape: it is read to fit that.
QSize markBox()
{
    return QSize(AbstractTimelineInterface::LogEntryPictureWidth, UtilImage::ThumbnailDecodeSide);
}

} // namespace

// Either pointer may be null. Without a slider no slider signals are connected, and the object
// still serves the log, the markers and the player.
Timeline::Timeline(AbstractTimelineInterface *slider, QObject *parent)
    : QObject(parent)
    , m_slider(slider)
{
    // The timer is a member and also a child. That is no double delete: members are destroyed
    // before the QObject base deletes its children, and a destroyed child takes itself off its
    // parent's list.
    m_writeBack.setParent(this);
    m_writeBack.setObjectName(QStringLiteral("trimWriteBack"));
    m_writeBack.setSingleShot(true);
    connect(&m_writeBack, &QTimer::timeout, this, &Timeline::onTimeout);
    if (m_slider) {
        connect(m_slider, &AbstractTimelineInterface::trimInChanged, this, &Timeline::onTimelineSetTrimInTime);
        connect(m_slider, &AbstractTimelineInterface::trimOutChanged, this, &Timeline::onTimelineSetTrimOutTime);
        connect(m_slider, &AbstractTimelineInterface::breakChanged, this, &Timeline::onTimelineSetBreak);
        connect(m_slider, &AbstractTimelineInterface::inChanged, this, &Timeline::onTimelineSetInTime);
        connect(m_slider, &AbstractTimelineInterface::outChanged, this, &Timeline::onTimelineSetOutTime);
        connect(m_slider, &AbstractTimelineInterface::markerColorChanged, this, &Timeline::onTimelineSetMarkerColor);
        connect(
            m_slider, &AbstractTimelineInterface::markerCommentChanged, this, &Timeline::onTimelineSetMarkerComment);
        connect(m_slider, &AbstractTimelineInterface::logSelected, this, &Timeline::onTimelineSelectedLog);
    }
    // The underscore is needed: signals is a macro in Qt's headers, so the plain word cannot name
    // a variable.
    QormSignals *signals_ = QormSignals::instance();
    connect(signals_, &QormSignals::signalTemplateChanged, this, &Timeline::showEntries);
    // A picture asked for by markPicture or rebuildBreaks may not be there yet. This signal is the
    // second half of that request and fills it in once it has come.
    connect(MediaMetaData::ThumbnailFetcher::instance(), &MediaMetaData::ThumbnailFetcher::arrived, this,
        &Timeline::showFetchedThumbnail);
}

Timeline::~Timeline() = default;

void Timeline::setPreviewInterface(PreviewInterface *preview)
{
    if (m_preview == preview)
        return;
    // Removes each connection from the old player to this object at once. The lambda below is
    // among them because this is its context object; it has no slot name by which it could be
    // disconnected singly.
    if (m_preview)
        disconnect(m_preview, nullptr, this, nullptr);
    m_preview = preview;
    if (m_preview) {
        // Both pointers are tested when the signal arrives, not when it is connected, since now()
        // would give a null timecode without a player.
        connect(m_preview, &PreviewInterface::durationChanged, this, [this] {
            if (m_slider && m_preview)
                m_slider->setCurrentTimecode(now());
        });
    }
}

PreviewInterface *Timeline::previewInterface() const
{
    return m_preview;
}

// Common first step of all source setters. Afterwards no source is set, which the later if chains
// rely on: they test clip, entry, job and sequence in turn, and a leftover of the old source would
// catch edits meant for the new one. The slider itself is not touched here.
void Timeline::clearSource()
{
    // The connections go before the pointers, so that no signal of the old source can reach a slot
    // after its member has been emptied.
    if (m_clipConnection)
        disconnect(m_clipConnection);
    for (const QMetaObject::Connection &connection : qAsConst(m_sequenceConnections))
        disconnect(connection);
    m_sequenceConnections.clear();
    if (m_jobConnection)
        disconnect(m_jobConnection);
    m_clip.reset();
    m_sequence.reset();
    m_entry = Qorm::SequenceEntry();
    m_job.reset();
    m_jobEntry = Keb::KebJobEntry();
}

// Takes the source, the log and the markers away. The null period only empties m_period:
// showPeriod returns before the slider or the player hears of it, so both keep the range they had.
void Timeline::reset()
{
    clearSource();
    if (m_slider) {
        m_slider->allowLogMarkers(false);
        m_slider->setShowTrimMarkers(false);
        m_slider->setShowOnlineMarkers(false);
    }
    showPeriod(Media::TimecodePeriod());
    if (m_slider)
        m_slider->setTrimInAndOut(Media::Timecode(), Media::Timecode());
    emit inChanged(Media::Timecode());
    emit outChanged(Media::Timecode());
    setMarkers(nullptr);
    setLog(nullptr);
}

void Timeline::setStartAndEndTimes(const Media::TimecodePeriod &period)
{
    showPeriod(period);
}

// While an interface is set it is the first target of each trim change, ahead of clip, entry, job
// and sequence, which then stay unwritten.
void Timeline::setTrimInterface(AbstractTrimInterface *trim)
{
    m_trim = trim;
}

void Timeline::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_slider)
        m_slider->setReadOnly(effectiveReadOnly());
}

// Two sources make the slider read-only: the flag given by setReadOnly and the sequence's own
// state. They are joined on each call and not stored, so the flag survives a change of sequence.
// Callers must ask again after m_sequence changes.
bool Timeline::effectiveReadOnly() const
{
    return m_readOnly || (m_sequence && m_sequence->isValid() && m_sequence->isReadOnly());
}

// Null counts as a clip here. With no clip set, setClip(null) returns at once, so a sequence or
// job on show stays; with a clip set, null clears the slider's trims and marker options.
void Timeline::setClip(Qorm::ClipPtr clip)
{
    // The same clip again: the slider keeps its zoom, handles and marks.
    if (clip == m_clip)
        return;
    clearSource();
    m_clip = clip;
    if (m_clip) {
        m_clipConnection = connect(
            m_clip.data(), &Qorm::Asset::valueChanged, this, [this](Qorm::Field field) { onClipChanged(int(field)); });
        if (m_slider) {
            m_slider->setShowTrimMarkers(true);
            m_slider->allowLogMarkers(true);
            m_slider->setShowOnlineMarkers(true);
        }
        // The period goes to the slider ahead of the trims. A slider that counts frames from its
        // period's start, as TimelineSliderPrivate does, would otherwise place the trims against
        // the previous source's start.
        showPeriod(m_clip->timecodePeriod());
        // The bounded range is used for the handles, not the clip's stored points, which may be
        // unset or lie outside the clip.
        const Media::TimecodePeriod bounded = m_clip->boundedInOut();
        if (m_slider) {
            m_slider->setTrimInAndOut(bounded.start(), bounded.end());
            m_slider->setZoomScale(1.0);
        }
        emit inChanged(bounded.start());
        emit outChanged(bounded.end());
    } else {
        if (m_slider) {
            m_slider->allowLogMarkers(false);
            m_slider->setShowTrimMarkers(false);
            m_slider->setShowOnlineMarkers(false);
        }
        showPeriod(Media::TimecodePeriod());
        if (m_slider)
            m_slider->setTrimInAndOut(Media::Timecode(), Media::Timecode());
        emit inChanged(Media::Timecode());
        emit outChanged(Media::Timecode());
    }
    if (m_slider)
        m_slider->setReadOnly(effectiveReadOnly());
    // A clip has no breaks, so this passes empty lists and thereby removes those of a sequence
    // shown before.
    rebuildBreaks(false);
    computeSections();
}

// Works in two ways. With a valid entry the slider shows the entry's clip, and the trims are the
// entry's start and end. Without one it shows the whole sequence with one break per entry. The
// entry's id is part of the early test, so going from the whole sequence to one of its entries is
// a change of source.
void Timeline::setSequence(Qorm::SequencePtr sequence, const Qorm::SequenceEntry &entry)
{
    if (sequence == m_sequence && entry.id() == m_entry.id())
        return;
    clearSource();
    m_sequence = sequence;
    m_entry = entry;
    QormSignals *signals_ = QormSignals::instance();
    if (m_sequence && m_sequence->isValid()) {
        Media::TimecodePeriod trim;
        if (m_entry.isValid()) {
            if (m_slider) {
                m_slider->allowLogMarkers(false);
                m_slider->setShowTrimMarkers(true);
                m_slider->setShowOnlineMarkers(true);
            }
            showPeriod(clipPeriod(m_entry.clip()));
            trim = Media::TimecodePeriod(m_entry.start(), m_entry.end());
        } else {
            const int type = m_sequence->sequenceType();
            if (m_slider) {
                // The range test depends on the order of the enumerators: a type inserted between
                // SEQUENCE_CAPTURE and SEQUENCE_LOGGING would get log markers as well.
                m_slider->allowLogMarkers(
                    type >= Qorm::Sequence::SEQUENCE_CAPTURE && type <= Qorm::Sequence::SEQUENCE_LOGGING);
                m_slider->setShowTrimMarkers(type == Qorm::Sequence::SEQUENCE_CAPTURE);
                m_slider->setShowOnlineMarkers(true);
            }
            showPeriod(Media::TimecodePeriod(m_sequence->timecodeStart(), m_sequence->timecodeEnd()));
            trim = Media::TimecodePeriod(m_sequence->trimIn(), m_sequence->trimOut());
        }
        if (m_slider) {
            m_slider->setTrimInAndOut(trim.start(), trim.end());
            m_slider->setZoomScale(1.0);
        }
        // The raw pointer serves only to connect. Each connection is kept in
        // m_sequenceConnections, because clearSource must cut them one by one; the lambda among
        // them can be cut in no simpler way without touching other connections.
        Qorm::Sequence *shown = m_sequence.data();
        m_sequenceConnections << connect(shown, &Qorm::Sequence::entryChanged, this, &Timeline::onEntryChanged)
                              << connect(shown, &Qorm::Sequence::entriesChanged, this, &Timeline::onEntriesChanged)
                              << connect(shown, &Qorm::Sequence::entryAdded, this, &Timeline::onEntryAddedOrRemoved)
                              << connect(shown, &Qorm::Sequence::entryRemoved, this, &Timeline::onEntryAddedOrRemoved)
                              << connect(shown, &Qorm::Sequence::entryMoved, this, &Timeline::onEntryMoved)
                              << connect(shown, &Qorm::Sequence::readOnlyChanged, this,
                                     [this] {
                                         if (m_slider)
                                             m_slider->setReadOnly(effectiveReadOnly());
                                     })
                              << connect(shown, &Qorm::Sequence::validChanged, this, &Timeline::onEntriesChanged);
        // One connection however often a sequence is shown: a second would select twice.
        connect(signals_, &QormSignals::signalSequenceSelectionChanged, this, &Timeline::onSequenceSelectionChanged,
            Qt::UniqueConnection);
    } else {
        if (m_slider) {
            m_slider->allowLogMarkers(false);
            m_slider->setShowTrimMarkers(false);
            m_slider->setShowOnlineMarkers(false);
        }
        showPeriod(Media::TimecodePeriod());
        if (m_slider)
            m_slider->setTrimInAndOut(Media::Timecode(), Media::Timecode());
        disconnect(signals_, &QormSignals::signalSequenceSelectionChanged, this, &Timeline::onSequenceSelectionChanged);
    }
    // Comes after m_sequence is replaced, since effectiveReadOnly reads the sequence now on show.
    if (m_slider)
        m_slider->setReadOnly(effectiveReadOnly());
    rebuildBreaks(false);
    computeSections();
}

// The job's entry is compared by id, so passing the same job with another entry is a change. A job
// without a valid entry is treated like no job at all, and no connection is made to it.
void Timeline::setKebJob(Keb::KebJobPtr job, const Keb::KebJobEntry &entry)
{
    if (job == m_job && entry.entryId() == m_jobEntry.entryId())
        return;
    clearSource();
    m_job = job;
    m_jobEntry = entry;
    if (m_job && m_jobEntry.isValid()) {
        if (m_slider) {
            m_slider->allowLogMarkers(false);
            m_slider->setShowTrimMarkers(true);
            m_slider->setShowOnlineMarkers(true);
        }
        // An image or file entry has no clip: nothing to show a period of.
        showPeriod(clipPeriod(m_jobEntry.clip()));
        if (m_slider)
            m_slider->setTrimInAndOut(m_jobEntry.start(), m_jobEntry.end());
        m_jobConnection = connect(m_job.data(), &Keb::KebJob::entryChanged, this, &Timeline::onKebEntryChanged);
    } else {
        if (m_slider) {
            m_slider->allowLogMarkers(false);
            m_slider->setShowTrimMarkers(false);
            m_slider->setShowOnlineMarkers(false);
        }
        showPeriod(Media::TimecodePeriod());
        if (m_slider)
            m_slider->setTrimInAndOut(Media::Timecode(), Media::Timecode());
    }
    if (m_slider)
        m_slider->setReadOnly(effectiveReadOnly());
    rebuildBreaks(false);
    computeSections();
}

// The period and the trims move only if the changed entry is the one on show, matched by id
// because the signal brings its own entry object. The sections and the current time are refreshed
// for a change to any entry of the job.
void Timeline::onKebEntryChanged(const Keb::KebJobEntry &entry)
{
    if (m_job && m_jobEntry.isValid() && entry.entryId() == m_jobEntry.entryId()) {
        showPeriod(clipPeriod(entry.clip()));
        if (m_slider)
            m_slider->setTrimInAndOut(entry.start(), entry.end());
        emit trimInChanged(entry.start());
        emit trimOutChanged(entry.end());
    }
    rebuildBreaks(true);
    computeSections();
    if (m_slider)
        m_slider->setCurrentTimecode(now());
}

// The ids are handed on as they are. The slider is told of a selection here; onEntryChanged and
// onEntriesChanged read it back from the slider when they must restore it.
void Timeline::onSequenceSelectionChanged(const QList<int> &ids)
{
    if (m_slider)
        m_slider->selectSequenceEntries(ids);
}

// True only for a valid sequence shown as a whole. With one entry on show the slider's range is
// that entry's clip, where breaks between entries have no place.
bool Timeline::showsBreaks() const
{
    return m_sequence && m_sequence->isValid() && !m_entry.isValid();
}

// The break marks of a whole sequence, one per entry; in place moves the marks already there.
// Their pictures are fetched in the background, at the marks' width.
void Timeline::rebuildBreaks(bool inPlace)
{
    if (!m_slider)
        return;
    // The two lists run in parallel: pictures[i] belongs to pairs[i]. Each pass of the loop must
    // append to both, even when the picture is still null, or later breaks would show the wrong
    // one.
    QList<AbstractTimelineInterface::SequenceEntry> pairs;
    QList<QImage> pictures;
    if (showsBreaks()) {
        const QList<Qorm::SequenceEntry> entries = m_sequence->entries();
        pairs.reserve(entries.size());
        pictures.reserve(entries.size());
        for (Qorm::SequenceEntry entry : entries) {
            const Qorm::ClipPtr clip = entry.clip();
            // Each item holds the entry's id, the full period of its clip and the part of it that
            // the entry uses. An entry without a clip keeps its place with an empty clip period.
            pairs.append(qMakePair(
                entry.id(), qMakePair(clip ? clip->timecodePeriod() : Media::TimecodePeriod(), entry.period())));
            pictures.append(entry.shownThumbnail(markBox()));
        }
    }
    m_slider->setBreakpoints(pairs, pictures, inPlace);
}

// Works out which stretches of the slider are online and which archived. For a single clip the
// stretches are in the clip's own timecode. For a whole sequence they are in sequence time, so
// each entry's source range is shifted to where the entry lies.
void Timeline::computeSections()
{
    if (!m_slider)
        return;
    QList<Media::TimecodePeriod> online;
    QList<Media::TimecodePeriod> archived;
    // The first source that is set decides: the clip, then the sequence's entry, then the job's
    // entry. If none gives a valid clip, the sequence as a whole is tried further down.
    Qorm::ClipPtr clip;
    if (m_clip && m_clip->isValid())
        clip = m_clip;
    else if (m_entry.isValid())
        clip = m_entry.clip();
    else if (m_job && m_jobEntry.isValid())
        clip = m_jobEntry.clip();
    if (clip && clip->isValid()) {
        if (isOnline(clip)) {
            // An online master clip is marked over its full length, and its children are not
            // looked at. They matter only when the master itself is offline and parts of it may
            // still be available.
            online.append(clip->timecodePeriod());
        } else if (isMasterClip(clip)) {
            for (const Qorm::ClipPtr &child : clip->childClips()) {
                if (!child)
                    continue;
                if (isOnline(child))
                    online.append(child->timecodePeriod());
                else if (isArchived(child))
                    archived.append(child->timecodePeriod());
            }
        }
        // Stands apart from the chain above: a clip that is both online and archived goes into
        // both lists.
        if (isArchived(clip))
            archived.append(clip->timecodePeriod());
    } else if (m_sequence && m_sequence->isValid()) {
        // Runs along the sequence as the start of the current entry. Only this running sum places
        // an entry, so the entries must come in playing order.
        Media::Timecode pos = m_sequence->timecodeStart();
        for (Qorm::SequenceEntry entry : m_sequence->entries()) {
            const Qorm::ClipPtr source = entry.clip();
            const bool valid = source && source->isValid();
            const Media::TimecodePeriod used = entry.period();
            if (valid && !isOnline(source) && isMasterClip(source)) {
                for (const Qorm::ClipPtr &child : source->childClips()) {
                    if (!child || !(isOnline(child) || isArchived(child)))
                        continue;
                    // Only the part of the child that the entry uses can be seen. With the entry
                    // using frames 100 to 149 and the child covering 120 to 200, the common part
                    // is 120 to 149.
                    const Media::TimecodePeriod common = used.intersect(child->timecodePeriod());
                    if (!common.isValid())
                        continue;
                    // Moves the common part from source time to sequence time by its distance from
                    // the entry's start. With pos at 0, the part from 120 to 149 of an entry that
                    // starts at 100 becomes 20 to 49.
                    const Media::TimecodePeriod section(
                        pos + (common.start() - used.start()), pos + (common.end() - used.start()));
                    if (isOnline(child))
                        online.append(section);
                    if (isArchived(child))
                        archived.append(section);
                }
            }
            if (valid && (isOnline(source) || isArchived(source))) {
                // A clip without a period of its own takes no room on the timeline.
                if (!source->timecodePeriod().isValid())
                    continue;
                // One section per entry, with online taking precedence over archived here, unlike
                // for the children above, which can enter both lists.
                const Media::TimecodePeriod section(pos, pos + (used.end() - used.start()));
                (isOnline(source) ? online : archived).append(section);
            }
            // Each entry takes its length and one frame more.
            pos = pos + (entry.end() - entry.start());
            // End points are inclusive, so the difference is one frame short of the length. An
            // entry from 100 to 149 with pos at 0 covers 0 to 49; the subtraction gives 49, and
            // the extra frame puts the next entry at 50.
            pos = frames(pos.totalFrames() + 1, pos);
        }
    }
    m_slider->setOnlineSections(online, archived);
}

// Both deltas are counted inwards, so a positive one shortens the entry. For an entry from 100 to
// 200, a head delta of 5 gives a start of 105 and a tail delta of 5 gives an end of 195; a tail
// delta of -5 gives 205. Zero leaves that side unwritten.
void Timeline::onTimelineSetBreak(int deltaHead, int deltaTail, int id, bool showFrame)
{
    if (!m_sequence || !m_sequence->isValid())
        return;
    const Qorm::SequenceEntry entry = m_sequence->entryByID(id);
    // A later head starts the entry later; a later tail ends it earlier.
    if (deltaHead != 0) {
        const Media::Timecode start = entry.start();
        // The sign is handled by choosing between adding and subtracting, so the frame count
        // passed on is positive. The value is widened before it is negated, because the smallest
        // int has no positive counterpart of its own type.
        const Media::Timecode moved
            = deltaHead > 0 ? start + frames(deltaHead, start) : start - frames(-qint64(deltaHead), start);
        m_sequence->setEntryStart(entry, moved, showFrame);
    }
    if (deltaTail != 0) {
        const Media::Timecode end = entry.end();
        const Media::Timecode moved
            = deltaTail > 0 ? end - frames(deltaTail, end) : end + frames(-qint64(deltaTail), end);
        m_sequence->setEntryEnd(entry, moved, showFrame);
    }
}

// Follows a change of the clip made here or elsewhere. A trim written by this class can come back
// this way as well, and then sets the slider from the clip once more.
void Timeline::onClipChanged(int field)
{
    if (!showsOnSlider(field) || !m_clip || !m_clip->isValid())
        return;
    showPeriod(Media::TimecodePeriod(m_clip->timecodeStart(), m_clip->timecodeEnd()));
    const Media::TimecodePeriod bounded = m_clip->boundedInOut();
    if (m_slider)
        m_slider->setTrimInAndOut(bounded.start(), bounded.end());
    emit inChanged(bounded.start());
    emit outChanged(bounded.end());
    computeSections();
    // The handles stay where the bounded range put them: a point the clip does not hold (none
    // set, or one outside the clip) would take its handle off the slider, and a trim-in handle
    // dragged on after that would be held at the clip's start.
    const Qorm::ClipMetaData meta = m_clip->metaData();
    // These carry the clip's stored points, null included, whereas inChanged and outChanged above
    // carry the bounded ones. A listener to both can therefore get two different timecodes from
    // one change.
    emit trimInChanged(meta.timecodeIn());
    emit trimOutChanged(meta.timecodeOut());
}

// With a single entry on show, a change to another entry leaves the period and the trims alone.
// With the whole sequence on show, any entry may alter the total length, so the period is read
// afresh.
void Timeline::onEntryChanged(const Qorm::SequenceEntry &entry)
{
    const bool shown = m_sequence && m_sequence->isValid();
    // The selection is read before the breaks and marks are redrawn and put back as the last step,
    // so that the redraw cannot cost the user the selected entries.
    QList<int> selection;
    if (shown) {
        if (m_entry.isValid()) {
            if (entry.id() == m_entry.id()) {
                Qorm::SequenceEntry changed = entry;
                showPeriod(clipPeriod(changed.clip()));
                if (m_slider)
                    m_slider->setTrimInAndOut(changed.start(), changed.end());
                emit trimInChanged(changed.start());
                emit trimOutChanged(changed.end());
            }
        } else {
            showPeriod(Media::TimecodePeriod(m_sequence->timecodeStart(), m_sequence->timecodeEnd()));
            emit inChanged(m_sequence->timecodeStart());
            emit outChanged(m_sequence->timecodeEnd());
        }
        if (m_slider)
            selection = m_slider->selectedSequenceEntries();
    }
    // In place, because the entries are still the same ones and only their values changed. The
    // slots for added, removed, moved or reset entries rebuild the breaks instead.
    rebuildBreaks(true);
    computeSections();
    if (m_slider)
        m_slider->setCurrentTimecode(now());
    showEntries();
    if (shown && m_slider)
        m_slider->selectSequenceEntries(selection);
}

// Also serves validChanged. When the sequence turns invalid, the period stays empty, the breaks
// are cleared and no selection is restored.
void Timeline::onEntriesChanged()
{
    const bool shown = m_sequence && m_sequence->isValid();
    Media::TimecodePeriod period;
    QList<int> selection;
    if (shown) {
        period = m_entry.isValid() ? clipPeriod(m_entry.clip())
                                   : Media::TimecodePeriod(m_sequence->timecodeStart(), m_sequence->timecodeEnd());
        if (m_slider)
            selection = m_slider->selectedSequenceEntries();
    }
    // The player's start time stays: the structure changed, not what plays.
    m_period = period;
    // Goes to the slider directly and not through showPeriod, which would also set the player's
    // start time and would hold back an empty period. Here an empty one does reach the slider.
    if (m_slider)
        m_slider->setStartAndEnd(period);
    rebuildBreaks(false);
    computeSections();
    showEntries();
    if (shown && m_slider)
        m_slider->selectSequenceEntries(selection);
}

// Adding or removing an entry changes the length of a whole sequence, so the period is renewed
// before the common work in onEntryMoved. A single entry's view keeps its period.
void Timeline::onEntryAddedOrRemoved()
{
    if (m_sequence && m_sequence->isValid() && !m_entry.isValid()) {
        showPeriod(Media::TimecodePeriod(m_sequence->timecodeStart(), m_sequence->timecodeEnd()));
        emit inChanged(m_sequence->timecodeStart());
        emit outChanged(m_sequence->timecodeEnd());
    }
    onEntryMoved();
}

// Moving an entry alters the order but not the total, so the period is left alone. The sections
// must follow, since each one's place depends on the entries before it.
void Timeline::onEntryMoved()
{
    rebuildBreaks(false);
    computeSections();
    if (m_slider)
        m_slider->setCurrentTimecode(now());
    showEntries();
}

// The list is not owned, and null takes it away. The old connections must go first: those to
// QormSignals do not depend on the list and would otherwise pile up, with each added entry handled
// once per list ever set.
void Timeline::setLog(Logging::LogList *log)
{
    for (const QMetaObject::Connection &connection : qAsConst(m_logConnections))
        disconnect(connection);
    m_logConnections.clear();
    m_log = log;
    if (m_log) {
        // These signals come from one shared object and carry only an id. The slots therefore look
        // the id up in m_log and ignore it if the list has no valid entry for it.
        QormSignals *signals_ = QormSignals::instance();
        m_logConnections << connect(m_log, &Logging::LogList::entriesSelected, this, &Timeline::onLogEntriesSelected)
                         << connect(m_log, &Logging::LogList::entriesReset, this, &Timeline::showEntries)
                         << connect(signals_, &QormSignals::signalLogAdded, this, &Timeline::onLogAdded)
                         << connect(signals_, &QormSignals::signalLogRemoved, this, &Timeline::onLogRemoved)
                         << connect(signals_, &QormSignals::signalLogUpdated, this, &Timeline::onLogChanged);
        onLogEntriesSelected(m_log->currentEntryList());
    } else {
        // An empty entry takes the previous list's points out of the player and is passed to the
        // slider as the selection.
        selectEntry(Logging::LogListEntry());
    }
    showEntries();
}

// Built like setLog. Log entries and sequence markers are drawn by the same slider calls, and both
// lists can be set at once, so replacing one still redraws the marks of both.
void Timeline::setMarkers(Markers::MarkerList *markers)
{
    for (const QMetaObject::Connection &connection : qAsConst(m_markerConnections))
        disconnect(connection);
    m_markerConnections.clear();
    m_markers = markers;
    if (m_markers) {
        QormSignals *signals_ = QormSignals::instance();
        m_markerConnections << connect(signals_, &QormSignals::signalMarkerAdded, this, &Timeline::onMarkerAdded)
                            << connect(signals_, &QormSignals::signalMarkerRemoved, this, &Timeline::onMarkerRemoved)
                            << connect(signals_, &QormSignals::signalMarkerUpdated, this, &Timeline::onMarkerChanged)
                            << connect(m_markers, &Markers::MarkerList::markersSelected, this,
                                   &Timeline::onMarkersSelected);
    }
    showEntries();
}

// The player receives both points even when one is null, which clears what an earlier entry left
// there. Listeners hear of the points only if both are set, so an entry that is still open at one
// end changes nothing for them.
void Timeline::selectEntry(const Logging::LogListEntry &entry)
{
    if (m_preview) {
        m_preview->setOutTime(entry.out());
        m_preview->setInTime(entry.in());
    }
    if (!entry.in().isNull() && !entry.out().isNull()) {
        emit inChanged(entry.in());
        emit outChanged(entry.out());
    }
    if (m_slider)
        m_slider->selectLog(entry.id());
}

void Timeline::onLogEntriesSelected(const QList<Logging::LogListEntry> &entries)
{
    // Several at once have no one in and out to show.
    selectEntry(entries.size() == 1 ? entries.first() : Logging::LogListEntry());
}

void Timeline::onMarkersSelected(const QList<Markers::MarkerListEntry> &markers)
{
    // A marker has one time and no range, so the player's in and out stay as they are. None or
    // several markers fall through to the empty entry, which clears those points.
    if (markers.size() == 1) {
        if (m_slider)
            m_slider->selectLog(markers.first().id());
        return;
    }
    selectEntry(Logging::LogListEntry());
}

void Timeline::showEntries()
{
    if (!m_slider)
        return;
    // Everything is removed before anything is added, or a redraw would add each mark a second
    // time. It also comes before the visibility test, so that hidden marks really disappear.
    m_slider->removeAllLogEntries();
    // Hidden log marks stay hidden through a redraw.
    if (!m_slider->showLogMarkers())
        return;
    // The list counts again after each entry: it may change while the marks are drawn.
    for (int row = 0; m_log && row < m_log->count(); ++row) {
        const Logging::LogListEntry entry = m_log->at(row);
        m_slider->addLogEntry(entry.id(), entry.in(), entry.out(), markPicture(entry), entry.comments(), entry.color());
    }
    // A marker passes a null timecode as its out point; that is what tells it from a log entry
    // with a range in these calls.
    for (int row = 0; m_markers && row < m_markers->count(); ++row) {
        const Markers::MarkerListEntry marker = m_markers->at(row);
        m_slider->addLogEntry(
            marker.id(), marker.time, Media::Timecode(), marker.thumbnail, marker.comment, marker.color);
    }
}

// The mark shows no picture until it has come in the background; it is drawn at the mark's
// width, not at its document's size.
QImage Timeline::markPicture(const Logging::LogListEntry &entry) const
{
    // A picture held by the entry is used first. Only when there is none is the fetcher asked by
    // id, and it may answer with a null image for now; showFetchedThumbnail then calls here again
    // when that id has arrived.
    const QImage own = entry.thumbnail();
    const QString missing = own.isNull() ? entry.thumbnailToFetch() : QString();
    if (missing.isEmpty())
        return own;
    return MediaMetaData::ThumbnailFetcher::instance()->picture(missing, markBox());
}

// Runs for each picture that arrives, including ones nobody here asked for. Log entries are
// matched by thumbnail id; breaks are simply asked again, as their picture may be the clip's.
void Timeline::showFetchedThumbnail(const QString &thumbnailID)
{
    if (!m_slider)
        return;
    // An entry's break shows its own picture or its clip's: each not held is looked at again.
    if (showsBreaks()) {
        for (const Qorm::SequenceEntry &entry : m_sequence->entries()) {
            // The qualified call reads the picture stored in SequenceEntryData itself and not a
            // function of the same name in SequenceEntry. An entry with its own picture was
            // already drawn with it and is skipped.
            if (!entry.SequenceEntryData::thumbnail().isNull())
                continue;
            const QImage picture = entry.shownThumbnail(markBox());
            if (!picture.isNull())
                m_slider->setSequenceEntryThumbnail(entry.id(), picture);
        }
    }
    // The search goes on after a match, since several entries may share one picture.
    for (int row = 0; m_log && row < m_log->count(); ++row) {
        const Logging::LogListEntry entry = m_log->at(row);
        if (entry.thumbnailID() == thumbnailID)
            m_slider->setLogEntryThumbnail(entry.id(), markPicture(entry));
    }
}

void Timeline::onLogAdded(int id)
{
    if (!m_log || id < 0)
        return;
    const Logging::LogListEntry entry = m_log->byID(id);
    if (!entry.valid())
        return;
    if (m_slider)
        m_slider->addLogEntry(id, entry.in(), entry.out(), markPicture(entry), entry.comments(), entry.color());
    // The mark now exists, so the update path can finish the work: if the new entry is the current
    // one, the player and the listeners get its points.
    onLogChanged(id);
}

// Refreshes the mark of any changed entry, but passes points to the player and to listeners only
// for the current one. Changing an entry that is not selected must not move the player's in and
// out.
void Timeline::onLogChanged(int id)
{
    if (!m_log || id < 0)
        return;
    const Logging::LogListEntry entry = m_log->byID(id);
    if (!entry.valid())
        return;
    const Logging::LogListEntry current = currentEntry();
    // The validity test is needed because currentEntry returns a default entry when nothing is
    // selected, and its id says nothing about a match.
    const bool isCurrent = current.valid() && current.id() == id;
    if (m_preview && isCurrent) {
        m_preview->setOutTime(current.out());
        m_preview->setInTime(current.in());
    }
    // A changed entry keeps its mark, and with it the mark's selection.
    if (m_slider)
        m_slider->updateLogEntry(id, entry.in(), entry.out(), markPicture(entry), entry.comments(), entry.color());
    if (isCurrent && !current.in().isNull() && !current.out().isNull()) {
        emit inChanged(current.in());
        emit outChanged(current.out());
    }
}

void Timeline::onLogRemoved(int id)
{
    if (m_slider && m_log)
        m_slider->removeLogEntry(id);
}

// A lookup that fails is recognised by a negative id in the returned marker; log entries are
// tested with valid() instead.
void Timeline::onMarkerAdded(int id)
{
    if (!m_slider || !m_markers || id < 0)
        return;
    const Markers::MarkerListEntry marker = m_markers->byID(id);
    if (marker.id() < 0)
        return;
    m_slider->addLogEntry(id, marker.time, Media::Timecode(), marker.thumbnail, marker.comment, marker.color);
}

void Timeline::onMarkerChanged(int id)
{
    if (!m_slider || !m_markers || id < 0)
        return;
    const Markers::MarkerListEntry marker = m_markers->byID(id);
    if (marker.id() < 0)
        return;
    m_slider->updateLogEntry(id, marker.time, Media::Timecode(), marker.thumbnail, marker.comment, marker.color);
}

void Timeline::onMarkerRemoved(int id)
{
    if (m_slider && m_markers)
        m_slider->removeLogEntry(id);
}

// The id comes from a mark, and marks of both lists look alike to the slider, so each list that is
// set is asked for it. Nothing is drawn here: the mark follows when signalLogUpdated or
// signalMarkerUpdated arrives.
void Timeline::onTimelineSetInTime(const Media::Timecode &time, int id)
{
    if (m_log) {
        const Logging::LogListEntry entry = m_log->byID(id);
        // The entry's picture belongs to its in point, so moving that point takes a new one from
        // the player. Moving the out point, below, passes the existing picture on.
        if (entry.valid())
            QormUndoStack::instance()->push(new QormCmdUpdateLog(id, time, entry.out(), playerThumbnail()));
    }
    if (m_markers) {
        const Markers::MarkerListEntry marker = m_markers->byID(id);
        if (marker.id() >= 0)
            QormUndoStack::instance()->push(new QormCmdUpdateSequenceMarker(id, time, marker.color, marker.comment));
    }
}

void Timeline::onTimelineSetOutTime(const Media::Timecode &time, int id)
{
    if (!m_log)
        return;
    const Logging::LogListEntry entry = m_log->byID(id);
    if (entry.valid())
        QormUndoStack::instance()->push(new QormCmdUpdateLog(id, entry.in(), time, entry.thumbnail()));
}

// The command for a log entry sets rating and colour together, so the present rating is passed
// along to keep it. A marker's command takes all its values, so time and comment are repeated
// unchanged.
void Timeline::onTimelineSetMarkerColor(const QColor &color, int id)
{
    if (m_log) {
        const Logging::LogListEntry entry = m_log->byID(id);
        if (entry.valid())
            QormUndoStack::instance()->push(new QormCmdUpdateLog(id, entry.rating(), color));
    }
    if (m_markers) {
        const Markers::MarkerListEntry marker = m_markers->byID(id);
        if (marker.id() >= 0)
            QormUndoStack::instance()->push(new QormCmdUpdateSequenceMarker(id, marker.time, color, marker.comment));
    }
}

void Timeline::onTimelineSetMarkerComment(const QString &comment, int id)
{
    if (m_log && m_log->byID(id).valid())
        QormUndoStack::instance()->push(new QormCmdUpdateLog(id, comment));
    if (m_markers) {
        const Markers::MarkerListEntry marker = m_markers->byID(id);
        if (marker.id() >= 0)
            QormUndoStack::instance()->push(new QormCmdUpdateSequenceMarker(id, marker.time, marker.color, comment));
    }
}

// Selects in the lists and not on the slider. A list's own selection signal then leads through
// selectEntry or onMarkersSelected back to selectLog, so a click and a choice made in the list end
// in the same state.
void Timeline::onTimelineSelectedLog(int id)
{
    if (m_log)
        m_log->selectEntryByID(id);
    if (m_markers)
        m_markers->selectEntryByID(id);
}

Logging::LogList *Timeline::log() const
{
    return m_log;
}

Media::TimecodePeriod Timeline::shownPeriod() const
{
    return m_period;
}

// Single place where a new period normally enters. m_period always takes the value, as the trim
// checks read it, but a null period goes no further: the slider and the player keep their last
// range.
void Timeline::showPeriod(const Media::TimecodePeriod &period)
{
    m_period = period;
    if (period.isNull())
        return;
    if (m_slider)
        m_slider->setStartAndEnd(period);
    if (m_preview)
        m_preview->setStartTime(period.start());
}

// With several entries selected, the first one is the one edited. With none, the default entry is
// returned, and callers must test valid() before they use it.
Logging::LogListEntry Timeline::currentEntry() const
{
    if (!m_log)
        return Logging::LogListEntry();
    const Logging::LogListEntryList entries = m_log->currentEntryList();
    return entries.isEmpty() ? Logging::LogListEntry() : entries.first();
}

Media::Timecode Timeline::now() const
{
    return m_preview ? m_preview->currentTime() : Media::Timecode();
}

// Scales to a width of 300 and keeps the shape: 1200 by 800 becomes 300 by 200. A null picture is
// returned as it is, because Qt prints a warning when asked to scale one.
QImage Timeline::playerThumbnail() const
{
    if (!m_preview)
        return QImage();
    const QImage picture = m_preview->getImage();
    return picture.isNull() ? picture : picture.scaledToWidth(300, Qt::FastTransformation);
}

// The points taken at now need a player: without one there is no time to take.
void Timeline::setInPoint()
{
    if (!m_log || !m_preview)
        return;
    const Logging::LogListEntry entry = currentEntry();
    if (!entry.valid()) {
        // The list makes the new entry current: no update follows.
        createInPoint();
        return;
    }
    // The time is read once, so the comparison, the order check and the stored value all refer to
    // the same frame even while the player runs.
    const Media::Timecode time = now();
    if (entry.in() == time)
        return;
    // An in point at or after the out point would turn the entry round.
    if (!entry.out().isNull() && m_period.isValid() && !m_period.compare(time, entry.out()))
        return;
    // Also reached when the entry has no out point or the period is not valid, since there is then
    // no order to check.
    QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), time, entry.out(), playerThumbnail()));
}

// Unlike the version without a time, this neither creates an entry nor checks the order against
// the out point. It must accept null, which clearInPoint uses to remove the point. An unchanged
// time pushes nothing, so no empty undo step appears.
void Timeline::setInPoint(const Media::Timecode &time)
{
    if (!m_log)
        return;
    const Logging::LogListEntry entry = currentEntry();
    if (!entry.valid() || entry.in() == time)
        return;
    QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), time, entry.out(), playerThumbnail()));
}

void Timeline::createInPoint()
{
    if (!m_log || !m_preview)
        return;
    QormUndoStack::instance()->push(new QormCmdAddLog(now()));
}

// Needs a current entry and never starts one, unlike setInPoint. The out point must lie after the
// in point: with in at 100, a player at 100 or earlier is refused and one at 101 is taken.
void Timeline::setOutPoint()
{
    if (!m_log || !m_preview)
        return;
    const Logging::LogListEntry entry = currentEntry();
    const Media::Timecode time = now();
    if (!entry.valid() || entry.out() == time)
        return;
    if (!entry.in().isNull() && m_period.isValid() && !m_period.compare(entry.in(), time))
        return;
    setOutPoint(time);
}

void Timeline::setOutPoint(const Media::Timecode &time)
{
    if (!m_log)
        return;
    const Logging::LogListEntry entry = currentEntry();
    if (!entry.valid() || entry.out() == time)
        return;
    // The picture is the one of the in point and is passed on unchanged.
    QormUndoStack::instance()->push(new QormCmdUpdateLog(entry.id(), entry.in(), time, entry.thumbnail()));
}

void Timeline::clearInPoint()
{
    setInPoint(Media::Timecode());
}

void Timeline::clearOutPoint()
{
    setOutPoint(Media::Timecode());
}

// Removes the whole log entry, with its comment and colour, and does not merely empty its two
// points. It is a single command on the undo stack.
void Timeline::clearInOutPoints()
{
    if (!m_log)
        return;
    const Logging::LogListEntry entry = currentEntry();
    if (entry.valid())
        QormUndoStack::instance()->push(new QormCmdRemoveLog(entry.id()));
}

// Only a whole sequence can fail the first test. One of another type than SEQUENCE_CAPTURE is
// refused unless a trim interface is set to take the range; an entry, a clip or a job passes on to
// the read-only test.
bool Timeline::trimAllowed() const
{
    // A stored sequence, or one over several captures, keeps no trim range of its own.
    if (m_sequence && m_sequence->isValid() && !m_entry.isValid()
        && m_sequence->sequenceType() != Qorm::Sequence::SEQUENCE_CAPTURE && !m_trim)
        return false;
    return !effectiveReadOnly();
}

void Timeline::setTrimInPoint()
{
    setTrimInPoint(now());
}

// Sets the in point and keeps the range in order, moving the out point if needed. A null time
// skips all the checks and clears the point. The value then goes to the slider, to exactly one
// target and to the listeners.
void Timeline::setTrimInPoint(const Media::Timecode &time)
{
    if (!m_slider || !trimAllowed())
        return;
    if (!time.isNull()) {
        Media::Timecode out = m_slider->trimOut();
        if (!out.isNull() && m_period.isValid()) {
            // If the new time or the present out point lies outside the period, the old range is
            // of no use, and the trims start over as the whole period. The out point must be read
            // again, as the reset has moved it.
            if (!m_period.contains(time) || !m_period.contains(out)) {
                resetTrimRange();
                out = m_slider->trimOut();
            }
            if (time == out)
                return;
            // The out point moves first, keeping the range's length.
            if (!m_period.compare(time, out)) {
                // Taken from the slider before either point moves. With a range of 100 to 150 and
                // a length of 50, an in point at 200 moves the out point to 250; if the period
                // ends at 230, the out point becomes 230 and the range shorter.
                const qint64 length = Media::TimecodePeriod(m_slider->trimIn(), m_slider->trimOut()).totalFrames();
                Media::Timecode moved = time + frames(length, time);
                if (!m_period.contains(moved))
                    moved = m_period.end();
                // The slider still holds the old in point during this call. The moved out point
                // lies after it, so setTrimOutPoint finds the order correct and does not call back
                // here.
                setTrimOutPoint(moved);
            }
        }
    }
    // Compared before the slider takes the time; afterwards the two would be equal and the source
    // would not be written.
    const bool differs = time != m_slider->trimIn();
    m_slider->setTrimIn(time);
    if (!differs)
        return;
    // The order of the tests matters. The trim interface comes first, and the bare sequence last,
    // because m_sequence is also set while one of its entries is on show; tested earlier, it would
    // take a trim meant for the entry.
    if (m_trim) {
        m_trim->setTrimPeriod(Media::TimecodePeriod(time, m_trim->trimPeriod().end()));
    } else if (m_clip) {
        // Compared again with the clip's own point: the slider shows the bounded range, so a time
        // new to the slider may already be stored in the clip.
        if (time != m_clip->timecodeIn())
            m_clip->setTimecodeIn(time, Database::Background);
    } else if (m_entry.clip()) {
        if (time != m_entry.start())
            m_sequence->setEntryStart(m_entry, time, false);
    } else if (m_job && m_jobEntry.clip()) {
        if (time != m_jobEntry.start())
            m_job->setEntryStart(m_jobEntry, time);
    } else if (m_sequence && m_sequence->isValid()) {
        m_sequence->setTrimIn(time);
    }
    emit trimInChanged(time);
}

void Timeline::setTrimOutPoint()
{
    setTrimOutPoint(now());
}

// Mirror of setTrimInPoint. With a range of 100 to 150 and a length of 50, an out point at 60
// moves the in point to 10; if the period starts at 20, the in point becomes 20.
void Timeline::setTrimOutPoint(const Media::Timecode &time)
{
    if (!m_slider || !trimAllowed())
        return;
    if (!time.isNull()) {
        Media::Timecode in = m_slider->trimIn();
        if (!in.isNull() && m_period.isValid()) {
            if (!m_period.contains(in) || !m_period.contains(time)) {
                resetTrimRange();
                in = m_slider->trimIn();
            }
            if (in == time)
                return;
            if (!m_period.compare(in, time)) {
                const qint64 length = Media::TimecodePeriod(m_slider->trimIn(), m_slider->trimOut()).totalFrames();
                Media::Timecode moved = time - frames(length, time);
                if (!m_period.contains(moved))
                    moved = m_period.start();
                // The out point on the slider is still the old one, which lies after the moved in
                // point, so the nested call does not come back here.
                setTrimInPoint(moved);
            }
        }
    }
    const bool differs = time != m_slider->trimOut();
    m_slider->setTrimOut(time);
    if (!differs)
        return;
    if (m_trim) {
        m_trim->setTrimPeriod(Media::TimecodePeriod(m_trim->trimPeriod().start(), time));
    } else if (m_clip) {
        if (time != m_clip->timecodeOut())
            m_clip->setTimecodeOut(time, Database::Background);
    } else if (m_entry.clip()) {
        if (time != m_entry.end())
            m_sequence->setEntryEnd(m_entry, time, false);
    } else if (m_job && m_jobEntry.clip()) {
        if (time != m_jobEntry.end())
            m_job->setEntryEnd(m_jobEntry, time);
    } else if (m_sequence && m_sequence->isValid()) {
        m_sequence->setTrimOut(time);
    }
    emit trimOutChanged(time);
}

// Puts both trims on the ends of the period. It uses m_slider untested, so a caller must have
// checked it, as setTrimInPoint and setTrimOutPoint do. Stored points that already match are not
// written again, but both signals are sent in any case.
void Timeline::resetTrimRange()
{
    const Media::Timecode start = m_period.start();
    const Media::Timecode end = m_period.end();
    if (!m_trim) {
        if (m_clip) {
            if (start != m_clip->timecodeIn())
                m_clip->setTimecodeIn(start, Database::Background);
        } else if (m_entry.clip() && start != m_entry.start()) {
            m_sequence->setEntryStart(m_entry, start, false);
        } else if (m_job && m_jobEntry.clip() && start != m_jobEntry.start()) {
            m_job->setEntryStart(m_jobEntry, start);
        }
    }
    if (start != m_slider->trimIn())
        m_slider->setTrimIn(start);
    emit trimInChanged(start);
    if (!m_trim) {
        if (m_clip) {
            if (end != m_clip->timecodeOut())
                m_clip->setTimecodeOut(end, Database::Background);
        } else if (m_entry.clip() && end != m_entry.end()) {
            m_sequence->setEntryEnd(m_entry, end, false);
        } else if (m_job && m_jobEntry.clip() && end != m_jobEntry.end()) {
            m_job->setEntryEnd(m_jobEntry, end);
        }
    }
    if (end != m_slider->trimOut())
        m_slider->setTrimOut(end);
    emit trimOutChanged(end);
    // The interface takes start and end in one call, so it gets the whole period once, after both
    // handles have moved.
    if (m_trim)
        m_trim->setTrimPeriod(m_period);
}

// Clearing means going back to the start of the period, not to a null point. It takes the same
// path as a drag on the slider, so a clip's change is held in memory and written by the timer.
void Timeline::clearTrimInPoint()
{
    if (!m_period.isNull())
        onTimelineSetTrimInTime(m_period.start());
}

void Timeline::clearTrimOutPoint()
{
    if (!m_period.isNull())
        onTimelineSetTrimOutTime(m_period.end());
}

// The slider is the place where the present trims are read, whatever the source; without one the
// point is null.
Media::Timecode Timeline::trimInPoint() const
{
    return m_slider ? m_slider->trimIn() : Media::Timecode();
}

Media::Timecode Timeline::trimOutPoint() const
{
    return m_slider ? m_slider->trimOut() : Media::Timecode();
}

// Takes a trim that the slider has already made, so the slider is not set again. The targets are
// tried with the trim interface first, and the sequence's own trim last, after its entry and the
// job's.
void Timeline::onTimelineSetTrimInTime(const Media::Timecode &in)
{
    if (m_trim) {
        m_trim->setTrimPeriod(Media::TimecodePeriod(in, m_trim->trimPeriod().end()));
    } else if (m_clip) {
        // Held in memory; the timer writes the whole drag once.
        if (in != m_clip->timecodeIn()) {
            m_clip->setTimecodeIn(in, Database::Deferred);
            // A running timer is not started again, so the write comes 1000 ms after the first
            // held change. Changes at 0, 400 and 900 ms go out together at 1000 ms; one that
            // follows the write starts the timer anew.
            if (!m_writeBack.isActive())
                m_writeBack.start(1000);
        }
        emit trimInChanged(in);
    } else if (m_sequence && m_sequence->isValid() && m_entry.isValid()) {
        emit trimInChanged(in);
        m_sequence->setEntryStart(m_entry, in, false);
    } else if (m_job && m_jobEntry.isValid()) {
        emit trimInChanged(in);
        m_job->setEntryStart(m_jobEntry, in);
    } else if (m_sequence && m_sequence->isValid() && m_sequence->sequenceType() == Qorm::Sequence::SEQUENCE_CAPTURE) {
        // Only a sequence of type SEQUENCE_CAPTURE is written here. For another whole sequence
        // without a trim interface, a drag sets nothing and sends no signal, in line with
        // trimAllowed.
        emit trimInChanged(in);
        m_sequence->setTrimIn(in);
    }
}

void Timeline::onTimelineSetTrimOutTime(const Media::Timecode &out)
{
    if (m_trim) {
        m_trim->setTrimPeriod(Media::TimecodePeriod(m_trim->trimPeriod().start(), out));
    } else if (m_clip) {
        // The in and out points share one timer. Moving both within its second leads to a single
        // update that carries both.
        if (out != m_clip->timecodeOut()) {
            m_clip->setTimecodeOut(out, Database::Deferred);
            if (!m_writeBack.isActive())
                m_writeBack.start(1000);
        }
        emit trimOutChanged(out);
    } else if (m_sequence && m_sequence->isValid() && m_entry.isValid()) {
        emit trimOutChanged(out);
        m_sequence->setEntryEnd(m_entry, out, false);
    } else if (m_job && m_jobEntry.isValid()) {
        emit trimOutChanged(out);
        m_job->setEntryEnd(m_jobEntry, out);
    } else if (m_sequence && m_sequence->isValid() && m_sequence->sequenceType() == Qorm::Sequence::SEQUENCE_CAPTURE) {
        emit trimOutChanged(out);
        m_sequence->setTrimOut(out);
    }
}

// The drag's changes go out together on the register's update thread; the GUI thread waits for
// no service.
void Timeline::onTimeout()
{
    // The timer is single-shot and has already stopped when it calls this; the stop matters if the
    // method is reached in another way while a write is still waiting.
    m_writeBack.stop();
    if (!m_clip)
        return;
    // The posted work captures this copy and not m_clip, which the GUI thread may empty or replace
    // before the work runs. The copy also keeps the clip alive until then.
    const Qorm::ClipPtr clip = m_clip;
    // If there is no register, or it does not accept the work, the update runs here on the calling
    // thread, so the held changes are still written.
    Qorm::AssetRegister *assets = Qorm::AssetRegister::instance();
    if (!assets || !assets->post([clip] { clip->update(); }))
        clip->update();
}

// The picture goes to the first of clip, entry and whole sequence that is set. It is the player's
// full image, not the reduced one that log entries get. A job entry is not among the targets.
void Timeline::setPosterFrame()
{
    if (!m_preview)
        return;
    const QImage picture = m_preview->getImage();
    if (m_clip)
        m_clip->setThumbnail(picture, Database::Background);
    else if (m_sequence && m_entry.isValid())
        m_sequence->setEntryThumbnail(m_entry, picture);
    else if (m_sequence)
        m_sequence->setThumbnail(picture, Database::Background);
}

void Timeline::addMarker()
{
    // Read once for both lists: with a log and markers set, each gets its own command and both
    // carry the same time, even if the player is running.
    const Media::Timecode time = now();
    if (m_log)
        QormUndoStack::instance()->push(new QormCmdAddLog(time));
    if (m_markers)
        QormUndoStack::instance()->push(
            new QormCmdAddSequenceMarker(Markers::MarkerListEntry(time, QString(), QColor())));
}

// The entry brings its own points, so neither a player nor the current time is needed here.
void Timeline::addMarker(const Logging::LogListEntry &entry)
{
    QormUndoStack::instance()->push(new QormCmdAddLog(entry));
}

// The lists move their own selection; the order of their rows is theirs.
void Timeline::goToNextMarker()
{
    if (m_log)
        m_log->goToNextEntry(Logging::LogList::NextOnly);
    if (m_markers)
        m_markers->goToNextEntry();
}

void Timeline::goToPreviousMarker()
{
    if (m_log)
        m_log->goToPreviousEntry();
    if (m_markers)
        m_markers->goToPreviousEntry();
}

void Timeline::clearMarker() { }
