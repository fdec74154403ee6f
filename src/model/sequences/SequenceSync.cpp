#include "LibraryLogging.h"
#include "database/capture/Capture.h"
#include "database/core/DatabaseUtil.h"
#include "model/assets/AssetRegister.h"
#include "model/sequences/SequenceImpl.h"
#include "model/users/User.h"
#include "records/assets/AssetData.h"
#include "records/base/OwnerData.h"
#include "records/users/UserAndGroupData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"

#include <QReadLocker>
#include <QWriteLocker>

namespace Qorm {

bool isLastCallFailedHttpCode()
{
    const int status = QormAPI::client()->getHttpStatusCode();
    return status == 401 || status == 403 || status == 500;
}

bool entryRequiresUpdate(SequenceImpl *impl, SequenceEntry &entry, int position)
{
    Q_UNUSED(impl)
    return entry.indexInSequence() != position || entry.databaseEntryID() == -1 || entry.isDirty();
}

int updateSequenceEntry(SequenceImpl *impl, SequenceEntry &entry, int position)
{
    if (entry.indexInSequence() != position)
        qCDebug(lcLibrary) << "changing index from" << entry.indexInSequence() << position;
    int sequenceId = -1;
    {
        QMutexLocker locker(&impl->recordMutex);
        sequenceId = impl->record.sequenceID();
    }
    entry.setIndexInSequence(sequenceId, position);
    int result = 2;
    if (entry.databaseEntryID() == -1) {
        if (!entry.add())
            return 0;
        result = 1;
    }
    if (!entry.isDirty())
        return result;
    if (entry.update())
        return 1;
    return isLastCallFailedHttpCode() ? 0 : 2;
}

bool SequenceImpl::update()
{
    if (removed.load())
        return false;
    Metadata::JSONClient *client = QormAPI::client();

    if (needsResync.load()) {
        QString before;
        QString after;
        bool readOnlyBefore = false;
        bool readOnlyAfter = false;
        {
            QMutexLocker locker(&recordMutex);
            before = record.name();
            readOnlyBefore = readOnly;
        }
        bool read = false;
        {
            QWriteLocker locker(&entryLock);
            read = reloadLocked();
        }
        if (readFailureNews.exchange(false))
            emitReadFailureChanged();
        if (!read)
            return false;
        {
            QMutexLocker locker(&recordMutex);
            after = record.name();
            readOnlyAfter = readOnly;
        }
        if (after != before)
            emitNameChanged(after);
        // The owner read back may give or take the sequence from this user.
        if (readOnlyAfter != readOnlyBefore)
            emitReadOnlyChanged(readOnlyAfter);
        emitEntriesChanged();
        return true;
    }

    // The record is worked on as a copy, so that readers never see it half written; the
    // setters wait on the update mutex, so nothing is lost by putting the copy back.
    SequenceData sent;
    Sequence::LockStatus lock = Sequence::UNLOCKED;
    {
        QMutexLocker locker(&recordMutex);
        sent = record;
        lock = lockStatus;
    }
    const bool isNew = sent.sequenceID() == -1;
    if (isNew) {
        if (!client->createSequence(sent, -1))
            return false;
        sent.setEntries(QList<SequenceEntryData>());
        QMutexLocker locker(&recordMutex);
        record = sent;
    }

    bool failed = false;
    bool wrote = false;
    if (lock != Sequence::LOCKED_BY_OTHER) {
        if (sent.isDirty() || sent.assetData().isDirty()) {
            wrote = true;
            if (client->updateSequence(sent)) {
                QMutexLocker locker(&recordMutex);
                record = sent;
            } else if (isLastCallFailedHttpCode()) {
                failed = true;
            }
        }
        QWriteLocker locker(&entryLock);
        for (int i = 0; i < entries.size(); ++i) {
            int result = 0;
            changeEntryLocked(i, [&](SequenceEntry &changed) { result = updateSequenceEntry(this, changed, i); });
            if (result == 0) {
                failed = true;
                break;
            }
            if (result == 1)
                wrote = true;
        }
        if (!pendingDeletions.isEmpty()) {
            deletePendingLocked();
            wrote = true;
        }
    }

    if (failed) {
        qCWarning(lcLibrary) << "Sequence update failed - going for resync. id:" << sent.sequenceID()
                             << "Name:" << sent.name();
        needsResync.store(true);
        return false;
    }
    if (isNew)
        emitValidChanged(true);
    if (!wrote)
        return isNew;
    if (Database::Util::isValidDatabaseID(sent.sequenceID())) {
        if (AssetRegister *assets = AssetRegister::instance())
            assets->emitSequenceChanged(sent.sequenceID());
    }
    return true;
}

bool SequenceImpl::deletePendingLocked()
{
    Metadata::JSONClient *client = QormAPI::client();
    const QSet<int> pending = pendingDeletions;
    for (int databaseId : pending) {
        SequenceEntryData gone;
        gone.setDatabaseEntryID(databaseId);
        // An entry whose deletion is not confirmed stays pending, or the next reload would
        // bring it back; one the service no longer has is gone.
        if (client->deleteSequenceEntry(gone) || client->getHttpStatusCode() == 404)
            pendingDeletions.remove(databaseId);
    }
    return pendingDeletions.isEmpty();
}

bool SequenceImpl::reloadLocked()
{
    Metadata::JSONClient *client = QormAPI::client();
    int id = -1;
    {
        QMutexLocker locker(&recordMutex);
        id = record.sequenceID();
    }
    // What the user is told of the last try; announced when it changed.
    const auto told = [this](const QString &failure) {
        bool changed = false;
        {
            QMutexLocker locker(&recordMutex);
            changed = readFailure != failure;
            readFailure = failure;
        }
        // Told once the entry lock is let go: a receiver may read the entries.
        if (changed)
            readFailureNews.store(true);
    };
    SequenceData loaded = client->getSequence(id);
    if (!Database::Util::isValidDatabaseID(loaded.sequenceID())) {
        // Keeping the stored id: a record without one would be created anew by the next
        // update. The reload is tried again then.
        if (QormAPI::lastRequestFailed())
            told(QormAPI::lastFailureText());
        qCWarning(lcLibrary) << "SequenceImpl: reload failed, keeping the sequence. id:" << id;
        return false;
    }
    const QList<SequenceEntryData> records = loaded.entries();
    loaded.setEntries(QList<SequenceEntryData>());

    entries.clear();
    for (const SequenceEntryData &stored : records) {
        if (pendingDeletions.contains(stored.databaseEntryID()))
            continue;
        SequenceEntry entry(stored);
        entry.setID(getNewEntryID());
        qCDebug(lcLibrary) << "syncSequenceFromDatabase entry:" << entry.name() << entry.sequenceID();
        entries.append(entry);
    }
    for (const SequenceEntry &entry : qAsConst(entries))
        connectClip(entry.clip());

    const QString ownerName = client->getSequenceOwner(id).name();
    // An owner not read is no word that nobody holds the sequence: taken as unlocked, another
    // user's sequence would be written to. The lock stays as it was, and the sequence is read
    // again with the next update.
    const bool ownerRead = !QormAPI::lastRequestFailed();
    const QString failure = ownerRead ? QString() : QormAPI::lastFailureText();
    {
        QMutexLocker locker(&recordMutex);
        record = loaded;
        if (ownerRead)
            setOwnerLocked(ownerName);
    }
    told(failure);
    needsResync.store(!ownerRead);
    return true;
}

void SequenceImpl::ownEntriesLocked()
{
    // QList tells the count only through a relaxed load; the list is its QListData (the union
    // in qlist.h), whose shared data begins with the count.
    static_assert(sizeof(QList<SequenceEntry>) == sizeof(QListData), "a list is one QListData");
    if (reinterpret_cast<const QListData &>(entries).d->ref.atomic.loadAcquire() == 1)
        return;
    QList<SequenceEntry> own = entries;
    own.detach();
    entries.swap(own);
}

void SequenceImpl::setOwnerLocked(const QString &name)
{
    owner = name;
    const bool mine = !name.isEmpty() && name == User::current().userName();
    lockStatus = name.isEmpty() ? Sequence::UNLOCKED : (mine ? Sequence::LOCKED_BY_ME : Sequence::LOCKED_BY_OTHER);
    readOnly = !mine;
}

void SequenceImpl::onMetaDataChanged(Qorm::Field field)
{
    Clip *sender = qobject_cast<Clip *>(QObject::sender());
    if (!sender)
        return;
    const ClipPtr clip(sender);
    switch (field) {
    case FieldStatus: {
        qCDebug(lcLibrary) << "SequenceImpl: status changed:" << clip->clipName();
        QList<int> ids;
        {
            QReadLocker locker(&entryLock);
            for (const SequenceEntry &entry : qAsConst(entries)) {
                if (entry.clip() == clip)
                    ids << entry.id();
            }
        }
        for (int id : qAsConst(ids)) {
            qCDebug(lcLibrary) << "entry changed:" << id;
            emit sequence->entryChanged(SequenceEntry(id));
        }
        break;
    }
    case FieldValid:
        emitValidChanged(sequence->isValid());
        break;
    case FieldTimecodeEnd: {
        if (type != Sequence::SEQUENCE_DATABASE && type != Sequence::SEQUENCE_CAPTURE)
            break;
        const Media::Timecode end = clip->timecodeEnd();
        QWriteLocker locker(&entryLock);
        const auto follows = [&](const SequenceEntry &entry) {
            const bool openEnd = entry.SequenceEntryData::end().totalFrames() == 0;
            return entry.clip() == clip && (type == Sequence::SEQUENCE_CAPTURE || openEnd);
        };
        for (int i = 0; i < entries.size(); ++i) {
            if (follows(entries.at(i)))
                changeEntryLocked(i, [&](SequenceEntry &changed) { changed.setEnd(end, Database::Deferred); });
        }
        break;
    }
    default:
        break;
    }
}

// ---- operations of the sequence ----

bool Sequence::updateItem()
{
    if (!m_impl)
        return false;
    if (m_impl->type != SEQUENCE_DATABASE || m_impl->removed.load())
        return true;
    QMutexLocker locker(&m_impl->updateMutex);
    const QString before = name();
    const bool reload = m_impl->needsResync.load();
    if (m_impl->update()) {
        addRevision();
        // A reload announces its own name change.
        const QString after = name();
        if (!reload && after != before)
            emit nameChanged(after);
    }
    return true;
}

int Sequence::generate()
{
    setNeedsGenerate(false);
    if (m_impl && m_impl->type == SEQUENCE_DATABASE && !m_impl->removed.load()) {
        QMutexLocker locker(&m_impl->updateMutex);
        if (m_impl->update())
            addRevision();
    }
    return 2;
}

void Sequence::refresh(bool)
{
    if (!m_impl || m_impl->removed.load())
        return;
    if (m_impl->type == SEQUENCE_CAPTURE && Database::Util::isValidDatabaseID(m_impl->logID)) {
        {
            QWriteLocker locker(&m_impl->entryLock);
            m_impl->entries.clear();
        }
        appendCaptureClips(m_impl->logID);
    } else if (m_impl->type == SEQUENCE_DATABASE && Database::Util::isValidDatabaseID(db_id())) {
        m_impl->needsResync.store(true);
    }
}

void Sequence::updateAsync()
{
    if (m_impl)
        m_impl->needsResync.store(true);
}

bool Sequence::removeFromDatabase()
{
    if (!m_impl || m_impl->removed.load() || m_impl->type != SEQUENCE_DATABASE)
        return false;
    SequenceData record;
    {
        QMutexLocker update(&m_impl->updateMutex);
        {
            QMutexLocker locker(&m_impl->recordMutex);
            record = m_impl->record;
        }
        if (!QormAPI::client()->deleteSequence(record)) {
            qCWarning(lcLibrary) << "Sequence::removeFromDatabase: failed to remove sequence from database";
            return false;
        }
        // The implementation stays until the sequence goes, since other threads may be using
        // it; from now on the sequence behaves as invalid.
        m_impl->removed.store(true);
    }
    emit validChanged(false);
    return true;
}

} // namespace Qorm
