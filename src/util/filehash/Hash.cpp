#include "util/filehash/Hash.h"

#include "LibraryLogging.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace Qorm {

namespace {

constexpr int digestTextLength = 32;
constexpr int v0BlockSize = 2048;
constexpr qint64 wholeFileBlockSize = 65536;

// Whatever is left from the current position, which a small device is hashed whole by.
bool hashRest(QCryptographicHash &hash, QIODevice *device)
{
    return readAndHashWithChecks(hash, device, int(qMax<qint64>(0, device->size() - device->pos())));
}

QByteArray hexResult(const QCryptographicHash &hash)
{
    return hash.result().toHex();
}

} // namespace

Hash::Hash(Version version, const QByteArray &digest)
    : m_version(version)
    , m_digest(digest)
{
}

bool Hash::operator==(const Hash &other) const
{
    return m_version == other.m_version && m_digest == other.m_digest;
}

bool Hash::operator<(const Hash &other) const
{
    if (m_version != other.m_version)
        return m_version < other.m_version;
    return qstrcmp(m_digest, other.m_digest) < 0;
}

QByteArray Hash::toVersionedString() const
{
    switch (int(m_version)) {
    case 0:
        return QByteArray();
    case V0:
        return m_digest;
    case V1:
        return isValid() ? QByteArray("1:") + m_digest : QByteArray();
    case V2:
        return isValid() ? QByteArray("2:") + m_digest : QByteArray();
    default:
        qFatal("invalid hash version in Qorm::Hash::toVersionedString: %d", int(m_version));
    }
    return QByteArray();
}

Hash Hash::fromVersionedString(const QByteArray &text)
{
    if (!text.contains(':') && text.size() == digestTextLength)
        return Hash(V0, text);
    const QList<QByteArray> parts = text.split(':');
    if (parts.size() != 2) {
        qCWarning(lcLibrary) << "Qorm::Hash::fromVersionedString: invalid string:" << text;
        return Hash();
    }
    // Text that is no number reads as 0, as the stored forms always did.
    const int number = parts.at(0).toInt();
    if (number < 0 || number > 2) {
        qCWarning(lcLibrary) << "Qorm::Hash::fromVersionedString: unknown version:" << text;
        return Hash();
    }
    const QByteArray &digest = parts.at(1);
    if (digest.size() != digestTextLength) {
        qCWarning(lcLibrary) << "Qorm::Hash::fromVersionedString: hash was:" << digest.size() << "long.  Expected"
                             << digestTextLength << ":" << text;
        return Hash();
    }
    static const Version versions[] = {V0, V1, V2};
    return Hash(versions[number], digest);
}

Hash Hash::digest(QIODevice *device, Version version)
{
    const bool openedHere = !device->isOpen();
    if (openedHere) {
        if (!device->open(QIODevice::ReadOnly)) {
            qCWarning(lcLibrary) << "digest: failed to open file for read";
            return Hash();
        }
    } else {
        device->seek(0);
    }

    QByteArray text;
    switch (version) {
    case V2:
        text = digestV2(device);
        break;
    case V1:
        text = digestV1(device);
        break;
    case V0:
        text = digestV0(device);
        break;
    default:
        qCWarning(lcLibrary) << "digest: unsupported hash version:" << int(version);
        break;
    }
    // A device the caller opened stays open, whatever happened.
    if (openedHere)
        device->close();
    return text.isEmpty() ? Hash() : Hash(version, text);
}

Hash Hash::digest(const QString &path, Version version)
{
    if (!QFileInfo::exists(path)) {
        qCWarning(lcLibrary) << "digest: file does not exist:" << path;
        return Hash();
    }
    QFile file(path);
    return digest(&file, version);
}

Hash Hash::digest(const QByteArray &bytes, Version version)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return digest(&buffer, version);
}

QByteArray Hash::digestWholeFile(QIODevice *device)
{
    if (!device->isOpen()) {
        qCWarning(lcLibrary) << "digestWholeFile: i/o error - device was not open";
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 size = device->size();
    QByteArray block(int(wholeFileBlockSize), Qt::Uninitialized);
    qint64 total = device->pos();
    while (total < size) {
        const qint64 read = device->read(block.data(), qMin(wholeFileBlockSize, size - total));
        if (read <= 0) {
            qCWarning(lcLibrary) << "digestWholeFile: i/o error";
            return QByteArray();
        }
        hash.addData(block.constData(), int(read));
        total += read;
    }
    return hash.result();
}

QByteArray Hash::digestWholeFile(const QString &path)
{
    QFile file(path);
    // Unbuffered: the blocks go straight from the kernel into the digest.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        qCWarning(lcLibrary) << "digestWholeFile: failed to open" << path;
        return QByteArray();
    }
    return digestWholeFile(&file);
}

QByteArray digestV0(QIODevice *device)
{
    if (!device->isOpen()) {
        qCWarning(lcLibrary) << "digestV0: i/o error - device was not open";
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 size = device->size();
    if (size <= 2 * v0BlockSize) {
        if (!hashRest(hash, device))
            return QByteArray();
        return hexResult(hash);
    }
    if (!readAndHashWithChecks(hash, device, v0BlockSize))
        return QByteArray();
    if (!device->seek(size - v0BlockSize)) {
        qCWarning(lcLibrary) << "digestV0:failed to seek to near end of file";
        return QByteArray();
    }
    if (!readAndHashWithChecks(hash, device, v0BlockSize))
        return QByteArray();
    return hexResult(hash);
}

QByteArray digestV1Style(QIODevice *device, int unit)
{
    if (!device->isOpen()) {
        qCWarning(lcLibrary) << "digest: i/o error - device was not open";
        return QByteArray();
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    const qint64 size = device->size();
    if (size <= 24 * qint64(unit)) {
        if (!hashRest(hash, device))
            return QByteArray();
        return hexResult(hash);
    }
    if (!readAndHashWithChecks(hash, device, 4 * unit))
        return QByteArray();
    if (!device->seek((size - 4 * qint64(unit)) / 2)) {
        qCWarning(lcLibrary) << "digest:failed to seek to middle block";
        return QByteArray();
    }
    if (!readAndHashWithChecks(hash, device, 4 * unit))
        return QByteArray();
    if (!device->seek(size - 8 * qint64(unit))) {
        qCWarning(lcLibrary) << "digest:failed to seek to near end of file";
        return QByteArray();
    }
    if (!readAndHashWithChecks(hash, device, 8 * unit))
        return QByteArray();
    hash.addData(QByteArray::number(size));
    return hexResult(hash);
}

QByteArray digestV1(QIODevice *device)
{
    return digestV1Style(device, 1024);
}

QByteArray digestV2(QIODevice *device)
{
    return digestV1Style(device, 4096);
}

bool readAndHashWithChecks(QCryptographicHash &hash, QIODevice *device, int count)
{
    const qint64 position = device->pos();
    const QByteArray bytes = device->read(count);
    if (bytes.size() == count) {
        hash.addData(bytes);
        return true;
    }
    qCWarning(lcLibrary) << "digest: i/o error - failed to read requested bytes";
    qCWarning(lcLibrary) << "    pos:" << position;
    qCWarning(lcLibrary) << "  bytes:" << count;
    qCWarning(lcLibrary) << "   size:" << device->size();
    qCWarning(lcLibrary) << "   read:" << bytes.size();
    qCWarning(lcLibrary) << "  error:" << device->errorString();
    return false;
}

QDebug operator<<(QDebug debug, const Hash &hash)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << "Hash" << (hash.isValid() ? hash.toVersionedString() : QByteArray("invalid"));
    return debug;
}

} // namespace Qorm
