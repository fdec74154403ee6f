/*
 * Converts atom types between four file bytes and one big-endian number, so that comparing codes
 * orders types as their bytes would.
 */
#include "media/mov/AtomType.h"

#include "LibraryLogging.h"

#include <QDebug>
#include <QtEndian>

namespace Mov {

AtomType::AtomType(const QByteArray &bytes)
{
    if (bytes.size() != 4) {
        qCWarning(lcLibrary) << "Mov::AtomType: bad type" << bytes.toHex();
        return;
    }
    // The first byte becomes the highest: "moov" gives 0x6D6F6F76.
    m_code = qFromBigEndian<quint32>(bytes.constData());
    m_valid = true;
}

AtomType AtomType::fromCode(quint32 code)
{
    AtomType type;
    type.m_code = code;
    type.m_valid = true;
    return type;
}

QByteArray AtomType::bytes() const
{
    if (!m_valid)
        return QByteArray();
    QByteArray result(4, Qt::Uninitialized);
    qToBigEndian<quint32>(m_code, result.data());
    return result;
}

QString AtomType::toString() const
{
    if (!m_valid)
        return QStringLiteral("[null]");
    const QByteArray all = bytes();
    // Text stops at a zero byte, so 'a', 'b', 0, 0 prints as "ab"; bytes() still returns all four.
    const int end = all.indexOf('\0');
    return QString::fromLatin1(end < 0 ? all : all.left(end));
}

QDebug operator<<(QDebug debug, const AtomType &type)
{
    return debug << type.toString();
}

} // namespace Mov
