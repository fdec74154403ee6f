#pragma once

// A log-data provider that stores in memory, for the logging model's tests. The next calls fail
// as `script` says (a service that cannot be reached, or one that refuses the request), and the
// next `readFailures` reads of a capture's entries fail as a service out of reach does; every
// call is noted ("add 7", "update 100", "delete 100", "get 100", "entries 7") and read with
// takeCalls() or callsMade(). The model may call it from its worker while the test runs on:
// what both threads touch is held under a lock.

#include "model/logging/LogDataProviderInterface.h"
#include "model/logging/LogListEntry.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QStringList>

#include <atomic>

class MemoryLogProvider : public Logging::LogDataProviderInterface
{
public:
    enum class Failure { Unreachable, Refused };

    QList<Failure> script;
    // The service's copy, by database id.
    QMap<int, Qorm::LogEntryData> stored;
    int nextID = 100;
    bool immediate = false;
    bool canAdd = true;
    int inits = 0;
    // Sent from the model's worker (as a provider that waits on a server is), each create and
    // update first taking one permit of the gate when one is given: a flush stays out until the
    // test lets it go on. The test reads the fields once the flush is back.
    bool onWorker = false;
    QSemaphore *gate = nullptr;
    // The same for each read of a capture's entries: a load stays out.
    QSemaphore *loadGate = nullptr;
    // The calls that came to a gate: a job held there is inside a call of the provider.
    mutable std::atomic<int> atGate {0};
    int readFailures = 0;
    QList<CustomModelField> columns;

    // A stored record on capture 7 (or the given one), as another client would have made it.
    int store(const QString &name, const Media::Timecode &in, const Media::Timecode &out, int captureID = 7)
    {
        QMutexLocker lock(&m_lock);
        Qorm::LogEntryData record(QImage(), name, in, out, QStringLiteral("stored"), 3);
        record.setCaptureID(captureID);
        record.setDatabaseEntryID(nextID++);
        record.clearDirty();
        stored.insert(record.databaseEntryID(), record);
        return record.databaseEntryID();
    }

    void init(const Media::FrameRate &) override { ++inits; }
    void setCustomColumns(const QList<CustomModelField> &given) override { columns = given; }

    QList<Logging::LogListEntry *> getEntries(Qorm::Sequence::SequenceType, int id, const QString &) const override
    {
        if (loadGate) {
            ++atGate;
            loadGate->acquire();
        }
        QMutexLocker lock(&m_lock);
        note(QStringLiteral("entries %1").arg(id));
        m_readFailed = readFailures > 0;
        if (m_readFailed) {
            --const_cast<MemoryLogProvider *>(this)->readFailures;
            return {};
        }
        QList<Logging::LogListEntry *> entries;
        for (const Qorm::LogEntryData &record : stored) {
            if (record.captureID() == id)
                entries << fresh(record);
        }
        return entries;
    }

    Logging::LogListEntry *getEntry(Qorm::Sequence::SequenceType, int databaseID, bool) const override
    {
        QMutexLocker lock(&m_lock);
        note(QStringLiteral("get %1").arg(databaseID));
        return stored.contains(databaseID) ? fresh(stored.value(databaseID)) : nullptr;
    }

    bool canAddEntry(const Logging::LogListEntry &) const override { return canAdd; }

    void addEntry(Logging::LogListEntry &entry) override
    {
        for (int captureID : entry.captureIDs()) {
            if (entry.databaseID(captureID) != -1)
                continue;
            pass();
            QMutexLocker lock(&m_lock);
            note(QStringLiteral("add %1").arg(captureID));
            if (fail())
                return;
            Qorm::LogEntryData &record = entry.data(captureID);
            record.setDatabaseEntryID(nextID++);
            record.clearDirty();
            stored.insert(record.databaseEntryID(), record);
        }
    }

    void updateEntry(Logging::LogListEntry &entry) override
    {
        for (int captureID : entry.captureIDs()) {
            Qorm::LogEntryData &record = entry.data(captureID);
            pass();
            QMutexLocker lock(&m_lock);
            note(QStringLiteral("update %1").arg(record.databaseEntryID()));
            if (fail())
                return;
            record.clearDirty();
            stored.insert(record.databaseEntryID(), record);
        }
    }

    bool deleteEntry(const Logging::LogListEntry &entry) override
    {
        for (int captureID : entry.captureIDs()) {
            const int databaseID = entry.databaseID(captureID);
            QMutexLocker lock(&m_lock);
            note(QStringLiteral("delete %1").arg(databaseID));
            if (fail())
                return false;
            // One that is gone already counts as deleted, as a 404 does.
            stored.remove(databaseID);
        }
        return true;
    }

    bool lastReadFailed() const override
    {
        QMutexLocker lock(&m_lock);
        return m_readFailed;
    }
    bool lastFailureWasRefusal() const override
    {
        QMutexLocker lock(&m_lock);
        return m_lastFailure == Failure::Refused;
    }
    bool preferImmediateUpdates() const override { return immediate; }
    bool waitsOnService() const override { return onWorker; }

    QStringList takeCalls()
    {
        QMutexLocker lock(&m_lock);
        const QStringList taken = m_calls;
        m_calls.clear();
        return taken;
    }
    QStringList callsMade() const
    {
        QMutexLocker lock(&m_lock);
        return m_calls;
    }

private:
    static Logging::LogListEntry *fresh(const Qorm::LogEntryData &record)
    {
        auto *entry = new Logging::LogListEntry(record);
        entry->clearDirty();
        return entry;
    }

    void pass()
    {
        if (gate) {
            ++atGate;
            gate->acquire();
        }
    }

    // With the lock held.
    void note(const QString &call) const { m_calls << call; }
    bool fail()
    {
        if (script.isEmpty())
            return false;
        m_lastFailure = script.takeFirst();
        return true;
    }

    mutable QMutex m_lock;
    // Written by the const readers too.
    mutable QStringList m_calls;
    Failure m_lastFailure = Failure::Unreachable;
    mutable bool m_readFailed = false;
};
