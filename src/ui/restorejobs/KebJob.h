#pragma once

#include "services/keb/RestoreRecords.h"
#include "ui/restorejobs/KebJobEntry.h"
#include "util/rest/JobState.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QObject>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace Keb {

// A restore job of the archive server as the user edits it: its configuration as the server knows
// it and its entries. Edits are sent a second after the first of a burst; the server's signals
// for this job move it and its entries through their states. A job is read-only while it is
// configured, pending or in progress. Sending, starting and removing never wait: their answers
// come as signals (and the removal's through its callback). GUI thread only.
class KebJob : public QObject, public QSharedData
{
    Q_OBJECT

public:
    class KebJobPrivate;

    // Milliseconds from the first edit of a burst to the send.
    static constexpr int refreshIntervalMs = 1000;

    explicit KebJob(QObject *parent = nullptr);
    ~KebJob() override;

    int jobID() const;
    void setJobID(int id);
    // Replaces the configuration and rebuilds the entries from its items; sends nothing.
    void setJobConfig(const RestoreJob &config);
    RestoreJob jobConfig() const;

    QString name() const;
    void setName(const QString &name, bool send);
    QString restoreTargetSpace() const;
    void setRestoreTargetSpace(const QString &space, bool send);
    QString restoreTargetLocation() const;
    void setRestoreTargetLocation(const QString &location, bool send);
    QDateTime restoreAt() const;
    void setRestoreAt(const QDateTime &at, bool send);
    bool linkToSource() const;
    void setLinkToSource(bool link, bool send);
    QList<RestoreItem> items() const;
    QStringList errors() const;
    JobState state() const;

    // Whether the state lets the job be sent, started or removed.
    static bool isEditableState(JobState state);
    bool canUpdate() const;
    bool canStart() const;
    bool canRemove() const;
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    // Restore items in the configuration, not entries.
    int total() const;
    int restored() const;
    int failed() const;
    // Percent of the job's frames restored; 0 until the job is under way.
    int progress() const;

    // Rebuilds the items from the entries and sends the job; false when nothing was sent (no id,
    // or the program is closing). The answer comes as updated().
    bool update();
    // Sends the job, then starts it; false when nothing was sent (no id or no target). The
    // answer comes as started().
    bool start();
    // Asks the server to remove the job; done gets the answer.
    void remove(const std::function<void(bool removed)> &done = {});

    int size() const;
    KebJobEntryList entries() const;
    // Copies: an entry list changes under a held reference.
    KebJobEntry entryAt(int position) const;
    // An entry that is not valid (entry id -1) when the job holds none of that id.
    KebJobEntry entryByID(int entryId) const;
    int indexOfEntry(const KebJobEntry &entry) const;
    bool contains(const Qorm::ClipPtr &clip) const;

    // Position -1 or past the end appends. Each returns the new entry id.
    int insertEntry(const Qorm::ClipPtr &clip, const Media::Timecode &start, const Media::Timecode &end, int position);
    int insertEntry(const Qorm::ImagePtr &image, int position);
    int insertEntry(const Qorm::FilePtr &file, int position);
    // A copy under a new entry id.
    int insertEntry(const KebJobEntry &entry, int position);
    bool deleteEntry(const KebJobEntry &entry);
    bool moveEntry(const KebJobEntry &entry, int position);
    void setEntryName(const KebJobEntry &entry, const QString &name);
    // Clip entries only, within the clip and before the end (after the start).
    void setEntryStart(const KebJobEntry &entry, const Media::Timecode &start);
    void setEntryEnd(const KebJobEntry &entry, const Media::Timecode &end);
    void setEntryBackup(const KebJobEntry &entry, const int &backupId);
    void setEntryRestoreItemId(const KebJobEntry &entry, const QUuid &id);
    void setEntryRestoreState(const KebJobEntry &entry, const JobState &state);
    void setEntryRestoreProgress(const KebJobEntry &entry, const int &progress);

signals:
    void stateChanged(JobState newState);
    void progressChanged();
    void validChanged(bool valid);
    void entryAdded(const Keb::KebJobEntry &entry, int position);
    void entryRemoved(const Keb::KebJobEntry &entry, int position);
    void entryMoved(const Keb::KebJobEntry &entry, int old_pos, int new_pos);
    void entryChanged(const Keb::KebJobEntry &entry);
    void backupChanged(const Keb::KebJobEntry &entry);
    void restoreStateChanged(const Keb::KebJobEntry &entry);
    void nameChanged(const QString &name);
    void readOnlyChanged(bool readOnly);
    // The server's answers to update() and start().
    void updated(bool accepted);
    void started(bool accepted);

private:
    KebJobPrivate *d;
};

using KebJobPtr = QExplicitlySharedDataPointer<KebJob>;

} // namespace Keb

Q_DECLARE_METATYPE(Keb::KebJobPtr)
