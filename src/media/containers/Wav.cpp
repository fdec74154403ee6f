/*
 * Walks the chunks of a RIFF file of type WAVE and keeps the sample format, the place and size of
 * the sample data and a few descriptive texts. File::read() drives the work: it hands the format
 * chunk to Format, notes where the samples lie without reading them, and passes the broadcast
 * extension and iXML to parsers that fill one shared metadata record. The format accessors go
 * through a pointer that read() sets, so they must not be called before it has succeeded.
 */
#include "media/containers/Wav.h"
#include "LibraryLogging.h"

#include "util/binary/Riff.h"
#include "util/documents/XmlUtils.h"

#include <QDebug>
#include <QDomDocument>
#include <QIODevice>

namespace Wav {

namespace {

// The tail of the sub-format GUIDs whose first two bytes are a format tag.
const QByteArray standardGuidTail = QByteArray::fromHex("000000001000800000aa00389b71");

} // namespace

// The members are assigned only after the last check, so an early return leaves type Unknown and
// zeros, never a half-filled format.
Format::Format(Binary::Reader reader)
{
    const Maybe<quint16> tagField = reader.readUint16();
    const Maybe<quint16> channels = reader.readUint16();
    const Maybe<qint32> rate = reader.readInt32();
    // The byte rate and block alignment must be present, but their values are not used; reading
    // them moves the reader on to the bit depth.
    const Maybe<quint32> byteRate = reader.readUint32();
    const Maybe<quint16> blockAlign = reader.readUint16();
    const Maybe<qint16> bits = reader.readInt16();
    if (!tagField || !channels || !rate || !byteRate || !blockAlign || !bits)
        return;
    unsigned short tag = tagField.value();
    // The extension takes 2 + 2 + 4 + 16 = 24 bytes: its size, the valid bits, the channel mask
    // and the sub-format GUID. A shorter chunk keeps the tag read at the start.
    if ((reader.size() - reader.posInSection()) >= 24) {
        const Maybe<quint16> extensionSize = reader.readUint16();
        const Maybe<quint16> validBits = reader.readUint16();
        const Maybe<quint32> channelMask = reader.readUint32();
        if (!extensionSize || !validBits || !channelMask)
            return;
        const QByteArray guid = reader.readBytes(16);
        if (guid.size() < 16)
            return;
        if (guid == QByteArray(16, '\0')) {
            qCDebug(lcLibrary) << "NULL subformat.  ignore extension atom";
        } else if (guid.mid(2) == standardGuidTail) {
            // The tag is stored low byte first: leading bytes 03 00 give 3, which is float.
            tag = quint16(quint8(guid[0]) | (quint8(guid[1]) << 8));
        } else {
            qCDebug(lcLibrary) << "unknown subformat guid" << guid.toHex();
            return;
        }
    }
    if (bits.value() < 1 || bits.value() > 200) {
        qCWarning(lcLibrary) << "Wav::Format: implausible bit depth" << bits.value();
        return;
    }
    if (rate.value() < 1000 || rate.value() > 200000) {
        qCWarning(lcLibrary) << "Wav::Format: implausible frequency" << rate.value();
        return;
    }
    if (channels.value() < 1 || channels.value() > 100) {
        qCWarning(lcLibrary) << "Wav::Format: implausible channel count" << channels.value();
        return;
    }
    // An unknown tag does not empty the other fields, so a caller must test the type and not just
    // the numbers.
    m_type = typeFromFormatTag(tag);
    m_bitDepth = bits.value();
    m_channelCount = channels.value();
    m_frequency = rate.value();
}

FormatType Format::typeFromFormatTag(unsigned short tag) const
{
    // The file's tags differ from the enum's own values (tag 3 is Float, whose value is 2), so a
    // cast cannot replace this switch.
    switch (tag) {
    case 1:
        return FormatType::Pcm;
    case 3:
        return FormatType::Float;
    case 6:
        return FormatType::ALaw;
    case 7:
        return FormatType::MuLaw;
    default:
        qCDebug(lcLibrary) << "Wav::Format: unknown tag" << tag;
        return FormatType::Unknown;
    }
}

File::File(QIODevice *device)
    : m_reader(Binary::Reader::littleEndian(device))
{
}

File::~File() = default;

bool File::read()
{
    Binary::IffContainer root = Binary::Riff(m_reader).rootContainer(true, true);
    if (root.typeId() != "WAVE") {
        qCWarning(lcLibrary) << "Wav::File: RIFF type not WAVE but" << root.typeId();
        return false;
    }
    // The walk goes on past the samples because descriptive chunks may follow them. If a format or
    // data chunk occurs twice, the later one replaces the earlier.
    for (Binary::IffChunk chunk = root.nextChunk(); !chunk.isNull(); chunk = root.nextChunk()) {
        const QByteArray type = chunk.type();
        const Binary::Reader contents = chunk.contents();
        if (type == "fmt ") {
            m_format = std::make_unique<Format>(contents);
        } else if (type == "data") {
            // This is the offset in the device, not in the chunk; the audio stream later starts
            // reading there.
            m_sampleDataStart = contents.absolutePos();
            m_sampleDataByteCount = contents.size();
        } else if (type == "bext" || type == "BEXT") {
            readBroadcastExtension(contents);
        } else if (type == "iXML" || type == "IXML") {
            readIxml(contents);
        } else if (type == "junk" || type == "JUNK") {
            qCDebug(lcLibrary) << "Wav::File: ignoring junk" << type << contents.size();
        } else {
            qCDebug(lcLibrary) << "Wav::File: ignoring chunk" << type << contents.size();
        }
    }
    // This proves that a format chunk was present, not that it passed its checks; a rejected one
    // shows up as type Unknown.
    return m_format && m_sampleDataByteCount > 0;
}

void File::readBroadcastExtension(const Binary::Reader &contents)
{
    if (contents.size() > maxDescriptiveChunkBytes) {
        qCWarning(lcLibrary) << "Wav::File: skipping broadcast extension of" << contents.size() << "bytes";
        return;
    }
    Binary::Reader reader = contents;
    // The description is the first field, 256 bytes wide, and ends at a NUL unless the text fills
    // it.
    const QByteArray description = reader.readBytes(qMin<qint64>(256, contents.size()));
    const int end = description.indexOf('\0');
    m_metadata.comment = QString::fromLatin1(end < 0 ? description : description.left(end));
}

void File::readIxml(const Binary::Reader &contents)
{
    if (contents.size() > maxDescriptiveChunkBytes) {
        qCWarning(lcLibrary) << "Wav::File: skipping iXML chunk of" << contents.size() << "bytes";
        return;
    }
    Binary::Reader reader = contents;
    const QByteArray bytes = reader.readBytes(contents.size());
    const int end = bytes.indexOf('\0');
    const QString text = QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
    qCDebug(lcLibrary).noquote() << "iXML:\n" + text;
    if (text.isEmpty())
        return;
    // The chunk is padded with NULs that are no part of the document.
    QDomDocument document;
    if (!XmlUtils::loadDomDocument(document, end < 0 ? bytes : bytes.left(end)))
        return;
    // USER is preferred to NOTE, and when both are empty a comment already set from the broadcast
    // extension stays.
    QString comment = readElementTextNode(document, QStringLiteral("USER"));
    if (comment.isEmpty())
        comment = readElementTextNode(document, QStringLiteral("NOTE"));
    if (!comment.isEmpty())
        m_metadata.comment = comment;
    // An empty or absent element leaves its value as it was, so a missing tag does not become an
    // empty text.
    const auto take = [&document](const char *tag, Maybe<QString> &value) {
        const QString text = readElementTextNode(document, QString::fromLatin1(tag));
        if (!text.isEmpty())
            value = text;
    };
    take("SCENE", m_metadata.scene);
    take("TAKE", m_metadata.take);
    take("TAPE", m_metadata.tape);
    take("PROJECT", m_metadata.project);
}

long long File::sampleSetCount() const
{
    // Bits are rounded up to whole bytes: 12-bit stereo takes (12 + 7) / 8 = 2 bytes a sample, 4 a
    // set, so 1000 bytes hold 250 sets. An incomplete last set is dropped, and an empty format
    // gives 0 instead of a division by zero.
    const long long bytesPerSet = (long long)((bitDepth() + 7) / 8) * channelCount();
    return bytesPerSet > 0 ? m_sampleDataByteCount / bytesPerSet : 0;
}

QString readElementTextNode(const QDomDocument &document, const QString &tagName)
{
    // The search covers the whole document at any depth, and the first match in document order is
    // used.
    const QDomNodeList nodes = document.elementsByTagName(tagName);
    if (nodes.isEmpty()) {
        qCWarning(lcLibrary) << "DeviceXML: no" << tagName << "nodes in xml file";
        return QString();
    }
    return readNodeText(nodes.at(0));
}

QString readNodeText(const QDomNode &node)
{
    // Only the first child is looked at. An element without children yields a null node, which
    // passes neither test and gives an empty text.
    const QDomNode child = node.firstChild();
    if (child.isText() || child.isCharacterData())
        return child.toCharacterData().data();
    return QString();
}

} // namespace Wav
