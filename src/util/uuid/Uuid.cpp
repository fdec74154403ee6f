#include "util/uuid/Uuid.h"

#include "util/uuid/KernelRandom.h"

#include <QCryptographicHash>

namespace {

QUuid withVersion(QUuid uuid, quint16 version)
{
    uuid.data3 = static_cast<quint16>((uuid.data3 & 0x0FFF) | (version << 12));
    uuid.data4[0] = static_cast<uchar>((uuid.data4[0] & 0x3F) | 0x80);
    return uuid;
}

} // namespace

QUuid createRandomUuid()
{
    // Sixteen bytes straight from the kernel: nothing predictable (time, process, thread)
    // goes in, and a failing source cannot leave bytes unset.
    char bytes[16];
    KernelRandom::fill(bytes, sizeof(bytes));
    return withVersion(QUuid::fromRfc4122(QByteArray::fromRawData(bytes, sizeof(bytes))), 4);
}

QUuid createNameUuid(const QUuid &nameSpace, const QByteArray &name)
{
    const QByteArray digest = QCryptographicHash::hash(nameSpace.toRfc4122() + name, QCryptographicHash::Sha1);
    return withVersion(QUuid::fromRfc4122(digest.left(16)), 5);
}

QString uuidToStrippedString(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}
