#include "ingest/jobfile/XmlReaderWriter.h"

#include "LibraryLogging.h"

#include "util/json/VariantBody.h"

#include <QDataStream>

namespace {

// Fixed for every file the program writes and reads; not a secret, only a veil.
const QString scramblePrefix = QStringLiteral("vLm0r");
const QString scrambleSuffix = QStringLiteral("aNt7Qx2k");

// The Qt 4.0 data-stream format the files have always used for variants.
constexpr int variantStreamVersion = 7;

} // namespace

XmlReaderWriter::XmlReaderWriter(int version)
    : m_version(version)
{
}

XmlReaderWriter::~XmlReaderWriter() = default;

bool XmlReaderWriter::fromXML(QDomDocument &, QDomNode &element)
{
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        QDomElement e = child.toElement();
        if (e.tagName() == QLatin1String("value")) {
            const QString key = e.attribute(QStringLiteral("key"));
            const QString type = e.attribute(QStringLiteral("type"));
            const QString text = e.text();
            qCDebug(lcLibrary) << "value:" << key << type << text;
            readValue(key, type, text);
        } else {
            readElement(e);
        }
    }
    return true;
}

void XmlReaderWriter::writeValueNode(
    QDomDocument &document, QDomNode &parent, const QString &key, const QString &type, const QString &value) const
{
    QDomElement node = document.createElement(QStringLiteral("value"));
    node.setAttribute(QStringLiteral("key"), key);
    node.setAttribute(QStringLiteral("type"), type);
    node.appendChild(document.createTextNode(value));
    parent.appendChild(node);
}

void XmlReaderWriter::writeValueNode(
    QDomDocument &document, QDomNode &parent, const QString &key, const QString &value) const
{
    writeValueNode(document, parent, key, QStringLiteral("string"), value);
}

void XmlReaderWriter::writeValueNode(QDomDocument &document, QDomNode &parent, const QString &key, int value) const
{
    writeValueNode(document, parent, key, QStringLiteral("int"), QString::number(value));
}

void XmlReaderWriter::writeValueNode(
    QDomDocument &document, QDomNode &parent, const QString &key, const Media::Timecode &value) const
{
    writeValueNode(document, parent, key, QStringLiteral("timecode"), value.toString(Media::Timecode::FormatColon));
}

void XmlReaderWriter::writeValueNode(
    QDomDocument &document, QDomNode &parent, const QString &key, const Media::FrameRate &value) const
{
    writeValueNode(document, parent, key, QStringLiteral("framerate"), value.toRationalString());
}

void XmlReaderWriter::writeValueNode(
    QDomDocument &document, QDomNode &parent, const QString &key, const QDate &value) const
{
    if (value.isValid())
        writeValueNode(document, parent, key, QStringLiteral("date"), value.toString(Qt::ISODate));
}

void XmlReaderWriter::writeValueNode(
    QDomDocument &document, QDomNode &parent, const QString &key, const TimeInterval &value) const
{
    if (!value.isNull())
        writeValueNode(document, parent, key, QStringLiteral("datetime"), value.toString());
}

void XmlReaderWriter::writeValueNode(
    QDomDocument &document, QDomNode &parent, const QString &key, const QVariant &value) const
{
    if (value.isNull())
        return;
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(variantStreamVersion);
    stream << value;
    writeValueNode(document, parent, key, QStringLiteral("variant"), QString::fromLatin1(bytes.toBase64()));
}

void XmlReaderWriter::writeValueNode(
    QDomDocument &document, QDomNode &parent, const QString &key, const QList<int> &value) const
{
    QStringList parts;
    for (int number : value)
        parts << QString::number(number);
    writeValueNode(document, parent, key, QStringLiteral("int-list"), parts.join(QLatin1Char(',')));
}

int XmlReaderWriter::readInt(const QString &text) const
{
    return text.toInt();
}

Media::Timecode XmlReaderWriter::readTimecode(const QString &text, const Media::FrameRate &rate) const
{
    return Media::Timecode::fromString(text, rate);
}

Media::FrameRate XmlReaderWriter::readFrameRate(const QString &text) const
{
    return Media::FrameRate::fromRationalString(text);
}

QDate XmlReaderWriter::readDate(const QString &text) const
{
    return QDate::fromString(text, Qt::ISODate);
}

TimeInterval XmlReaderWriter::readDateTime(const QString &text) const
{
    TimeInterval interval;
    interval.fromString(text);
    return interval;
}

QVariant XmlReaderWriter::readVariant(const QString &text, const QList<int> &types) const
{
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    if (bytes.size() > maxVariantBytes) {
        qCWarning(lcLibrary) << "readVariant: value too large:" << bytes.size() << "bytes";
        return QVariant();
    }
    QDataStream stream(bytes);
    stream.setVersion(variantStreamVersion);
    QVariant value;
    Util::readCheckedVariant(stream, value);
    if (stream.status() != QDataStream::Ok)
        return QVariant();
    if (!types.isEmpty() && !types.contains(value.userType())) {
        qCWarning(lcLibrary) << "readVariant: unexpected type:" << value.typeName();
        return QVariant();
    }
    qCDebug(lcLibrary) << "readVariant:" << value;
    return value;
}

QList<int> XmlReaderWriter::readIntList(const QString &text) const
{
    QList<int> numbers;
    for (const QString &part : text.split(QLatin1Char(',')))
        numbers << part.toInt();
    return numbers;
}

QString XmlReaderWriter::obf(const QString &text) const
{
    return QString::fromLatin1((scramblePrefix + text + scrambleSuffix).toUtf8().toBase64());
}

QString XmlReaderWriter::unobf(const QString &text) const
{
    QByteArray bytes = QByteArray::fromBase64(text.toUtf8());
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const QString plain = QString::fromUtf8(bytes);
    const int veil = scramblePrefix.size() + scrambleSuffix.size();
    // Too short to carry both: what follows the prefix.
    if (plain.size() < veil)
        return plain.mid(scramblePrefix.size());
    return plain.mid(scramblePrefix.size(), plain.size() - veil);
}
