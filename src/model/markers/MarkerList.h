#pragma once

#include "MarkerListEntry.h"

#include <QObject>

namespace Markers {

// The list of markers that the markers panel implements and through which the commands, the
// timeline and the main window drive it. Ids are local ids of marker-list entries.
class MarkerList : public QObject
{
    Q_OBJECT

public:
    explicit MarkerList(QObject *parent = nullptr);
    // A list that is the process's marker list stops being it when destroyed.
    ~MarkerList() override;

    // The process's marker list (the markers panel registers itself when it is created), through
    // which the commands reach it without linking the panel; null when none.
    static MarkerList *instance();
    static void setInstance(MarkerList *list);

    // Adds a marker; the id of the added marker or -1.
    virtual int addEntry(const Markers::MarkerListEntry &entry, int id) = 0;
    // Removes the current marker; its id, or -1 when nothing was removed.
    virtual int removeEntry() = 0;
    // Removes the marker with that id; true when it was removed.
    virtual bool removeEntry(int id) = 0;
    virtual Markers::MarkerListEntryList currentEntryList() const = 0;
    virtual void selectEntryByID(int id) = 0;
    virtual void selectEntryByDbID(int dbID) = 0;
    virtual void goToPreviousEntry() = 0;
    virtual void goToNextEntry() = 0;
    virtual int count() const = 0;
    // The entry of that row.
    virtual Markers::MarkerListEntry at(unsigned int row) const = 0;
    // The entry with that local id; an empty entry (id -1) when there is none.
    virtual Markers::MarkerListEntry byID(unsigned int id) const = 0;
    virtual void setTimecode(const Media::Timecode &time, int id) = 0;
    virtual void setComments(const QString &comment, int id) = 0;
    virtual void setColor(const QColor &color, int id) = 0;
    virtual void setCurrentTemplate(int templateId) = 0;
    virtual void editComment() = 0;
    virtual bool isVisible() const = 0;

signals:
    void markerActivated(Markers::MarkerListEntry entry);
    void markersSelected(Markers::MarkerListEntryList entries);
};

} // namespace Markers
