/*
 * Turns the secrets and host addresses of credentials records into JSON and back, and builds the
 * forms and fields in which they are entered; a mask of asterisks written by secretToJSON is
 * recognised by secretFromJSON, which then keeps the secret held.
 */
#include "CredentialsForm.h"

#include "records/base/SystemData.h"

namespace Qorm::Credentials {

QVariant secretToJSON(const QString &secret, int flags, const QString &mask)
{
    if (flags & SystemData::MaskPasswords)
        return mask;
    return SystemData::toStringOrNull(secret);
}

bool isMaskedSecret(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        if (character != QLatin1Char('*'))
            return false;
    }
    return true;
}

QString secretFromJSON(const QVariant &value, const QString &held)
{
    // A missing or null value reads as empty text, which is no mask, so it clears the secret:
    // "****" keeps the one held, "" does not.
    const QString text = value.toString();
    return isMaskedSecret(text) ? held : text;
}

QVariant hostToJSON(const QHostAddress &address)
{
    return address.isNull() ? QVariant() : QVariant(address.toString());
}

QHostAddress hostFromJSON(const QVariant &value)
{
    return QHostAddress(value.toString());
}

MediaSpaceConfigurationData configuration(MediaSpaceType type, MediaSpaceVendor vendor)
{
    // userCreatable stays true and the property list empty; the caller adds its fields.
    MediaSpaceConfigurationData result;
    result.name = uiStringFromType(type);
    result.type = type;
    result.vendor = vendor;
    return result;
}

Property field(const QString &label, const QString &key, const QString &description, QVariant::Type type,
    const QVariant &defaultValue)
{
    Property property(label, key, type, defaultValue, QVariant());
    if (!description.isEmpty())
        property.setDescription(description);
    return property;
}

Property secretField(const QString &label, const QString &key, const QString &description)
{
    Property property = field(label, key, description);
    property.setPassword(true);
    return property;
}

} // namespace Qorm::Credentials
