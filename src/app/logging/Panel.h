#pragma once

#include "interchange/assetio/ImportOptions.h"
#include "model/logging/LogList.h"
#include "model/logging/LoggingModel.h"
#include "model/logging/LoggingSortModel.h"
#include "model/sequences/Sequence.h"
#include "records/logentries/Marker.h"
#include "ui/textzoom/TextZoom.h"

#include <QList>
#include <QMap>
#include <QVariant>

#include <functional>

class ModalCalls;
class PreviewInterface;
class QHeaderView;
class QWidget;

namespace Logging {

class LogDataProviderInterface;
class LogDefaultValueProviderInterface;
class LoggingModelItemDelegate;

// The table in which the user sees and edits the log entries of the shown sequence (or of
// several ganged sequences). It is the process's log list: the undo commands, the timeline and
// the main window read and change entries through the LogList operations, every change goes
// to the log-entry model, and only the Delete key and the navigation that creates an entry
// push commands themselves. Questions to the user (the confirmation of time changes, the
// context menu) go through the modal calls the panel holds. GUI thread only.
class Panel : public LogList, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    using FilterValue = Logging::FilterValue;

    // Records the host widget the panel is built on, creates the panel and makes it the
    // process's log list. Called once, before the first instance().
    static void initialize(QWidget *host);
    // Null before initialize().
    static Panel *instance();

    Panel(QObject *parent, QWidget *host);
    ~Panel() override;

    void setLogDataProviderInterface(std::shared_ptr<Logging::LogDataProviderInterface> provider);
    // What the table has not stored on the metadata service yet, and why.
    Logging::LoggingModel::Unsent unsent() const;
    // Sends what is unsent now rather than at the next tick.
    void sendUnsent();
    // Keeps the table's latest changes in the journal and counts them in unsent() now, not at
    // the next turn of the event loop: for a close that has just changed an entry.
    void keepChangesNow();
    // The user closes with entries unsent, told that they are kept: the close waits no longer
    // for the service's answers (the next start finds what they stored).
    void leaveUnsent();
    void setLogDefaultValueInterface(Logging::LogDefaultValueProviderInterface *provider);
    void showColumn(Logging::Column column, bool show);
    // Applies the header state read at construction.
    void restore();
    Qorm::SequencePtr sequence() const;

    // LogList.
    int count() const override;
    Logging::LogListEntry at(unsigned int row) const override;
    Logging::LogListEntry byID(unsigned int id) const override;
    Logging::LogListEntryList currentEntryList() const override;
    int currentRow() const override;
    void selectEntryByID(int id) override;
    void highlightEntry(int databaseID) override;
    int highlightedEntry() const override;
    void selectEntryByDbID(int databaseID) override;
    void goToPreviousEntry() override;
    void goToNextEntry(Logging::LogList::NextOption option) override;
    int addEntry(const Logging::LogListEntry &entry, int id) override;
    int removeEntry() override;
    bool removeEntry(int id) override;
    void setInPoint(const Media::Timecode &time, int id, Logging::LogList::ThumbnailOption option) override;
    void setMarkPoint(const Media::Timecode &time, int id) override;
    void setOutPoint(const Media::Timecode &time, int id, Logging::LogList::ThumbnailOption option) override;
    void setName(const QString &name, int id) override;
    void setComment(const QString &comment, int id) override;
    void setRating(unsigned int rating, int id) override;
    void setThumbnail(const QImage &thumbnail, int id) override;
    void setEventName(const QString &event, int id) override;
    void setColor(const QColor &color, int id) override;
    void setCurrentTemplate(int templateID) override;
    void setCustomData(const QString &field, const QVariant &value, int id) override;
    QVariant customData(const QString &field, int id) const override;
    void lockField(const QString &field, bool locked) override;
    bool fieldIsLocked(const QString &field) const override;
    void editComment() override;
    bool isVisible() const override;

    // Invalid unless exactly one row is selected.
    virtual Logging::LogListEntry currentEntry() const;
    // In table order.
    virtual void selectPreviousEntry();
    virtual void selectNextEntry();
    // Opens the editor of that column in the single selected row.
    virtual void edit(Logging::Column column);
    bool increaseFontSize() override;
    bool decreaseFontSize() override;

    // Asks, when "logging/confirm-in-out-change" is on, whether an in, mark or out point may
    // change; false when the panel takes no edits. While a command runs it never asks: whoever
    // pushes a time command asks once before the push.
    bool confirmTimeChange() const;
    // The calls that ask the user; null: real windows. Not owned.
    void setModalCalls(ModalCalls *calls);

    // Configuration.
    // Takes the delegate over; it asks the panel's question before time changes.
    void setItemDelegate(Logging::LoggingModelItemDelegate *delegate);
    void setHorizontalHeader(QHeaderView *header);
    void setSectionWidth(Logging::Column column, int width);
    void setSectionTitle(Logging::Column column, const QString &title);
    void moveColumn(Logging::Column from, Logging::Column to);
    void setFilter(const QMap<Logging::Column, QVariant> &filter);
    void setSelectiveFilter(const QMap<Logging::Column, Logging::Panel::FilterValue> &filter);
    // Local ids of the entries that pass the plain filter, in model order.
    QList<int> find(const QMap<Logging::Column, QVariant> &filter) const;
    void refresh();
    void setReadOnly(bool readOnly);
    // False: the entries' own order (their sort keys) instead of column sorting.
    void setSortingEnabled(bool enabled);
    void setDragReorder(bool dragReorder);
    void setAllowOrdering(bool allow);
    void setLoggingEntryTimeout(int milliseconds);
    void setShortcutsEnabled(bool enabled);

    // Adds the records to the shown sequence as undoable commands, one undo step for the lot,
    // after fitting them to it; the added rows end up selected. Nothing while read-only or when
    // no single sequence is shown. While the sequence's stored entries are still being read the
    // import waits for them, as they decide what is there already; done runs once it has ended
    // (at once when it did not wait), also when it imported nothing.
    void importLogEntries(QList<Qorm::LogEntryData> entries, AssetIO::ImportOptions options,
        std::function<void()> done = std::function<void()>());
    // The markers become log entries at their times, in their colours (the default marker colour
    // when they have none) with their comments.
    void importMarkers(QList<Qorm::OldCaptureMarker> markers, AssetIO::ImportOptions options,
        std::function<void()> done = std::function<void()>());

    class PanelPrivate;
    // The private half, for the code that shares it and for tests.
    PanelPrivate *impl() const { return d; }

signals:
    void entryAdded(Logging::LogListEntry *entry);
    void aboutToReset();
    void loadItem();
    // What unsent() says changed.
    void unsentChanged();

public slots:
    void setSequence(Qorm::SequencePtr sequence);
    void setSequences(QList<Qorm::SequencePtr> sequences);
    void setInterface(PreviewInterface *preview);

private:
    PanelPrivate *d;
};

} // namespace Logging
