#pragma once

#include "model/logging/LogDataProviderInterface.h"

#include <QMutex>

namespace Logging {

// Carries every log-entry request to the metadata service, on the calling thread: each call
// blocks until the service answers or times out, so the signals are never emitted, and the
// model makes its sending calls from a worker (waitsOnService). A record whose create failed
// keeps no database id, a failed read gives an empty list or null and lastReadFailed() says it
// failed. The sending calls and the list reads make one attempt per request: the model tries
// again with a growing pause, and says meanwhile why they wait.
class QormLogDataProvider : public LogDataProviderInterface
{
    Q_OBJECT

public:
    QormLogDataProvider();

    QList<CustomModelField> customColumns() const { return m_customColumns; }
    Media::FrameRate frameRate() const;

public slots:
    // Opens the calling thread's database connections the entries' custom values need, then
    // keeps the rate.
    void init(const Media::FrameRate &frameRate) override;
    void setCustomColumns(const QList<CustomModelField> &columns) override;
    // A stored sequence's markers, or a capture's log entries, each with a fresh local id and
    // no dirty marks.
    QList<Logging::LogListEntry *> getEntries(
        Qorm::Sequence::SequenceType type, int id, const QString &project) const override;
    bool lastReadFailed() const override;
    Logging::LogListEntry *getEntry(Qorm::Sequence::SequenceType type, int databaseID, bool custom) const override;
    bool canAddEntry(const Logging::LogListEntry &entry) const override;
    // Creates the records that have no database id yet, in record order, until one fails;
    // each keeps what it sent, with its new id and its picture's name.
    void addEntry(Logging::LogListEntry &entry) override;
    // Reads each record without a database id by its UUID (a 404: not there).
    bool findStored(Logging::LogListEntry &entry) override;
    // Sends each record's marked fields.
    void updateEntry(Logging::LogListEntry &entry) override;
    // A record the service no longer has (404) counts as deleted.
    bool deleteEntry(const Logging::LogListEntry &entry) override;
    // The service answered the last failed request with a status below 500.
    bool lastFailureWasRefusal() const override;
    bool lastFailureWasOtherAnswer() const override;
    QString lastFailureText() const override;
    bool preferImmediateUpdates() const override;
    bool waitsOnService() const override;

private:
    QList<CustomModelField> m_customColumns;
    // Written by init on the model's worker, read by frameRate() on the GUI thread.
    mutable QMutex m_mutex;
    Media::FrameRate m_frameRate;
};

} // namespace Logging
