#pragma once

#include "media/core/TimecodePeriod.h"
#include "model/assets/Clip.h"
#include "model/logging/LogListEntry.h"
#include "model/sequences/Sequence.h"

#include <QObject>
#include <QPointer>

class AbstractTimelineInterface;
class PreviewInterface;

namespace Logging {
class LogList;
}

// Sits between the slider under the player, the player and the log list: shows the range of the
// clip or sequence played and turns in, out, trim and marker commands at the player's time into
// edits of the log list through the undo stack. The slider's own drags are the preview's.
class Timeline : public QObject
{
    Q_OBJECT

public:
    Timeline(AbstractTimelineInterface *slider, QObject *parent = nullptr);
    ~Timeline() override;

    // Null unbinds; the shown range follows the player's duration.
    void setPreviewInterface(PreviewInterface *preview);
    PreviewInterface *previewInterface() const;
    void setClip(Qorm::ClipPtr clip);
    // An invalid entry shows the whole sequence.
    void setSequence(Qorm::SequencePtr sequence, const Qorm::SequenceEntry &entry = Qorm::SequenceEntry());
    // Null detaches. The list's entries show as marks on the slider and follow its changes; its
    // selection selects the mark.
    void setLog(Logging::LogList *log);
    Logging::LogList *log() const;
    Media::TimecodePeriod shownPeriod() const;

public slots:
    // The current entry's in point to now, or a new entry there when none is current.
    void setInPoint();
    void createInPoint();
    void setOutPoint();
    void clearInPoint();
    void clearOutPoint();
    // Removes the current entry, or without a log puts the trim points back at the range's ends.
    void clearInOutPoints();
    void setTrimInPoint();
    void setTrimOutPoint();
    void clearTrimInPoint();
    void clearTrimOutPoint();
    void addMarker(const Logging::LogListEntry &entry);
    void goToNextMarker();
    void goToPreviousMarker();
    void clearMarker();

private:
    void showPeriod(const Media::TimecodePeriod &period);
    void refreshPeriod();
    Logging::LogListEntry currentEntry() const;
    Media::Timecode now() const;
    QImage playerThumbnail() const;
    void goToMarker(bool forward);
    void showEntries();
    void showEntry(int id, bool added);
    void removeEntry(int id);
    void askForThumbnail(const Logging::LogListEntry &entry);
    // Updates the marks of the entries that show that picture.
    void showFetchedThumbnail(const QString &thumbnailID);

    AbstractTimelineInterface *m_slider;
    QPointer<PreviewInterface> m_preview;
    QPointer<Logging::LogList> m_log;
    Qorm::ClipPtr m_clip;
    Qorm::SequencePtr m_sequence;
    Qorm::SequenceEntry m_entry;
    Media::TimecodePeriod m_period;
};
