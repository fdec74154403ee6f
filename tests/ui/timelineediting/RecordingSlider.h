/*
 * Stands in for the timeline's slider in tests: most calls become one line of text in a list, and
 * the values worth checking are stored in public fields that a test reads or presets directly. A
 * setter that does both fills the field first and then adds its line. Some setters leave no line,
 * among them those for thumbnails, the selections and log mark visibility, so an empty list says
 * nothing about them. No method here emits a signal; a test plays a user's drag by emitting the
 * interface's signal on the slider itself.
 */
#pragma once

#include "ui/timeline/AbstractTimelineInterface.h"

#include <QPainter>
#include <QStringList>

// A slider that notes the calls the controller makes and keeps only what the controller reads
// back: the trim points, whether log marks show, the selected sequence entries and the breaks.
class RecordingSlider : public AbstractTimelineInterface
{
    Q_OBJECT
public:
    // Nothing is drawn and the area is empty, so the slider can be used without a scene or view.
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { }

    double zoomScale() const override { return zoom; }
    void setZoomScale(double scale) override
    {
        zoom = scale;
        note(QStringLiteral("setZoomScale %1").arg(scale));
    }
    bool isGrowingEnabled() const override { return false; }
    void setGrowingEnabled(bool) override { }
    void setCurrentTimecode(const Media::Timecode &tc) override { note("setCurrentTimecode " + text(tc)); }
    void setStartAndEnd(const Media::TimecodePeriod &period) override
    {
        shown = period;
        note("setStartAndEnd " + text(period.start()) + " " + text(period.end()));
    }
    void addLogEntry(int id, const Media::Timecode &in, const Media::Timecode &out, const QImage &, const QString &,
        const QColor &) override
    {
        // An id added twice is held twice, while removal drops every copy of it.
        marks << id;
        note(QStringLiteral("addLogEntry %1 ").arg(id) + text(in) + " " + text(out));
    }
    void removeLogEntry(int id) override
    {
        marks.removeAll(id);
        note(QStringLiteral("removeLogEntry %1").arg(id));
    }
    // Both forms of this call write the same line and leave the list of marks alone, so the log
    // can't tell which form was used.
    void updateLogEntry(int id, const Media::Timecode &, const Media::Timecode &, const QImage &, const QString &,
        const QColor &) override
    {
        note(QStringLiteral("updateLogEntry %1").arg(id));
    }
    void updateLogEntry(int id, const QString &, const QColor &) override
    {
        note(QStringLiteral("updateLogEntry %1").arg(id));
    }
    void setLogEntryThumbnail(int, const QImage &) override { }
    // The flag is written as a digit, so a refusal reads "allowLogMarkers 0".
    void allowLogMarkers(bool allow) override { note(QStringLiteral("allowLogMarkers %1").arg(allow)); }
    bool showLogMarkers() const override { return logMarks; }
    void setShowLogMarkers(bool show) override { logMarks = show; }
    void removeAllLogEntries() override
    {
        marks.clear();
        note(QStringLiteral("removeAllLogEntries"));
    }
    void selectLog(int id) override { selected = id; }
    int selectedLog() override { return selected; }
    void setTrimIn(const Media::Timecode &tc) override
    {
        in = tc;
        note("setTrimIn " + text(tc));
    }
    Media::Timecode trimIn() const override { return in; }
    void setTrimOut(const Media::Timecode &tc) override
    {
        out = tc;
        note("setTrimOut " + text(tc));
    }
    Media::Timecode trimOut() const override { return out; }
    // One line covers both points, so a test can tell this from two single calls. Clearing both
    // gives "setTrimInAndOut null null".
    void setTrimInAndOut(const Media::Timecode &i, const Media::Timecode &o) override
    {
        in = i;
        out = o;
        note("setTrimInAndOut " + text(i) + " " + text(o));
    }
    void setShowTrimMarkers(bool show) override { note(QStringLiteral("setShowTrimMarkers %1").arg(show)); }
    void setShowOnlineMarkers(bool show) override { note(QStringLiteral("setShowOnlineMarkers %1").arg(show)); }
    // The entries replace the stored ones even when updateOnly is set, and the log line holds just
    // their number: two entries with updateOnly false give "setBreakpoints 2 0".
    void setBreakpoints(const QList<SequenceEntry> &entries, const QList<QImage> &, bool updateOnly) override
    {
        breaks = entries;
        note(QStringLiteral("setBreakpoints %1 %2").arg(entries.size()).arg(updateOnly));
    }
    void setSequenceEntryThumbnail(int, const QImage &) override { }
    // Counts every call, even one with the same ids, so a selection delivered twice shows up as 2.
    void selectSequenceEntries(const QList<int> &ids) override
    {
        selection = ids;
        ++selections;
    }
    QList<int> selectedSequenceEntries() const override { return selection; }
    void setOnlineSections(const QList<Media::TimecodePeriod> &on, const QList<Media::TimecodePeriod> &archive) override
    {
        online = on;
        archived = archive;
        note(QStringLiteral("setOnlineSections %1 %2").arg(on.size()).arg(archive.size()));
    }
    void setReadOnly(bool readOnly) override
    {
        locked = readOnly;
        note(QStringLiteral("setReadOnly %1").arg(readOnly));
    }

    void note(const QString &call) { calls << call; }
    // A null timecode gets a word of its own, which lets tests match cleared points by text.
    static QString text(const Media::Timecode &tc)
    {
        return tc.isNull() ? QStringLiteral("null") : tc.toString(Media::Timecode::FormatColon);
    }

    QStringList calls;
    Media::TimecodePeriod shown;
    Media::Timecode in;
    Media::Timecode out;
    QList<int> marks;
    QList<int> selection;
    int selections = 0;
    // Stays -1 until a log entry is selected.
    int selected = -1;
    bool logMarks = true;
    bool locked = false;
    double zoom = 1.0;
    QList<SequenceEntry> breaks;
    QList<Media::TimecodePeriod> online;
    QList<Media::TimecodePeriod> archived;
};
