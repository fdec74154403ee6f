#pragma once

#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "model/logging/LogListEntry.h"
#include "model/sequences/Sequence.h"
#include "ui/restorejobs/KebJob.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class AbstractTimelineInterface;
class PreviewInterface;

// A host's own keeper of the trim range; with one set, trim edits go to it instead of the source.
class AbstractTrimInterface
{
public:
    virtual ~AbstractTrimInterface() = default;
    virtual void setTrimPeriod(const Media::TimecodePeriod &period) = 0;
    virtual Media::TimecodePeriod trimPeriod() const = 0;
};

namespace Logging {
class LogList;
}
namespace Markers {
class MarkerList;
class MarkerListEntry;
} // namespace Markers

// Sits between the slider under the player, the player and the log list: shows the range of the
// clip or sequence played and turns in, out, trim and marker commands at the player's time into
// edits of the log list through the undo stack. The slider's own drags are the preview's.
class Timeline : public QObject
{
    Q_OBJECT

public:
    Timeline(AbstractTimelineInterface *slider, QObject *parent = nullptr);
    ~Timeline() override;

    // Shows nothing, with null in and out announced, and detaches both lists.
    void reset();
    void setStartAndEndTimes(const Media::TimecodePeriod &period);
    void setTrimInterface(AbstractTrimInterface *trim);
    void setReadOnly(bool readOnly);

    // Null unbinds; the shown range follows the player's duration.
    void setPreviewInterface(PreviewInterface *preview);
    PreviewInterface *previewInterface() const;
    void setClip(Qorm::ClipPtr clip);
    // An invalid entry shows the whole sequence.
    void setSequence(Qorm::SequencePtr sequence, const Qorm::SequenceEntry &entry = Qorm::SequenceEntry());
    // One entry of an archive restore job; trims go to the job's entry.
    void setKebJob(Keb::KebJobPtr job, const Keb::KebJobEntry &entry);
    // Null detaches. The list's entries show as marks on the slider and follow its changes; its
    // selection selects the mark.
    void setLog(Logging::LogList *log);
    Logging::LogList *log() const;
    // Null detaches. Its markers show as marks beside the log entries; its current selection is
    // not applied.
    void setMarkers(Markers::MarkerList *markers);
    Media::TimecodePeriod shownPeriod() const;

signals:
    void inChanged(const Media::Timecode &tc);
    void outChanged(const Media::Timecode &tc);
    void trimInChanged(const Media::Timecode &tc);
    void trimOutChanged(const Media::Timecode &tc);
    // For the preview; the controller itself never emits it.
    void currentChanged(const Media::Timecode &tc);

public slots:
    // The current entry's in point to now, or a new entry there when none is current. Nothing
    // changes unless now lies before the entry's out point.
    void setInPoint();
    void setInPoint(const Media::Timecode &time);
    void createInPoint();
    // Never makes an entry.
    void setOutPoint();
    void setOutPoint(const Media::Timecode &time);
    void clearInPoint();
    void clearOutPoint();
    // Removes the current entry, undoably.
    void clearInOutPoints();
    // The public trim operations write a clip at once; read-only stops them.
    void setTrimInPoint();
    void setTrimInPoint(const Media::Timecode &time);
    void setTrimOutPoint();
    void setTrimOutPoint(const Media::Timecode &time);
    void clearTrimInPoint();
    void clearTrimOutPoint();
    Media::Timecode trimInPoint() const;
    Media::Timecode trimOutPoint() const;
    // The player's picture, at full size, becomes the thumbnail of what is shown.
    void setPosterFrame();
    // A log entry and a sequence marker at now, for each list attached.
    void addMarker();
    void addMarker(const Logging::LogListEntry &entry);
    void goToNextMarker();
    void goToPreviousMarker();
    void clearMarker();

private:
    void clearSource();
    bool effectiveReadOnly() const;
    void rebuildBreaks(bool inPlace);
    void computeSections();
    // Both trim points back at the shown period's ends, written to the source.
    void resetTrimRange();
    // Whether the public trim operations may act on what is shown.
    bool trimAllowed() const;
    void onTimelineSetBreak(int deltaHead, int deltaTail, int id, bool showFrame);
    void onTimelineSetTrimInTime(const Media::Timecode &in);
    void onTimelineSetTrimOutTime(const Media::Timecode &out);
    void onTimeout();
    void onClipChanged(int field);
    void onEntryChanged(const Qorm::SequenceEntry &entry);
    void onKebEntryChanged(const Keb::KebJobEntry &entry);
    void onEntriesChanged();
    void onEntryAddedOrRemoved();
    void onEntryMoved();
    void onSequenceSelectionChanged(const QList<int> &ids);
    void showPeriod(const Media::TimecodePeriod &period);
    Logging::LogListEntry currentEntry() const;
    Media::Timecode now() const;
    QImage playerThumbnail() const;
    void showEntries();
    void selectEntry(const Logging::LogListEntry &entry);
    void onLogEntriesSelected(const QList<Logging::LogListEntry> &entries);
    void onMarkersSelected(const QList<Markers::MarkerListEntry> &markers);
    void onLogAdded(int id);
    void onLogChanged(int id);
    void onLogRemoved(int id);
    void onMarkerAdded(int id);
    void onMarkerChanged(int id);
    void onMarkerRemoved(int id);
    void onTimelineSetInTime(const Media::Timecode &time, int id);
    void onTimelineSetOutTime(const Media::Timecode &time, int id);
    void onTimelineSetMarkerColor(const QColor &color, int id);
    void onTimelineSetMarkerComment(const QString &comment, int id);
    void onTimelineSelectedLog(int id);
    // The picture a log entry's mark shows: the entry's own, else one fetched to the mark's
    // width in the background (asked for when missing; null until it has come).
    QImage markPicture(const Logging::LogListEntry &entry) const;
    // Updates the marks of the entries that show that picture.
    void showFetchedThumbnail(const QString &thumbnailID);
    // A whole sequence is shown, with a break mark per entry.
    bool showsBreaks() const;

    AbstractTimelineInterface *m_slider;
    QPointer<PreviewInterface> m_preview;
    QPointer<Logging::LogList> m_log;
    QPointer<Markers::MarkerList> m_markers;
    QList<QMetaObject::Connection> m_logConnections;
    QList<QMetaObject::Connection> m_markerConnections;
    Qorm::ClipPtr m_clip;
    Qorm::SequencePtr m_sequence;
    Qorm::SequenceEntry m_entry;
    Keb::KebJobPtr m_job;
    Keb::KebJobEntry m_jobEntry;
    QMetaObject::Connection m_jobConnection;
    Media::TimecodePeriod m_period;
    AbstractTrimInterface *m_trim = nullptr;
    bool m_readOnly = false;
    // Coalesces trim-handle drags on a clip into one write a second.
    QTimer m_writeBack;
    QMetaObject::Connection m_clipConnection;
    QList<QMetaObject::Connection> m_sequenceConnections;
};
