#pragma once

#include <QByteArray>
#include <QString>

class QCryptographicHash;
class QDebug;
class QIODevice;

namespace Qorm {

// The identity of a media file: an MD5 digest over a few sampled blocks (or the whole file when
// it is small), so that the same file is recognised on a mounted space, a card or a local disk
// without reading it whole. The version names the sampling rule; hashes made by different rules
// never compare equal. The versioned text form is what file records and the file tables store.
class Hash
{
public:
    // Bits, so that callers can hold a set of accepted versions.
    enum Version : int { V0 = 1, V1 = 2, V2 = 4 };

    // The invalid hash.
    Hash() = default;
    // The digest is the 32-character lower-case hex text, taken unchanged.
    Hash(Version version, const QByteArray &digest);

    bool isValid() const { return m_version != 0 && !m_digest.isEmpty(); }
    Version version() const { return m_version; }
    QByteArray digest() const { return m_digest; }

    bool operator==(const Hash &other) const;
    bool operator!=(const Hash &other) const { return !(*this == other); }
    // By version, then by digest text.
    bool operator<(const Hash &other) const;

    // V0: the digest alone; V1 and V2: "1:" or "2:" before it; invalid: empty.
    QByteArray toVersionedString() const;
    // The invalid hash, with a warning, for text that is no versioned hash.
    static Hash fromVersionedString(const QByteArray &text);

    // An open device is hashed from its start and stays open; a closed one is opened read-only
    // and closed again. Failures give the invalid hash.
    static Hash digest(QIODevice *device, Version version);
    static Hash digest(const QString &path, Version version);
    static Hash digest(const QByteArray &bytes, Version version);

    // The raw 16-byte MD5 of the whole content (a plain checksum, not a Hash); empty on failure.
    // The device must be open; it is read from its current position.
    static QByteArray digestWholeFile(QIODevice *device);
    static QByteArray digestWholeFile(const QString &path);

private:
    Version m_version = Version(0);
    QByteArray m_digest;
};

// The sampling rules. Each answers the 32-character hex digest, or empty on failure; the device
// must be open and is read from its current position.
QByteArray digestV0(QIODevice *device);
// Blocks of 4, 4 and 8 units at the start, middle and end, then the size in decimal; a device of
// at most 24 units is hashed whole.
QByteArray digestV1Style(QIODevice *device, int unit);
QByteArray digestV1(QIODevice *device);
QByteArray digestV2(QIODevice *device);
// Adds exactly count bytes read at the current position; false (with warnings, nothing added)
// when the device gives fewer.
bool readAndHashWithChecks(QCryptographicHash &hash, QIODevice *device, int count);

QDebug operator<<(QDebug debug, const Hash &hash);

} // namespace Qorm
