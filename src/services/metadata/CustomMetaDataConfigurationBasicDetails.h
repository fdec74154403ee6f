#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Util {
class JSONClientLastError;
}

namespace Metadata {

// One custom-metadata template as the template lists name it, without its fields: enough
// for a form to list the user's templates and to see whether the list changed.
struct CustomMetaDataConfigurationBasicDetails
{
    int id = -1;
    QString name;
    bool isDefault = false;
    bool isEnabled = true;
    bool isPublic = true;

    bool operator==(const CustomMetaDataConfigurationBasicDetails &other) const
    {
        return id == other.id && name == other.name && isDefault == other.isDefault && isEnabled == other.isEnabled
            && isPublic == other.isPublic;
    }
    bool operator!=(const CustomMetaDataConfigurationBasicDetails &other) const { return !(*this == other); }
};

// A JSON list of templates ("configuration_id", "name", "is_default", "is_enabled",
// "is_public"), one entry per element; a missing key, or an element that is no object, gives
// 0, empty or false for that field. A reply that is no list gives none and is a failed read.
QList<CustomMetaDataConfigurationBasicDetails> basicDetailsFromReply(
    const QByteArray &reply, Util::JSONClientLastError &scope);

} // namespace Metadata
