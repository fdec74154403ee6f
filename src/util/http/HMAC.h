#pragma once

#include <QByteArray>

// HMAC (RFC 2104) with a block size of 64 bytes; both return the raw digest.
namespace HMAC {

// 20 bytes. Key first, then the message.
QByteArray sha1(const QByteArray &key, const QByteArray &message);
// 32 bytes. Message first, then the key: the reverse of sha1.
QByteArray sha256(const QByteArray &message, const QByteArray &key);

} // namespace HMAC
