#pragma once

#include "records/base/Property.h"
#include "records/mediaspaces/MediaSpaceType.h"

namespace Qorm {

// The template of one kind of media space: what the form that creates such a space shows and
// asks for. The credentials kinds build these; the admin service sends them as JSON.
class MediaSpaceConfigurationData
{
public:
    MediaSpaceConfigurationData() = default;

    bool isValid() const { return !name.isEmpty() && type != SpaceTypeUnknown; }

    // "vendor" is always written (null for none); "type_vendor_id" is written, never read.
    QVariant toJSON() const;
    // Never fails. A missing or null "properties" gives no descriptors; a single map one.
    bool fromJSON(const QVariant &value);

    QString name;
    MediaSpaceType type = SpaceTypeUnknown;
    MediaSpaceVendor vendor = VendorNone;
    bool userCreatable = true;
    QList<Property> properties;
};

// Reads a list of records that a peer may also send as a single object: a list gives one
// entry per element, a single value one entry, a missing or null value none.
QVariantList recordListFromJSON(const QVariant &value);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::MediaSpaceConfigurationData)
