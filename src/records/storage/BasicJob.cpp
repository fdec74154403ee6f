/*
 * Turns a job into a JSON map and back, with the state carried as text through the JobState
 * conversions and the ID as a UUID string.
 */
#include "records/storage/BasicJob.h"

#include "util/uuid/Uuid.h"

namespace Qorm {

namespace {

const QString stateKey = QStringLiteral("state");
const QString errorKey = QStringLiteral("error");
const QString idKey = QStringLiteral("id");

} // namespace

BasicJob::BasicJob(const QUuid &id, JobState state, const QString &error)
    : m_state(state)
    , m_error(error)
    , m_id(id)
{
}

BasicJob::~BasicJob() = default;

void BasicJob::clear()
{
    m_id = QUuid();
    m_error.clear();
    m_state = JobStateInvalid;
}

QVariant BasicJob::toJSON() const
{
    QVariantMap map;
    map.insert(stateKey, jobStateToString(m_state));
    map.insert(errorKey, m_error);
    map.insert(idKey, uuidToStrippedString(m_id));
    return map;
}

bool BasicJob::fromJSON(const QVariant &value)
{
    clear();
    const QVariantMap map = value.toMap();
    m_state = jobStateFromString(map.value(stateKey).toString());
    // An absent error or ID keeps the empty text or null ID that clear() left, so nothing of an
    // earlier job survives in a reused object.
    if (map.contains(errorKey))
        m_error = map.value(errorKey).toString();
    if (map.contains(idKey))
        m_id = QUuid(map.value(idKey).toString());
    return true;
}

} // namespace Qorm
