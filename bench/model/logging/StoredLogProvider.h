#pragma once

// A log-data provider for the logging benchmarks: every entry is already stored and clean, so a
// flush tick finds nothing to send; a fetch answers the stored copy of the one entry another
// client changed. It counts the writes asked of it.

#include "model/logging/LogDataProviderInterface.h"

class StoredLogProvider : public Logging::LogDataProviderInterface
{
public:
    int calls = 0;
    Qorm::LogEntryData remote;

    Logging::LogListEntry *getEntry(Qorm::Sequence::SequenceType, int databaseID, bool) const override
    {
        if (databaseID != remote.databaseEntryID())
            return nullptr;
        auto *entry = new Logging::LogListEntry(remote);
        entry->clearDirty();
        return entry;
    }
    void setCustomColumns(const QList<CustomModelField> &) override { }
    QList<Logging::LogListEntry *> getEntries(Qorm::Sequence::SequenceType, int, const QString &) const override
    {
        return {};
    }
    bool canAddEntry(const Logging::LogListEntry &) const override { return true; }
    void addEntry(Logging::LogListEntry &) override { ++calls; }
    void updateEntry(Logging::LogListEntry &) override { ++calls; }
    bool deleteEntry(const Logging::LogListEntry &) override
    {
        ++calls;
        return true;
    }
    bool preferImmediateUpdates() const override { return false; }
};
