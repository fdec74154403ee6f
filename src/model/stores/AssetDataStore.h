#pragma once

#include "database/core/Field.h"
#include "records/searchresults/SearchResults.h"
#include "util/core/GrowingPause.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

class AssetEntry;
class AsetDataStoreEntryUpdateThreadManager;

// The base of the browser stores. Owns its entries: the current ones are the rows the item
// models show (row i is position i), the pending ones wait for their asset to become valid. Every
// change of the current list is announced by signals that mirror a Qt item model's begin/end
// calls. Lives and is used in one thread (the GUI thread).
class AssetDataStore : public QObject
{
    Q_OBJECT

public:
    // Starts the entry update thread and waits for its worker, so the first entries are watched
    // too; then starts reading the search service's "exclude-virtual-subclips" setting in the
    // background (excludeSubclipsRead when it has answered or failed).
    explicit AssetDataStore(QObject *parent = nullptr);
    ~AssetDataStore() override;

    virtual void init() = 0;
    virtual void refresh();
    virtual bool filterOnExtension() const;
    // False until the setting has come.
    virtual bool excludeSubclips() const;
    bool hasReadExcludeSubclips() const;
    virtual bool supportsPaging() const;
    virtual void setMaxPageSize(int size);
    virtual int maxPageSize() const;
    virtual int pages() const;
    virtual bool setCurrentPage(int page);
    virtual int currentPage() const;
    virtual void setSorting(Search::SortDescription sort);
    virtual QUuid mediaSpaceUUID() const;
    // Shows a pending entry; concrete stores act before or instead and call this to show it.
    virtual void entryBecameValid(AssetEntry *entry);
    // Called after an entry was appended to the current list, before endInsert().
    virtual void entryBecameDisplayed(AssetEntry *entry);

    // Takes ownership; an entry equal to one already held is deleted at once.
    void addEntry(AssetEntry *entry);
    void removeEntry(AssetEntry *entry);
    void remove(int row);
    void entryBecameInvalid(AssetEntry *entry);
    void clearAllEntries();
    // A refresh: mark all, add what is found now (which clears the marks), remove what is marked.
    void invalidateAllEntries();
    void removeInvalidEntries();

    int count() const;
    // The entries waiting for their assets to be read: results the list does not show yet, whose
    // reads are under way.
    virtual int waitingCount() const;
    // The entries whose clip records could not be read (the load failed), and why the last of them
    // failed: not waiting, and read again after a growing pause (the first pause, each round that
    // fails again doubling it up to the longest) until they come. Tests shorten the pauses.
    int unreadCount() const;
    QString unreadReason() const;
    static constexpr int firstRereadPause = 2000;
    static constexpr int longestRereadPause = 60000;
    void setRereadPauses(int firstMs, int longestMs);
    // The pause before the next reread (milliseconds); 0 when none waits.
    int rereadPause() const;
    AssetEntry *entry(int row);
    QList<AssetEntry *> entries();
    QList<int> indicesOf(AssetEntry *entry) const;
    // Whether the entry is one of the store's (pending or shown): a result fetched for it in
    // the background is taken only then.
    bool holds(const AssetEntry *entry) const;
    // Tells the entry's rows changed.
    void announceChanged(AssetEntry *entry);

signals:
    void beginInsert(int row);
    void endInsert();
    void beginRemove(int row);
    void endRemove();
    void dataChanged(int row);
    void entryRemoved(AssetEntry *entry);
    void entryAdded(AssetEntry *entry);
    void beginClear();
    void endClear();
    void pageChanged(int page);
    // waitingCount() or unreadCount() changed.
    void waitingChanged();
    // The setting came and changed excludeSubclips().
    void excludeSubclipsChanged(bool exclude);
    // The setting's read has ended, with or without an answer.
    void excludeSubclipsRead();

public slots:
    void onEntryChanged(AssetEntry *entry, Qorm::Field field);

protected:
    // The row an entry takes when it is shown (valid when added, or once its asset becomes
    // valid): the end of the current list, unless the store keeps an order of its own, which it
    // then gives here for the current entries as they stand.
    virtual int displayRow(const AssetEntry *entry) const;
    // For concrete stores and tests: the store's entry update thread.
    AsetDataStoreEntryUpdateThreadManager *updateThread() const { return m_updateThread; }
    // Tells the results notifier how many entries the store holds (stores that are no search).
    void notifyCount();

    QList<AssetEntry *> pendingEntries;
    QList<AssetEntry *> currentEntries;

private:
    // What operator== compares of an entry: its live assets (by address) and its ids.
    struct Key
    {
        const void *sequence = nullptr;
        const void *image = nullptr;
        const void *file = nullptr;
        const void *clip = nullptr;
        int logEntryID = -1;
        int markerID = -1;
        int projectID = -1;

        bool operator==(const Key &other) const;
    };
    friend uint qHash(const Key &key, uint seed);
    // How often an entry stands in each list, and its key as last taken.
    struct Held
    {
        Key key;
        int pending = 0;
        int current = 0;
    };

    static Key keyOf(const AssetEntry *entry);
    // A pending entry whose clip's load failed: counted as unread, and the pause started once no
    // clip is being read. True when it was not counted so yet.
    bool takeUnread(AssetEntry *entry);
    // The pause starts, or the waits end, once no clip is being read.
    void rereadRoundChanged();
    void rereadUnread();
    // Shows the entry at its display row.
    void appendCurrent(AssetEntry *entry);
    void readExcludeSubclips();
    // Keep m_held, m_byKey and the row index in step with the two lists.
    void took(AssetEntry *entry, bool pending);
    void dropped(AssetEntry *entry, bool pending);
    void forgetAll();
    // The key again, should its fields have changed since the entry came.
    void rekey(AssetEntry *entry);
    // The first held entry, pending before current, that equals the entry and is not it.
    AssetEntry *heldEqual(const AssetEntry *entry) const;
    // The first row of a current entry, -1 when it is none.
    int firstRow(AssetEntry *entry) const;
    void rowInserted(int row);
    void rowRemoved(int row);

    QHash<AssetEntry *, Held> m_held;
    QMultiHash<Key, AssetEntry *> m_byKey;
    // Rows of the current entries, stored as row + m_rowBase and right for the rows before
    // m_validRows: appends and changes at the front keep them, others cut them back, and the
    // rows behind are indexed again when next asked for.
    mutable QHash<AssetEntry *, int> m_rowOf;
    mutable int m_validRows = 0;
    int m_rowBase = 0;

    // Pending entries whose clip could not be read, and the number of the other pending entries
    // with a clip (read, or read again, now).
    QSet<AssetEntry *> m_unread;
    int m_clipsLoading = 0;
    QString m_unreadReason;
    Util::GrowingPause m_reread {firstRereadPause, longestRereadPause};

    bool m_excludeSubclips = false;
    bool m_excludeSubclipsRead = false;
    AsetDataStoreEntryUpdateThreadManager *m_updateThread = nullptr;
};
