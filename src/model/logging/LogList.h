#pragma once

#include "model/logging/LogListEntry.h"

#include <QObject>

namespace Logging {

// A list of log entries as the undo commands, the timeline and the main window drive it; the
// logging panel implements it. An entry argument is a local id; -1 means the current entry.
class LogList : public QObject
{
    Q_OBJECT

public:
    enum NextOption {
        // Past the last entry, or with none current, a new entry starts at the preview's time.
        NextOrCreate = 0,
        NextOnly = 1
    };
    Q_ENUM(NextOption)

    enum ThumbnailOption {
        // Setting an in point also takes the preview's picture.
        TakeThumbnail = 0,
        // The undo commands restore pictures themselves.
        KeepThumbnail = 1
    };
    Q_ENUM(ThumbnailOption)

    explicit LogList(QObject *parent);
    // A list that is the process's log list stops being it when destroyed.
    ~LogList() override;

    // The process's log list (the logging panel registers itself when it initializes), through
    // which the commands and the main window reach it without linking the panel; null when none.
    static LogList *instance();
    static void setInstance(LogList *list);

    virtual int count() const = 0;
    virtual Logging::LogListEntry at(unsigned int row) const = 0;
    // An entry whose valid() is false when there is none.
    virtual Logging::LogListEntry byID(unsigned int id) const = 0;
    virtual Logging::LogListEntryList currentEntryList() const = 0;
    // -1 unless exactly one row is selected.
    virtual int currentRow() const = 0;
    virtual void selectEntryByID(int id) = 0;
    virtual void highlightEntry(int databaseID) = 0;
    // -1 when none.
    virtual int highlightedEntry() const = 0;
    virtual void selectEntryByDbID(int databaseID) = 0;
    virtual void goToPreviousEntry() = 0;
    virtual void goToNextEntry(Logging::LogList::NextOption option) = 0;
    // Id -1 allocates a fresh local id, any other is taken; the new id, -1 when refused.
    virtual int addEntry(const Logging::LogListEntry &entry, int id) = 0;
    // The removed entry's local id, -1 when nothing was removed.
    virtual int removeEntry() = 0;
    virtual bool removeEntry(int id) = 0;
    virtual void setInPoint(const Media::Timecode &time, int id, Logging::LogList::ThumbnailOption option) = 0;
    virtual void setMarkPoint(const Media::Timecode &time, int id) = 0;
    virtual void setOutPoint(const Media::Timecode &time, int id, Logging::LogList::ThumbnailOption option) = 0;
    virtual void setName(const QString &name, int id) = 0;
    virtual void setComment(const QString &comment, int id) = 0;
    virtual void setRating(unsigned int rating, int id) = 0;
    virtual void setThumbnail(const QImage &thumbnail, int id) = 0;
    virtual void setEventName(const QString &event, int id) = 0;
    virtual void setColor(const QColor &color, int id) = 0;
    virtual void setCurrentTemplate(int templateID) = 0;
    virtual void setCustomData(const QString &field, const QVariant &value, int id) = 0;
    virtual QVariant customData(const QString &field, int id) const = 0;
    // A locked field's value is carried from the selected entry into each new one.
    virtual void lockField(const QString &field, bool locked) = 0;
    virtual bool fieldIsLocked(const QString &field) const = 0;
    virtual void editComment() = 0;
    virtual bool isVisible() const = 0;

signals:
    void entriesSelected(Logging::LogListEntryList entries);
    void entryActivated(Logging::LogListEntry entry);
    // The list was filled afresh (the stored entries of what it shows came in, or it was
    // emptied): every entry may differ from what was seen before.
    void entriesReset();
};

} // namespace Logging
