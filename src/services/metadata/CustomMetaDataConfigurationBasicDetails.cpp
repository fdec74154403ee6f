#include "services/metadata/CustomMetaDataConfigurationBasicDetails.h"
#include "services/metadata/RecordRequests.h"
#include "util/json/JSON.h"

#include <QVariant>

namespace Metadata {

QList<CustomMetaDataConfigurationBasicDetails> basicDetailsFromReply(
    const QByteArray &reply, Util::JSONClientLastError &scope)
{
    const QVariant value = JSON::JSONToVariant(reply);
    if (!Requests::listReply(reply, value, scope, "custom metadata configurations"))
        return {};
    QList<CustomMetaDataConfigurationBasicDetails> list;
    for (const QVariant &element : value.toList()) {
        const QVariantMap map = element.toMap();
        CustomMetaDataConfigurationBasicDetails details;
        details.id = map.value(QStringLiteral("configuration_id")).toInt();
        details.name = map.value(QStringLiteral("name")).toString();
        details.isDefault = map.value(QStringLiteral("is_default")).toBool();
        details.isEnabled = map.value(QStringLiteral("is_enabled")).toBool();
        details.isPublic = map.value(QStringLiteral("is_public")).toBool();
        list.append(details);
    }
    return list;
}

} // namespace Metadata
