/*
 * Cuts the bytes of two independent streams into messages and pairs the latest picture with the
 * latest sound. Bytes go from feed() into the stream's buffer, where parseMessage() reads them
 * through a Cursor; buildPicture() then turns picture data into a new picture and storeFrame()
 * hands the result to the callback. Both streams share the timecodes, the current picture and the
 * current sound, which is how a sound message finds the picture that came over the other stream.
 * The members change only after a whole message has been read, so an incomplete one can be parsed
 * again from its first byte.
 */
#include "playback/inputs/LivePreviewParser.h"
#include "LibraryLogging.h"

#include "media/audio/AudioPacking.h"
#include "media/audio/AudioSpec.h"
#include "media/core/FrameGeometry.h"
#include "media/encodings/VideoEncoding.h"
#include "media/mainconcept/MainConceptMJPEGDecoder.h"
#include "media/pictures/utils/PictureUtils.h"
#include "util/mem/BlockRef.h"
#include "util/mem/ConstSection.h"

#include <QDebug>
#include <QtEndian>

#include <cstring>

namespace {

const QByteArray clearMarker = QByteArrayLiteral("CLEAR");
// Two bytes per pixel: 1920 * 1080 * 2 = 4147200. The cap holds for the bytes in the message,
// compressed or not.
const qint64 maxPictureBytes = qint64(LivePreviewParser::maxPictureWidth) * LivePreviewParser::maxPictureHeight * 2;

// The picture fields of one message, collected before any member changes. The data is a view into
// the stream's buffer until it is uncompressed, so it must not outlive the parse.
struct PicturePart
{
    int compression = 0;
    Media::Timecode timecode;
    qint32 width = 0;
    qint32 height = 0;
    QByteArray data;
};

// The sound fields of one message. hasData is decided by the length in the message and stays true
// when uncompressing fails later, which keeps broken sound apart from a message that carries none.
struct SoundPart
{
    int compression = 0;
    Media::Timecode timecode;
    QByteArray data;
    bool hasData = false;
    bool rawEmpty = false;
    qint32 rawLength = 0;
    quint32 sampleSets = 0;
    quint32 sampleRate = 0;
    int channels = 0;
};

// qUncompress trusts the size the data promises; anything beyond the cap is refused first.
bool uncompressCapped(QByteArray &data, qint64 cap)
{
    // qCompress puts the uncompressed size in front as four big-endian bytes. An empty result
    // counts as success only if that size was 0; otherwise it means that qUncompress failed.
    if (data.size() < 4)
        return false;
    const quint32 promised = qFromBigEndian<quint32>(data.constData());
    if (promised > cap)
        return false;
    data = qUncompress(data);
    return !data.isEmpty() || promised == 0;
}

// The last "CLEAR" in the chunk, or -1. Every chunk is searched, so the search jumps from 'C' to
// 'C' (QByteArray::lastIndexOf goes byte by byte and cost more than the parse).
int lastClearMarker(const QByteArray &chunk)
{
    const char *start = chunk.constData();
    // One past the last place where a whole marker can start, so the comparison below never reads
    // beyond the chunk. For the 9 bytes "abCLEARxy" this is 5: the search covers offsets 0 to 4
    // and finds the 'C' at 2. A chunk shorter than the marker gives 0 or less and skips the loop.
    qint64 end = chunk.size() - clearMarker.size() + 1;
    while (end > 0) {
        const void *found = memrchr(start, 'C', size_t(end));
        if (!found)
            return -1;
        const qint64 at = static_cast<const char *>(found) - start;
        if (std::memcmp(start + at, clearMarker.constData(), size_t(clearMarker.size())) == 0)
            return int(at);
        end = at;
    }
    return -1;
}

} // namespace

// Reads fields from the unparsed bytes without copying them. A read past the end notes how many
// bytes the message needs at least, so an incomplete message is parsed again only once they are
// there; a length beyond every cap marks the message hopeless.
class LivePreviewParser::Cursor
{
public:
    Cursor(const char *data, qint64 size)
        : m_data(data)
        , m_size(size)
    {
    }

    // Every bounds check goes through here. The noted need counts from the start of the message:
    // four bytes wanted at position 10 of 12 note 14. The position stays put on failure.
    bool has(qint64 count)
    {
        if (count < 0 || m_pos + count > m_size) {
            m_needed = qMax(m_needed, m_pos + qMax<qint64>(count, 0));
            return false;
        }
        return true;
    }
    bool u8(quint8 &value)
    {
        if (!has(1))
            return false;
        value = quint8(m_data[m_pos++]);
        return true;
    }
    bool u16(quint16 &value)
    {
        if (!has(2))
            return false;
        value = m_little ? qFromLittleEndian<quint16>(m_data + m_pos) : qFromBigEndian<quint16>(m_data + m_pos);
        m_pos += 2;
        return true;
    }
    bool u32(quint32 &value)
    {
        if (!has(4))
            return false;
        value = m_little ? qFromLittleEndian<quint32>(m_data + m_pos) : qFromBigEndian<quint32>(m_data + m_pos);
        m_pos += 4;
        return true;
    }
    bool i32(qint32 &value)
    {
        quint32 raw = 0;
        if (!u32(raw))
            return false;
        value = qint32(raw);
        return true;
    }
    bool skip(qint64 count)
    {
        if (!has(count))
            return false;
        m_pos += count;
        return true;
    }
    // A view of the next bytes, valid while the buffer is unchanged.
    bool bytes(qint64 count, QByteArray &out, qint64 cap)
    {
        // The cap comes before the bounds check, so feed() gives up at once on an absurd length
        // instead of waiting for bytes that may never come. It also keeps the cast to int below in
        // range.
        if (count > cap) {
            m_hopeless = true;
            return false;
        }
        if (!has(count))
            return false;
        out = QByteArray::fromRawData(m_data + m_pos, int(count));
        m_pos += count;
        return true;
    }
    // Qt's data-stream form: 32-bit length, 0xFFFFFFFF for none.
    bool streamBytes(QByteArray &out, qint64 cap)
    {
        quint32 length = 0;
        if (!u32(length))
            return false;
        if (length == 0xFFFFFFFFu) {
            out.clear();
            return true;
        }
        return bytes(length, out, cap);
    }
    bool streamTimecode(Media::Timecode &timecode)
    {
        qint32 h = 0, m = 0, s = 0, f = 0, num = 0, den = 0;
        quint8 drop = 0;
        if (!(i32(h) && i32(m) && i32(s) && i32(f) && i32(num) && i32(den) && u8(drop)))
            return false;
        timecode = Media::Timecode(h, m, s, f, Media::FrameRate(num, den, drop != 0));
        return true;
    }
    // A fixed block of 28 bytes, little-endian whatever the cursor is set to: rate at 0 and 4,
    // drop flag in bit 0 of byte 8, then hours, minutes, seconds and frames from 12. Bytes 9 to 11
    // are passed over. An invalid rate gives a null timecode but still consumes the block, so the
    // fields after it stay aligned.
    bool rawTimecode(Media::Timecode &timecode)
    {
        if (!has(28))
            return false;
        const char *p = m_data + m_pos;
        const qint32 num = qFromLittleEndian<qint32>(p);
        const qint32 den = qFromLittleEndian<qint32>(p + 4);
        const bool drop = (quint8(p[8]) & 1) != 0;
        const qint32 h = qFromLittleEndian<qint32>(p + 12);
        const qint32 m = qFromLittleEndian<qint32>(p + 16);
        const qint32 s = qFromLittleEndian<qint32>(p + 20);
        const qint32 f = qFromLittleEndian<qint32>(p + 24);
        m_pos += 28;
        const Media::FrameRate rate(num, den, drop);
        if (rate.isNull()) {
            qCWarning(lcLibrary) << "invalid timecode:" << h << m << s << f << num << den;
            timecode = Media::Timecode();
        } else {
            timecode = Media::Timecode(h, m, s, f, rate);
        }
        return true;
    }

    void setLittleEndian() { m_little = true; }
    qint64 pos() const { return m_pos; }
    qint64 needed() const { return m_needed; }
    bool hopeless() const { return m_hopeless; }

private:
    const char *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    qint64 m_needed = 0;
    bool m_little = false;
    bool m_hopeless = false;
};

// The callback runs inside feed(), on the caller's thread. It must not be empty: calling an empty
// std::function throws.
LivePreviewParser::LivePreviewParser(bool hasSoundStream, std::function<void(const LivePreviewFrame &)> store)
    : m_hasSoundStream(hasSoundStream)
    , m_store(std::move(store))
{
}

// Defined here because the header only forward-declares the decoder, and unique_ptr needs the
// complete type to delete it.
LivePreviewParser::~LivePreviewParser() = default;

// Parses as many whole messages as the buffer holds, then keeps the unparsed tail at the front for
// the next chunk. The streams have separate buffers, so a marker or an overflow in one leaves the
// bytes of the other alone.
void LivePreviewParser::feed(Stream stream, const QByteArray &chunk)
{
    Buffer &buffer = m_buffers[stream];
    // The server resynchronises with "CLEAR": everything unparsed before it is void. A marker at
    // the chunk's very start counts too.
    const int marker = lastClearMarker(chunk);
    if (marker >= 0) {
        buffer.bytes = chunk.mid(marker + clearMarker.size());
        buffer.needed = 0;
        buffer.resyncing = false;
    } else if (buffer.resyncing) {
        return;
    } else {
        buffer.bytes.append(chunk);
    }

    int offset = 0;
    while (offset < buffer.bytes.size()) {
        const qint64 available = buffer.bytes.size() - offset;
        // The need belongs to the message at the offset. After a wait that message sits at offset
        // 0, because the consumed front was removed, so the number still fits. Without this test a
        // large picture would be parsed from its first byte again for every small chunk.
        if (available < buffer.needed)
            break;
        Cursor cursor(buffer.bytes.constData() + offset, available);
        const Result result = parseMessage(cursor);
        if (result == Result::Incomplete) {
            // Checked only for an incomplete message, so a long run of whole messages in one chunk
            // is no overflow. The limit is 3 * 4147200 = 12441600 bytes.
            if (cursor.hopeless() || available > maxBufferBytes) {
                qCWarning(lcLibrary) << "live preview: unusable stream, waiting for CLEAR";
                buffer.bytes.clear();
                buffer.needed = 0;
                buffer.resyncing = true;
                return;
            }
            buffer.needed = cursor.needed();
            break;
        }
        // A complete message that cannot be used is dropped too, so the stream goes on.
        buffer.needed = 0;
        offset += int(cursor.pos());
    }
    if (offset >= buffer.bytes.size())
        buffer.bytes.clear();
    else if (offset > 0)
        buffer.bytes.remove(0, offset);
}

// A message is a flags byte, then a picture part if bit 0 is set and a sound part if bit 1 is set;
// each part starts with its compression and version. Other bits are ignored, so a flags byte of 0
// is a whole message of one byte. Unusable still means fully read: feed() moves past it just as it
// does for Used.
LivePreviewParser::Result LivePreviewParser::parseMessage(Cursor &cursor)
{
    quint8 flags = 0;
    if (!cursor.u8(flags))
        return Result::Incomplete;
    PicturePart picture;
    SoundPart sound;
    // Every field is read before anything changes, so an incomplete message leaves no trace.
    if (flags & 1) {
        quint8 compression = 0;
        quint8 version = 0;
        if (!cursor.u8(compression) || !cursor.u8(version))
            return Result::Incomplete;
        picture.compression = compression;
        if (version == 1) {
            QByteArray format;
            if (!cursor.streamTimecode(picture.timecode) || !cursor.i32(picture.width) || !cursor.i32(picture.height)
                || !cursor.streamBytes(format, 1 << 16) || !cursor.streamBytes(picture.data, maxPictureBytes))
                return Result::Incomplete;
        } else {
            // Any version other than 1 is the raw form, with little-endian fields and a signed
            // length.
            qint32 length = 0;
            if (!cursor.rawTimecode(picture.timecode))
                return Result::Incomplete;
            cursor.setLittleEndian();
            if (!cursor.i32(picture.width) || !cursor.i32(picture.height) || !cursor.skip(8) || !cursor.i32(length))
                return Result::Incomplete;
            // Lengths 0 and -1 both mean no data. Any other negative length is replaced by 2^40,
            // which is above the cap and so marks the message hopeless.
            if (length != 0 && length != -1
                && !cursor.bytes(length < 0 ? qint64(1) << 40 : length, picture.data, maxPictureBytes))
                return Result::Incomplete;
        }
    }
    if (flags & 2) {
        quint8 compression = 0;
        quint8 version = 0;
        if (!cursor.u8(compression) || !cursor.u8(version))
            return Result::Incomplete;
        sound.compression = compression;
        if (version == 1) {
            if (!cursor.streamTimecode(sound.timecode) || !cursor.streamBytes(sound.data, maxSoundBytes))
                return Result::Incomplete;
            sound.hasData = !sound.data.isEmpty();
            if (sound.hasData) {
                quint32 bits = 0;
                if (!cursor.u32(bits))
                    return Result::Incomplete;
                QByteArray channelBits;
                quint32 bitsPerSample = 0;
                // The channels come as a bit array, rounded up to whole bytes and read from the
                // lowest bit: 10 bits take (10 + 7) / 8 = 2 bytes, and 0x03 0x02 has bits 0, 1 and
                // 9 set, which makes 3 channels.
                if (!cursor.bytes((qint64(bits) + 7) / 8, channelBits, 1 << 16) || !cursor.u32(sound.sampleSets)
                    || !cursor.u32(sound.sampleRate) || !cursor.u32(bitsPerSample))
                    return Result::Incomplete;
                int channels = 0;
                for (quint32 bit = 0; bit < bits; ++bit)
                    channels += (quint8(channelBits[int(bit / 8)]) >> (bit % 8)) & 1;
                sound.channels = channels;
            }
        } else {
            cursor.setLittleEndian();
            if (!cursor.rawTimecode(sound.timecode) || !cursor.i32(sound.rawLength))
                return Result::Incomplete;
            if (sound.rawLength == 0 || sound.rawLength == -1) {
                sound.rawEmpty = true;
            } else {
                quint32 bitsPerSample = 0;
                quint16 channels = 0;
                if (!cursor.bytes(sound.rawLength < 0 ? qint64(1) << 40 : sound.rawLength, sound.data, maxSoundBytes)
                    || !cursor.u32(sound.sampleSets) || !cursor.u32(sound.sampleRate) || !cursor.u32(bitsPerSample)
                    || !cursor.u16(channels) || !cursor.skip(2))
                    return Result::Incomplete;
                sound.hasData = true;
                sound.channels = channels;
            }
        }
    }

    bool usable = true;
    if (flags & 1) {
        // Set even if the picture turns out unusable, so sound that arrives next is compared with
        // the newest picture message.
        m_videoTimecode = picture.timecode;
        // The uncompressed size may not exceed two bytes per pixel of the stated size; a negative
        // side counts as 0. On failure the data is emptied and buildPicture() decides what is
        // shown.
        if (picture.compression == 1
            && !uncompressCapped(picture.data, qint64(qMax(picture.width, 0)) * qMax(picture.height, 0) * 2))
            picture.data.clear();
        if (picture.compression > 2)
            qCWarning(lcLibrary) << "unhandled video compression:" << picture.compression;
        if (!buildPicture(picture.compression, picture.width, picture.height, picture.data)) {
            usable = false;
        } else if (!m_hasSoundStream) {
            // Without a sound stream the picture sets the time of the frame. With one, the picture
            // waits in m_decodedPicture until a sound message stores it.
            m_currentTimecode = m_videoTimecode;
            storeFrame();
        }
    }
    if (flags & 2) {
        m_currentTimecode = sound.timecode;
        if (sound.compression == 1 && sound.hasData && !uncompressCapped(sound.data, maxSoundBytes))
            sound.data.clear();
        if (sound.compression > 1)
            qCWarning(lcLibrary) << "unhandled audio compression:" << sound.compression;
        if (sound.rawEmpty)
            qCDebug(lcLibrary) << "frame without audio" << quint32(sound.rawLength);
        if (!sound.hasData) {
            m_currentAudio = Media::OwnedInterleavedAudio();
            storeFrame();
        } else if (sound.sampleRate == 0 || sound.sampleSets == 0 || sound.channels == 0) {
            m_currentAudio = Media::OwnedInterleavedAudio();
            // The product is taken in 64 bits because the counts come from the stream. For
            // example, 1600 sample sets of 2 channels need 1600 * 2 * 2 = 6400 bytes. Sound that
            // failed to uncompress is empty and ends up here too.
            usable = false;
        } else if (qint64(sound.sampleSets) * sound.channels * 2 != sound.data.size()) {
            // The description disagrees with the data: the frame has no sound rather than noise.
            m_currentAudio = Media::OwnedInterleavedAudio();
            storeFrame();
        } else {
            m_currentAudio = Media::OwnedInterleavedAudio(
                Media::AudioSpec(Media::AudioPacking::le16(), int(sound.sampleRate), sound.channels),
                int(sound.sampleSets));
            // The copy fits exactly: the test above made the data as long as the 16-bit samples
            // just allocated.
            std::memcpy(m_currentAudio.audio().data().startPtr(), sound.data.constData(), size_t(sound.data.size()));
            storeFrame();
        }
    }
    return usable ? Result::Used : Result::Unusable;
}

// Makes m_decodedPicture the picture to store next. False means there is none: the member is then
// null, and sound stored before the next good picture goes out with a null picture. Compression 2
// is MJPEG; every other value is treated as planar 4:2:2 data, already uncompressed.
bool LivePreviewParser::buildPicture(int compression, int width, int height, QByteArray data)
{
    if (width < 1 || width > maxPictureWidth || height < 1 || height > maxPictureHeight) {
        m_decodedPicture = Media::OwnedPicture();
        return false;
    }
    const bool mjpeg = compression == 2;
    const auto packing = mjpeg ? Media::FrameFormat::PackingYUV422 : Media::FrameFormat::PackingYUV422P;
    const Media::Picture &current = m_decodedPicture.picture();
    const bool fits = !current.isNull() && current.fullSize() == Media::FrameSize(width, height)
        && current.pixelPacking() == packing;
    // Stored frames keep their pictures: the next one is always assembled in a new block.
    const auto fresh = [&] {
        return Media::OwnedPicture(packing, Media::FrameFormat::DominanceProgressive,
            Media::FrameFormat::PhysicalDominance(0), Media::FrameGeometry::simple(width, height), Media::ColorTable());
    };
    // A change of size or of packing starts over, and so does the first picture after a failed
    // one, since a null picture never fits. The decoder goes as well, because it was set up for
    // the old geometry.
    if (!fits) {
        m_decodedPicture = fresh();
        m_mjpegDecoder.reset();
        if (!mjpeg) {
            // Black until the first picture of the right size arrives.
            m_decodedPicture.planeMem(0).fillWithChar(16);
            // In 8-bit video 128 is neutral chroma, as 16 is black luma.
            m_decodedPicture.planeMem(1).fillWithChar(char(128));
            m_decodedPicture.planeMem(2).fillWithChar(char(128));
        }
    }
    if (mjpeg) {
        if (!m_mjpegDecoder) {
            Media::VideoEncoding encoding = Media::VideoEncoding::mjpg();
            encoding.setGeometry(Media::FrameGeometry::simple(width, height), false);
            m_mjpegDecoder.reset(new Media::MainConceptMJPEGDecoder(encoding));
            m_mjpegDecoder->initialize();
        }
        int consumed = 0;
        int errors = 0;
        if (!data.isEmpty()) {
            // The data may still be a view into the stream's buffer, so the decoder gets a copy of
            // its own. The holder does not own these bytes; they live in the parameter until the
            // function returns.
            data.detach();
            const Mem::BlockRef holder = Mem::BlockRef::unowned(data.data(), data.size());
            m_mjpegDecoder->decodeSomeData(holder.constSection(), consumed, errors);
        }
        if (!m_mjpegDecoder->haveFrame()) {
            m_decodedPicture = Media::OwnedPicture();
            return false;
        }
        Media::OwnedPicture next = fresh();
        Media::PictureUtils::copy(next.picture(), m_mjpegDecoder->frame());
        m_decodedPicture = next;
        return true;
    }
    const Mem::Section memory = m_decodedPicture.mem();
    // Data of any other size, such as none after a failed uncompress, leaves the previous or black
    // picture in place. That still counts as usable, so the frame is stored and playback goes on.
    if (memory.size() == data.size()) {
        Media::OwnedPicture next = fresh();
        std::memcpy(next.mem().startPtr(), data.constData(), size_t(data.size()));
        m_decodedPicture = next;
    }
    return true;
}

// Pairs whatever picture and sound are current. The frame takes its number from the current
// timecode, and it is in sync only when that equals the timecode of the last picture message.
void LivePreviewParser::storeFrame()
{
    LivePreviewFrame frame;
    frame.picture = m_decodedPicture;
    frame.audio = m_currentAudio;
    frame.frameNumber = int(m_currentTimecode.totalFrames());
    frame.inSync = m_currentTimecode == m_videoTimecode;
    m_store(frame);
}
