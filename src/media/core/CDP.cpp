/*
 * Adds the 8-byte sample header to a bare CDP and strips it again; the stored form includes the
 * header.
 */
#include "media/core/CDP.h"

#include <QtEndian>

#include <algorithm>

namespace Media {

namespace {

constexpr int headerSize = 8;
constexpr char fourCC[] = {'c', 'c', 'd', 'p'};

} // namespace

CDP::CDP(const QByteArray &sample)
    : m_bytes(sample)
{
}

CDP CDP::fromDataIncludingSizeAndFourCC(const QByteArray &sample)
{
    return CDP(sample);
}

CDP CDP::fromData(const QByteArray &cdp)
{
    QByteArray sample(headerSize, '\0');
    // The length counts the header itself: a 10-byte CDP is written as 18.
    qToBigEndian<quint32>(quint32(cdp.size() + headerSize), sample.data());
    std::copy(fourCC, fourCC + 4, sample.data() + 4);
    sample += cdp;
    return CDP(sample);
}

QByteArray CDP::dataIncludingSizeAndFourCC() const
{
    return isValid() ? m_bytes : QByteArray();
}

QByteArray CDP::data() const
{
    // A sample of just the header is valid but has no CDP to return.
    if (m_bytes.size() > headerSize)
        return m_bytes.mid(headerSize);
    return QByteArray();
}

} // namespace Media
