#include "util/http/HMAC.h"

#include <QCryptographicHash>

namespace HMAC {

namespace {

QByteArray hmac(QCryptographicHash::Algorithm algorithm, QByteArray key, const QByteArray &message)
{
    const int blockSize = 64;
    if (key.size() > blockSize)
        key = QCryptographicHash::hash(key, algorithm);
    key.append(QByteArray(blockSize - key.size(), '\0'));

    QByteArray innerPad(blockSize, '\0');
    QByteArray outerPad(blockSize, '\0');
    for (int i = 0; i < blockSize; ++i) {
        innerPad[i] = char(key.at(i) ^ 0x36);
        outerPad[i] = char(key.at(i) ^ 0x5c);
    }
    QCryptographicHash inner(algorithm);
    inner.addData(innerPad);
    inner.addData(message);
    QCryptographicHash outer(algorithm);
    outer.addData(outerPad);
    outer.addData(inner.result());
    return outer.result();
}

} // namespace

QByteArray sha1(const QByteArray &key, const QByteArray &message)
{
    return hmac(QCryptographicHash::Sha1, key, message);
}

QByteArray sha256(const QByteArray &message, const QByteArray &key)
{
    return hmac(QCryptographicHash::Sha256, key, message);
}

} // namespace HMAC
