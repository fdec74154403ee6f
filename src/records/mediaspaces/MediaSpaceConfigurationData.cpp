/*
 * Writes and reads the form template of a media space kind as JSON, passing the field descriptors
 * through as a list and accepting a lone descriptor in place of the list.
 */
#include "MediaSpaceConfigurationData.h"

namespace Qorm {

QVariantList recordListFromJSON(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.type() == QVariant::List || value.type() == QVariant::StringList)
        return value.toList();
    // Wrapping is needed for a map, since QVariant::toList() would give an empty list for it and
    // lose the record.
    return {value};
}

QVariant MediaSpaceConfigurationData::toJSON() const
{
    QVariantList descriptors;
    for (const Property &property : properties)
        descriptors << property.toJSON(0);

    QVariantMap map;
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("user_creatable"), userCreatable);
    map.insert(QStringLiteral("mount_type"), stringFromType(type));
    map.insert(QStringLiteral("vendor"), vendor != VendorNone ? QVariant(stringFromVendor(vendor)) : QVariant());
    map.insert(QStringLiteral("type_vendor_id"), generateTypeAndVendorKey(type, vendor));
    map.insert(QStringLiteral("properties"), descriptors);
    return map;
}

bool MediaSpaceConfigurationData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    name = map.value(QStringLiteral("name")).toString();
    userCreatable = map.value(QStringLiteral("user_creatable")).toBool();
    type = typeFromString(map.value(QStringLiteral("mount_type")).toString());
    // Reset first, so that a reused object does not keep its old vendor when the text is missing
    // or null.
    vendor = VendorNone;
    const QString vendorText = map.value(QStringLiteral("vendor")).toString();
    if (!vendorText.isEmpty())
        vendor = vendorFromString(vendorText);

    properties.clear();
    for (const QVariant &element : recordListFromJSON(map.value(QStringLiteral("properties")))) {
        Property property;
        // Elements that Property refuses are skipped, so the list may end up shorter than the
        // input.
        if (property.fromJSON(element))
            properties << property;
    }
    return true;
}

} // namespace Qorm
