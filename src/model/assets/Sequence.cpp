/*
 * Holds the live copy of one stored sequence and the name of its lock holder. The constructor only
 * notes the id and registers the object; m_resync starts true, so the first updateItem() does the
 * load, and updateAsync() asks for another one by setting it again. generate() loads straight
 * away. load() makes its request without recordMutex() and takes it just to swap the record, and
 * the signals are emitted with that mutex released.
 */
#include "model/assets/Sequence.h"
#include "LibraryLogging.h"
#include "model/assets/AssetRegister.h"
#include "model/users/User.h"
#include "records/users/UserAndGroupData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "util/rest/JSONClientLastError.h"

namespace Qorm {

Sequence::Sequence(SequenceType type, int id)
{
    // Another type is only logged; the object is still set up and registered.
    if (type != DatabaseSequence)
        qCWarning(lcLibrary) << "Unsupported sequence type";
    m_record.setSequenceID(id);
    // The first load is started by m_resync in updateItem(), not by this flag.
    setNeedsGenerate(false);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->addSequence(this);
}

Sequence::~Sequence()
{
    disconnect(this, nullptr, nullptr, nullptr);
    if (AssetRegister *assets = AssetRegister::instance())
        assets->removeSequence(this);
}

int Sequence::db_id() const
{
    if (!m_valid.load())
        return -1;
    QMutexLocker locker(&recordMutex());
    return m_record.sequenceID();
}

SequenceData Sequence::sequenceData() const
{
    QMutexLocker locker(&recordMutex());
    return m_record;
}

void Sequence::updateAsync()
{
    m_resync.store(true);
}

void Sequence::setOwner(const QString &owner)
{
    bool readOnly = true;
    {
        QMutexLocker locker(&recordMutex());
        // A repeated owner ends here without a signal. That includes an empty first owner, which
        // equals the initial m_owner; m_readOnly is already true then.
        if (!m_valid.load() || owner == m_owner)
            return;
        m_owner = owner;
        // With "anna" logged in, owner "ben" gives true, "anna" gives false and an empty owner
        // gives true.
        m_readOnly = owner.isEmpty() || owner != User::current().userName();
        readOnly = m_readOnly;
    }
    emit readOnlyChanged(readOnly);
}

QString Sequence::owner() const
{
    QMutexLocker locker(&recordMutex());
    return m_valid.load() ? m_owner : QString();
}

bool Sequence::isReadOnly() const
{
    QMutexLocker locker(&recordMutex());
    return m_valid.load() && m_readOnly;
}

bool Sequence::load()
{
    int id = 0;
    {
        QMutexLocker locker(&recordMutex());
        id = m_record.sequenceID();
    }
    Metadata::JSONClient *client = QormAPI::client();
    const SequenceData loaded = client->getSequence(id);
    // A result without a positive id counts as a failed read.
    if (loaded.sequenceID() <= 0)
        return false;
    QMutexLocker locker(&recordMutex());
    m_record = loaded;
    return true;
}

int Sequence::generate()
{
    if (load()) {
        m_resync.store(false);
        addRevision();
    }
    setNeedsGenerate(false);
    emit valueChanged(FieldValid);
    return 2;
}

bool Sequence::isValid() const
{
    return m_valid.load();
}

void Sequence::makeInvalid()
{
    if (m_valid.exchange(false))
        emit valueChanged(FieldValid);
}

QString Sequence::debugName() const
{
    QMutexLocker locker(&recordMutex());
    return QStringLiteral("SEQUENCE %1").arg(m_record.sequenceID());
}

QString Sequence::displayName() const
{
    QMutexLocker locker(&recordMutex());
    return m_record.name();
}

bool Sequence::updateItem()
{
    // When the load fails m_resync stays set, so the next run tries again.
    if (m_resync.load() && load()) {
        m_resync.store(false);
        addRevision();
        emit valueChanged(FieldValid);
    }
    return true;
}

} // namespace Qorm
