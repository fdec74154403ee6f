#pragma once

#include <QByteArray>
#include <QDebug>
#include <QString>
#include <QTextStream>
#include <QUuid>

namespace Mxf {

// A unique material identifier (SMPTE ST 330): normally the 32 bytes of a basic UMID, the
// material number in bytes 16 to 31. Any bytes can be held; only 32 make a valid one.
class UMID
{
public:
    UMID() = default;
    explicit UMID(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    bool operator==(const UMID &other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const UMID &other) const { return m_bytes != other.m_bytes; }
    // Unsigned bytes in order; a prefix sorts first.
    bool operator<(const UMID &other) const { return m_bytes < other.m_bytes; }

    bool isValid() const { return m_bytes.size() == 32; }
    QByteArray data() const { return m_bytes; }
    // The material number as a UUID; the null UUID unless valid.
    QUuid lowBytesAsUuid() const;
    // The first 16 bytes in RFC 4122 order; the null UUID for fewer.
    static QUuid uuidFromByteArray(const QByteArray &bytes);

    // Five hyphen-separated groups of 13, 3, 8, 6 and 2 bytes in lower-case hexadecimal;
    // empty unless valid.
    QString bytesAsHexString() const;
    // Hyphens and other non-digits are skipped; whatever bytes come out make the UMID.
    static UMID fromHexString(const QString &text);

private:
    QByteArray m_bytes;
};

QDebug operator<<(QDebug debug, const UMID &umid);
QTextStream &operator<<(QTextStream &stream, const UMID &umid);

} // namespace Mxf
