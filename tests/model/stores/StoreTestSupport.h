#pragma once
// Live clips that the tests make valid and invalid, and a store that records what it announces.

#include "model/assets/Clip.h"
#include "model/entries/AssetEntry.h"
#include "model/stores/AssetDataStore.h"
#include "model/stores/AssetDataStoreEntryUpdateThread.h"

#include <QMutex>
#include <QStringList>

#include <atomic>

namespace StoreTest {

// A clip made from its record whose validity the test sets; the update thread reads it.
class TestClip : public Qorm::Clip
{
public:
    TestClip(int clipId, bool valid)
        : Qorm::Clip(record(clipId), false)
        , m_valid(valid)
    {
    }

    bool isValid() const override { return m_valid.load(); }
    QString loadFailure() const override
    {
        QMutexLocker locker(&m_mutex);
        return m_valid.load() ? QString() : m_failure;
    }
    // As a load or a removal on the server does: the validity changes, then field 46.
    void setValid(bool valid)
    {
        m_valid.store(valid);
        emitValueChanged(Qorm::FieldValid);
    }
    // As a load the service did not answer (empty: a load asked for again, under way).
    void setFailure(const QString &reason, bool announce = true)
    {
        {
            QMutexLocker locker(&m_mutex);
            m_failure = reason;
        }
        if (announce)
            emitValueChanged(Qorm::FieldValid);
    }

private:
    static Qorm::ClipData record(int clipId)
    {
        Qorm::ClipData data;
        data.setClipID(clipId);
        data.metaData().setClipName(QStringLiteral("clip %1").arg(clipId));
        return data;
    }

    std::atomic<bool> m_valid;
    mutable QMutex m_mutex;
    QString m_failure;
};

inline QExplicitlySharedDataPointer<TestClip> makeClip(int clipId, bool valid)
{
    return QExplicitlySharedDataPointer<TestClip>(new TestClip(clipId, valid));
}

// Records the signals of the base, and entryBecameDisplayed, in the order they come.
class RecordingStore : public AssetDataStore
{
    Q_OBJECT

public:
    explicit RecordingStore(QObject *parent = nullptr)
        : AssetDataStore(parent)
    {
        connect(this, &AssetDataStore::beginInsert, this,
            [this](int row) { log(QStringLiteral("beginInsert %1").arg(row)); });
        connect(this, &AssetDataStore::endInsert, this, [this] { log(QStringLiteral("endInsert")); });
        connect(this, &AssetDataStore::beginRemove, this,
            [this](int row) { log(QStringLiteral("beginRemove %1").arg(row)); });
        connect(this, &AssetDataStore::endRemove, this, [this] { log(QStringLiteral("endRemove")); });
        connect(this, &AssetDataStore::dataChanged, this,
            [this](int row) { log(QStringLiteral("dataChanged %1").arg(row)); });
        connect(this, &AssetDataStore::entryAdded, this, [this](AssetEntry *) { log(QStringLiteral("entryAdded")); });
        connect(this, &AssetDataStore::entryRemoved, this, [this](AssetEntry *entry) {
            // The entry is still whole while the signal runs.
            log(QStringLiteral("entryRemoved %1").arg(entry->clip ? entry->clip->clipID() : -1));
        });
        connect(this, &AssetDataStore::beginClear, this, [this] { log(QStringLiteral("beginClear")); });
        connect(this, &AssetDataStore::endClear, this, [this] { log(QStringLiteral("endClear")); });
    }

    void init() override { }
    void entryBecameDisplayed(AssetEntry *) override { log(QStringLiteral("displayed")); }

    QStringList events;
    QList<AssetEntry *> pending() const { return pendingEntries; }
    AsetDataStoreEntryUpdateThreadManager *thread() const { return updateThread(); }

private:
    void log(const QString &event) { events.append(event); }
};

} // namespace StoreTest
