/*
 * Both functions pass their arguments to Qt's one-shot HMAC, which takes the message first, so
 * sha1 swaps its own.
 */
#include "util/http/HMAC.h"

#include <QMessageAuthenticationCode>

namespace HMAC {

QByteArray sha1(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1);
}

QByteArray sha256(const QByteArray &message, const QByteArray &key)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

} // namespace HMAC
