#pragma once

#include "media/core/Timecode.h"
#include "media/core/TimecodePeriod.h"

#include <QColor>
#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

// The timeline as its controllers see it: one period of timecode with a cursor, trim handles,
// log entries, sequence entries and online sections. A position the user picks is only
// announced (currentChanged); the player's position comes back through setCurrentTimecode.
class AbstractTimelineInterface : public QGraphicsObject
{
    Q_OBJECT
public:
    // A sequence entry: its id and (the media it may use, the part it uses).
    using SequenceEntry = QPair<int, QPair<Media::TimecodePeriod, Media::TimecodePeriod>>;
    // A log entry's or a sequence entry's mark shows its picture this wide, of the picture's own
    // shape.
    static constexpr int LogEntryPictureWidth = 32;

    explicit AbstractTimelineInterface(QGraphicsItem *parent = nullptr);
    ~AbstractTimelineInterface() override;

public slots:
    virtual double zoomScale() const = 0;
    virtual void setZoomScale(double scale) = 0;
    virtual bool isGrowingEnabled() const = 0;
    virtual void setGrowingEnabled(bool enabled) = 0;
    virtual void setCurrentTimecode(const Media::Timecode &tc) = 0;
    virtual void setStartAndEnd(const Media::TimecodePeriod &period) = 0;
    virtual void addLogEntry(int id, const Media::Timecode &in, const Media::Timecode &out, const QImage &thumbnail,
        const QString &text, const QColor &colour)
        = 0;
    virtual void removeLogEntry(int id) = 0;
    virtual void updateLogEntry(int id, const Media::Timecode &in, const Media::Timecode &out, const QImage &thumbnail,
        const QString &text, const QColor &colour)
        = 0;
    virtual void updateLogEntry(int id, const QString &text, const QColor &colour) = 0;
    // Only the picture (one that has come later); the mark's selection stays as it is.
    virtual void setLogEntryThumbnail(int id, const QImage &thumbnail) = 0;
    virtual void allowLogMarkers(bool allow) = 0;
    virtual bool showLogMarkers() const = 0;
    virtual void setShowLogMarkers(bool show) = 0;
    virtual void removeAllLogEntries() = 0;
    virtual void selectLog(int id) = 0;
    virtual int selectedLog() = 0;
    virtual void setTrimIn(const Media::Timecode &tc) = 0;
    virtual Media::Timecode trimIn() const = 0;
    virtual void setTrimOut(const Media::Timecode &tc) = 0;
    virtual Media::Timecode trimOut() const = 0;
    virtual void setTrimInAndOut(const Media::Timecode &in, const Media::Timecode &out) = 0;
    virtual void setShowTrimMarkers(bool show) = 0;
    virtual void setShowOnlineMarkers(bool show) = 0;
    virtual void setBreakpoints(const QList<SequenceEntry> &entries, const QList<QImage> &thumbnails, bool updateOnly)
        = 0;
    // Only the picture of a sequence entry's break mark (one that has come later).
    virtual void setSequenceEntryThumbnail(int id, const QImage &thumbnail) = 0;
    virtual void selectSequenceEntries(const QList<int> &ids) = 0;
    virtual QList<int> selectedSequenceEntries() const = 0;
    virtual void setOnlineSections(
        const QList<Media::TimecodePeriod> &online, const QList<Media::TimecodePeriod> &archived)
        = 0;
    virtual void setReadOnly(bool readOnly) = 0;

signals:
    // The player has reached the new in point of a moved log entry.
    void inChanged(const Media::Timecode &tc, int mark_id);
    void outChanged(const Media::Timecode &tc, int mark_id);
    void trimInChanged(const Media::Timecode &tc);
    // Frames to add to a sequence entry's in point and to take off its out point, since the
    // last emission.
    void breakChanged(int deltaHead, int deltaTail, int id, bool showFrame);
    void trimOutChanged(const Media::Timecode &tc);
    // A log entry (its id) or the ruler (-1) was pressed.
    void logSelected(int log_id);
    void markerChanged(const Media::Timecode &tc, int mark_id);
    void markerCommentChanged(const QString &comment, int mark_id);
    void markerColorChanged(const QColor &colour, int mark_id);
    void markerDeleted(int mark_id);
    void markerSelected(int mark_id);
    // The user picked a position; the player is expected to go there and report it back.
    void currentChanged(const Media::Timecode &tc);
    void userInteractionInProgress(bool inProgress);
};
