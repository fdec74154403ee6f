#include "media/mxf/Parser.h"

#include "LibraryLogging.h"

#include <QIODevice>

#include <cstring>
#include <limits>

namespace Mxf {

namespace {

// A forward scan gives up after this many positions without a key.
constexpr long long forwardScanLimit = 0x9FFFFF;
constexpr int forwardScanChunk = 16384;
constexpr long long backwardScanLimit = 999999999;
constexpr int backwardScanBlock = 1600000;
// The window of device bytes that reads are served from; reads as long or longer go to the
// device whole.
constexpr int windowCapacity = 16384;

} // namespace

Parser::Parser(QIODevice *device)
    : m_device(device)
{
}

Parser::~Parser() = default;

bool Parser::holds(long long end)
{
    if (end < 0)
        return false;
    if (end <= m_knownSize)
        return true;
    m_knownSize = m_device->size();
    return end <= m_knownSize;
}

bool Parser::seekTo(long long offset)
{
    if (!holds(offset))
        return false;
    m_pos = offset;
    return true;
}

bool Parser::positionDevice(long long offset)
{
    return m_device->pos() == offset || m_device->seek(offset);
}

void Parser::fillWindow(long long offset, qint64 wanted)
{
    if (m_window.size() != windowCapacity)
        m_window.resize(windowCapacity);
    m_windowStart = offset;
    m_windowLength = 0;
    // The size is asked again only when the bytes wanted lie past the size known.
    holds(offset > std::numeric_limits<long long>::max() - wanted ? std::numeric_limits<long long>::max()
                                                                  : offset + wanted);
    const qint64 room = qMin<qint64>(windowCapacity, m_knownSize - offset);
    if (room <= 0 || !positionDevice(offset))
        return;
    const qint64 got = m_device->read(m_window.data(), room);
    if (got > 0)
        m_windowLength = int(got);
}

qint64 Parser::readAt(long long offset, char *data, qint64 length)
{
    if (offset < 0 || length <= 0)
        return 0;
    qint64 done = 0;
    while (done < length) {
        const long long at = offset + done;
        const qint64 rest = length - done;
        if (at >= m_windowStart && at < m_windowStart + m_windowLength) {
            const qint64 count = qMin<qint64>(rest, m_windowStart + m_windowLength - at);
            std::memcpy(data + done, m_window.constData() + (at - m_windowStart), size_t(count));
            done += count;
            continue;
        }
        if (rest < windowCapacity) {
            fillWindow(at, rest);
            if (m_windowLength == 0)
                break;
            continue;
        }
        // A long read goes to the device as it stands, not through the window.
        if (!positionDevice(at))
            break;
        const qint64 got = m_device->read(data + done, rest);
        if (got <= 0)
            break;
        done += got;
        if (got < rest)
            break;
    }
    return done;
}

qint64 Parser::readHere(char *data, qint64 length)
{
    const qint64 got = readAt(m_pos, data, length);
    m_pos += got;
    return got;
}

KeyValue Parser::firstKeyValue()
{
    m_nextKeyStart = runIn();
    return nextKeyValueInner(false);
}

KeyValue Parser::nextKeyValue()
{
    return nextKeyValueInner(false);
}

KeyValue Parser::keyValueAt(long long offset)
{
    m_nextKeyStart = offset;
    return nextKeyValueInner(false);
}

KeyValue Parser::keyValueAtNoFiller(long long offset)
{
    m_nextKeyStart = offset;
    return nextKeyValueInner(true);
}

long long Parser::runIn()
{
    if (m_runIn == -1) {
        const long long position = m_pos;
        const long long devicePosition = m_device->pos();
        if (seekTo(0) && scanToNextKey())
            m_runIn = m_pos;
        m_pos = position;
        positionDevice(devicePosition);
    }
    return m_runIn == -1 ? 0 : m_runIn;
}

KeyValue Parser::nextKeyValueInner(bool skipFill)
{
    // At or past the end of the device there is nothing more to read: a truncated file's
    // last item can claim more bytes than the device holds.
    if (m_nextKeyStart >= 0 && !holds(m_nextKeyStart))
        return KeyValue();
    if (!seekTo(m_nextKeyStart)) {
        qCWarning(lcLibrary) << "failed to seek";
        return KeyValue();
    }
    for (;;) {
        if (!holds(m_pos + 1))
            return KeyValue();
        const long long keyOffset = m_pos;
        KeyFailure failure = KeyFailure::None;
        const KeyValue item = parseKLV(failure);
        if (item.isNull()) {
            // Bytes that are no key may hide the start of one: scan again from the next byte.
            if (failure == KeyFailure::NotAKey && !seekTo(keyOffset + 1))
                return KeyValue();
            if (!scanToNextKey())
                return KeyValue();
            continue;
        }
        if (skipFill && item.key() == Key::klvFill()) {
            qCDebug(lcLibrary) << "skipping fill";
            if (!scanToNextKey())
                return KeyValue();
            continue;
        }
        m_nextKeyStart = item.valueSection().end();
        return item;
    }
}

KeyValue Parser::parseKLV()
{
    m_pos = m_device->pos();
    KeyFailure failure = KeyFailure::None;
    const KeyValue item = parseKLV(failure);
    positionDevice(m_pos);
    return item;
}

KeyValue Parser::parseKLV(KeyFailure &failure)
{
    const long long keyOffset = m_pos;
    const Key key = parseKey(failure);
    if (key.isNull())
        return KeyValue();
    const long long length = readLength();
    if (length < 0)
        return KeyValue();
    const long long valueStart = m_pos;
    // A value end past what 64 bits hold would move the next key start backwards.
    if (length > std::numeric_limits<long long>::max() - valueStart)
        return KeyValue();
    return KeyValue(this, keyOffset, key, DeviceSection(valueStart, length));
}

Key Parser::parseKey()
{
    m_pos = m_device->pos();
    KeyFailure failure = KeyFailure::None;
    const Key key = parseKey(failure);
    positionDevice(m_pos);
    return key;
}

Key Parser::parseKey(KeyFailure &failure)
{
    char bytes[16];
    if (readHere(bytes, 16) != 16) {
        qCWarning(lcLibrary) << "failed to read 16 bytes of key";
        failure = KeyFailure::Short;
        return Key();
    }
    if (!Key::looksLikeKey(bytes)) {
        qCWarning(lcLibrary) << "doesn't look like a key: " << QByteArray(bytes, 16).toHex();
        failure = KeyFailure::NotAKey;
        return Key();
    }
    return Key::fromSixteenChars(bytes);
}

long long Parser::parseLength()
{
    m_pos = m_device->pos();
    const long long length = readLength();
    positionDevice(m_pos);
    return length;
}

long long Parser::readLength()
{
    char first;
    if (readHere(&first, 1) != 1)
        return -1;
    const auto form = static_cast<unsigned char>(first);
    if (form < 0x80)
        return form;
    const int count = form & 0x7F;
    unsigned char bytes[127];
    if (count > 0 && readHere(reinterpret_cast<char *>(bytes), count) != count)
        return -1;
    // Beyond eight bytes only the last eight count.
    quint64 length = 0;
    for (int i = 0; i < count; ++i)
        length = length << 8 | bytes[i];
    // 2^63 and more, the all-ones length among them, cannot be a length here.
    if (length > quint64(std::numeric_limits<long long>::max()))
        return -1;
    return static_cast<long long>(length);
}

bool Parser::searchToNextKey()
{
    m_pos = m_device->pos();
    const bool found = scanToNextKey();
    positionDevice(m_pos);
    return found;
}

bool Parser::scanToNextKey()
{
    const long long origin = m_pos;
    QByteArray buffer;
    long long discarded = 0;
    for (;;) {
        if (!holds(m_pos + 1) || discarded > forwardScanLimit) {
            qCWarning(lcLibrary) << "no key found before eof or limit";
            return false;
        }
        const int kept = buffer.size();
        buffer.resize(kept + forwardScanChunk);
        const qint64 got = readHere(buffer.data() + kept, forwardScanChunk);
        if (got <= 0) {
            qCWarning(lcLibrary) << "failed to read";
            return false;
        }
        buffer.resize(kept + int(got));
        if (buffer.size() < 16)
            continue;
        const char *data = buffer.constData();
        for (int p = 0; p + 16 <= buffer.size(); ++p) {
            if (Key::looksLikeKey(data + p)) {
                if (seekTo(origin + discarded + p))
                    return true;
                qCWarning(lcLibrary) << "failed to seek";
                return false;
            }
        }
        // Keep 15 bytes, so that a key across two reads is found.
        const int dropped = buffer.size() - 15;
        buffer.remove(0, dropped);
        discarded += dropped;
    }
}

KeyValue Parser::randomIndexPack()
{
    const long long size = m_device->size();
    if (size < 4)
        return KeyValue();
    // Unsigned: a pack length with the top bit set is not a negative distance.
    const long long length = uint32FromSection(DeviceSection(size - 4, 4));
    if (size < length) {
        qCWarning(lcLibrary) << "Mxf::Parser::randomIndexPack: bad size" << length;
        return KeyValue();
    }
    m_nextKeyStart = size - length;
    return nextKeyValueInner(false);
}

long long Parser::reverseFindKey(QList<Key> keys)
{
    // Blocks overlap by 15 bytes, so that a key across two blocks is found, and the last block
    // reaches offset 0; each block is searched from its end, so the match nearest the end of
    // the device wins.
    long long blockEnd = m_device->size();
    long long examined = 0;
    QByteArray block;
    while (blockEnd >= 16) {
        if (examined > backwardScanLimit) {
            qCWarning(lcLibrary) << "no key found before eof or limit";
            return -1;
        }
        const long long blockStart = qMax(0LL, blockEnd - backwardScanBlock);
        if (!holds(blockStart) || !m_device->seek(blockStart))
            return -1;
        block.resize(int(blockEnd - blockStart));
        const qint64 got = m_device->read(block.data(), block.size());
        if (got <= 0) {
            qCWarning(lcLibrary) << "failed to read";
            return -1;
        }
        const char *data = block.constData();
        for (long long p = got - 16; p >= 0; --p) {
            ++examined;
            if (!Key::looksLikeKey(data + p))
                continue;
            const Key found = Key::fromSixteenChars(data + p);
            if (keys.contains(found)) {
                m_pos = blockStart + p;
                m_device->seek(m_pos);
                return m_pos;
            }
        }
        if (blockStart == 0)
            break;
        blockEnd = blockStart + 15;
    }
    return -1;
}

} // namespace Mxf
