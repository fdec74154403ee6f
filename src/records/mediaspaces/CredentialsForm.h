#pragma once

#include "records/base/Property.h"
#include "records/mediaspaces/MediaSpaceConfigurationData.h"
#include "util/core/SecretKeys.h"

#include <QHostAddress>
#include <QVariant>

// What every credentials record of a media space shares: how secrets and addresses are written
// and read.
namespace Qorm::Credentials {

// The mask when the flags ask for masking (also for an empty secret), else the secret itself
// (empty as null).
QVariant secretToJSON(const QString &secret, int flags, const QString &mask = Util::secretMask());

// Whether a text read for a secret is a mask that a display wrote: not empty and made only of
// "*". Such a text means "unchanged", so an editor that round-trips masked JSON keeps the secret.
bool isMaskedSecret(const QString &text);
// The secret as read from a JSON value, or the one held when the value is a mask.
QString secretFromJSON(const QVariant &value, const QString &held);

// The address as text; null for a null address.
QVariant hostToJSON(const QHostAddress &address);
// Null when the text is no address.
QHostAddress hostFromJSON(const QVariant &value);

// The form of one space type as every kind starts it: named with the type's user text.
MediaSpaceConfigurationData configuration(MediaSpaceType type, MediaSpaceVendor vendor = VendorNone);

// One editable field of a credentials form; a text field with a null default unless told.
Property field(const QString &label, const QString &key, const QString &description = QString(),
    QVariant::Type type = QVariant::String, const QVariant &defaultValue = QVariant());
// The same, entered masked.
Property secretField(const QString &label, const QString &key, const QString &description = QString());

} // namespace Qorm::Credentials
