/*
 * Converts a key-value entry to and from Consul's JSON form, where the value is base64 around JSON
 * text. toJSON leaves out what is unset, and fromJSON starts from a cleared record, so a missing
 * key and an unset field mean the same in both directions.
 */
#include "services/consul/KeyData.h"

#include "services/consul/Fields.h"
#include "util/json/JSON.h"
#include "util/uuid/Uuid.h"

#include <QVariantMap>

namespace Consul {

namespace {
const QString kKey = QStringLiteral("Key");
const QString kValue = QStringLiteral("Value");
const QString kSession = QStringLiteral("Session");
} // namespace

KeyData::~KeyData() = default;

void KeyData::clear()
{
    m_key.clear();
    m_value = QVariant();
    m_session = QUuid();
}

bool KeyData::isValid() const
{
    // The key alone decides; an entry without a value or session is still valid.
    return !m_key.isEmpty();
}

QVariant KeyData::toJSON() const
{
    QVariantMap map;
    Fields::writeIfSet(map, kKey, m_key);
    if (!m_session.isNull())
        map.insert(kSession, uuidToStrippedString(m_session));
    // The number 5 becomes the JSON text "5" and then "NQ=="; fromJSON takes the same two steps
    // backwards.
    if (!m_value.isNull())
        map.insert(kValue, QString::fromLatin1(JSON::VariantToJSON(m_value).toBase64()));
    return map;
}

bool KeyData::fromJSON(const QVariant &json)
{
    // Without this, a record used before would keep its old session when the new entry has none.
    clear();
    const QVariantMap map = json.toMap();
    Fields::read(map, kKey, m_key);
    if (map.contains(kSession))
        m_session = QUuid(map.value(kSession).toString());
    if (map.contains(kValue)) {
        // An empty or null value decodes to nothing and leaves the value unset.
        const QByteArray text = QByteArray::fromBase64(map.value(kValue).toString().toUtf8());
        if (!text.isEmpty())
            m_value = JSON::JSONToVariant(text);
    }
    return true;
}

} // namespace Consul
