#pragma once

#include <QHostAddress>
#include <QVariant>

// What every credentials record of a media space shares: how secrets and addresses are written
// and read.
namespace Qorm::Credentials {

// The text that stands for a secret in logs and displays.
inline QString secretMask()
{
    return QStringLiteral("******");
}

// The mask when the flags ask for masking (also for an empty secret), else the secret itself
// (empty as null).
QVariant secretToJSON(const QString &secret, int flags, const QString &mask = secretMask());

// Whether a text read for a secret is a mask that a display wrote: not empty and made only of
// "*". Such a text means "unchanged", so an editor that round-trips masked JSON keeps the secret.
bool isMaskedSecret(const QString &text);
// The secret as read from a JSON value, or the one held when the value is a mask.
QString secretFromJSON(const QVariant &value, const QString &held);

// The address as text; null for a null address.
QVariant hostToJSON(const QHostAddress &address);
// Null when the text is no address.
QHostAddress hostFromJSON(const QVariant &value);

} // namespace Qorm::Credentials
