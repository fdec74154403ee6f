#include "services/admin/NotificationData.h"

#include "services/admin/RecordValues.h"

namespace Admin {

namespace {

const QString uuidKey = QStringLiteral("uuid");
const QString titleKey = QStringLiteral("title");
const QString descriptionKey = QStringLiteral("description");
const QString presentationKey = QStringLiteral("presentation");
const QString imageKey = QStringLiteral("image");
const QString expiresKey = QStringLiteral("expires");

} // namespace

QVariant NotificationData::toJSON() const
{
    QVariantMap map;
    map.insert(uuidKey, Values::uuidOrNull(identity));
    map.insert(titleKey, Values::textOrNull(title));
    map.insert(descriptionKey, Values::textOrNull(description));
    map.insert(presentationKey, Values::textOrNull(presentation));
    map.insert(imageKey, Values::textOrNull(image));
    map.insert(expiresKey, Values::timeOrNull(expiry));
    return map;
}

bool NotificationData::fromJSON(const QVariant &value)
{
    if (!Values::isObject(value))
        return false;
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return false;
    *this = NotificationData();
    const auto text = [&map](const QString &key, QString &field) {
        if (map.contains(key))
            field = map.value(key).toString();
    };
    if (map.contains(uuidKey))
        identity = Values::uuidFromText(map.value(uuidKey).toString());
    text(titleKey, title);
    text(descriptionKey, description);
    text(presentationKey, presentation);
    text(imageKey, image);
    if (map.contains(expiresKey))
        expiry = Values::timeFromText(map.value(expiresKey).toString());
    return true;
}

bool NotificationData::operator==(const NotificationData &other) const
{
    return identity == other.identity && title == other.title && description == other.description
        && presentation == other.presentation && image == other.image && expiry == other.expiry;
}

} // namespace Admin
