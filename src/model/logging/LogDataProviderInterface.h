#pragma once

#include "media/core/FrameRate.h"
#include "model/customui/CustomUI.h"
#include "model/logging/LogListEntry.h"
#include "model/sequences/Sequence.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Logging {

// Where the log-entry model loads, creates, changes and deletes its entries. A provider that
// answers later hands its results over through the signals; one that answers every request
// before returning never emits them.
class LogDataProviderInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void entryAdded(Logging::LogListEntry *entry);
    void entryFetched(Logging::LogListEntry *entry);
    void entryEdited(Logging::LogListEntry *entry);
    void entryDeleted(int databaseID);

public slots:
    // The frame rate of the shown sequence, before loading and before each flush.
    virtual void init(const Media::FrameRate &frameRate);
    virtual void setCustomColumns(const QList<CustomModelField> &columns) = 0;
    // New entries, owned by the caller: for a stored sequence (type 2) the id is its database
    // id, for the others a capture id.
    virtual QList<Logging::LogListEntry *> getEntries(
        Qorm::Sequence::SequenceType type, int id, const QString &project) const = 0;
    // After getEntries, on the same thread: true when the entries could not be read, so that the
    // list given is none of what the service holds (it is empty then). The failure's words are
    // lastFailureText(), and lastFailureWasRefusal() tells whether the service answered. The
    // default: every read answers.
    virtual bool lastReadFailed() const;
    // A new entry owned by the caller, or null.
    virtual Logging::LogListEntry *getEntry(Qorm::Sequence::SequenceType type, int databaseID, bool custom) const;
    virtual bool canAddEntry(const Logging::LogListEntry &entry) const = 0;
    // A record that was stored takes its database id; an update that went through clears the
    // record's marks. What failed stays as it was, for the next try.
    virtual void addEntry(Logging::LogListEntry &entry) = 0;
    virtual void updateEntry(Logging::LogListEntry &entry) = 0;
    // True when every record is gone from the service, also when it was gone before. A record
    // without a database id is named by its UUID.
    virtual bool deleteEntry(const Logging::LogListEntry &entry) = 0;
    // Before creating again records whose create may have reached the service (its answer was
    // lost): the records the service holds under their UUIDs take their database ids, and their
    // fields that hold the stored values are no longer pending. False when the service could
    // not be asked. The default finds none.
    virtual bool findStored(Logging::LogListEntry &entry);
    // After a call that failed: true when the service answered and refused that request, so
    // other requests may still go through; false when it could not be reached.
    virtual bool lastFailureWasRefusal() const;
    // After a read that failed: true when the service answered it with something other than
    // what was asked (a sign-in page, an error object), neither refusing nor out of reach.
    virtual bool lastFailureWasOtherAnswer() const;
    // After a call that failed: the network's or the service's word on it, for people.
    virtual QString lastFailureText() const;
    // True asks the model to send each change at once instead of collecting them.
    virtual bool preferImmediateUpdates() const = 0;
    // True when the calls wait on a server: the model then sends its changes from a worker
    // thread (init, canAddEntry, addEntry, updateEntry, deleteEntry and lastFailureWasRefusal are
    // called there, one call at a time) and the provider must allow that. False (the default):
    // everything on the caller's thread, as the calls return at once.
    virtual bool waitsOnService() const;
};

// The values a new entry's record starts with.
class LogDefaultValueProviderInterface
{
public:
    virtual ~LogDefaultValueProviderInterface() = default;
    // A null variant when the field has no default for that capture.
    virtual QVariant defaultValue(const QString &field, int captureID) = 0;
};

} // namespace Logging
