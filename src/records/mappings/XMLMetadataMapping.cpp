#include "records/mappings/XMLMetadataMapping.h"

#include "records/mappings/XPathTemplates.h"
#include "util/documents/XmlUtils.h"

#include <QObject>

namespace Qorm {

namespace {

const QString valueAttribute = QStringLiteral("value");
const QString contentAttribute = QStringLiteral("content");
const QString customFieldElement = QStringLiteral("customfield");

// The characters of keys a sample may make for each of its bytes, and beyond them: samples of
// the formats read make one or two for each byte, a small one may make many.
constexpr qint64 KeyCharactersPerByte = 16;
constexpr qint64 KeyCharactersAllowed = 64 * 1024;

} // namespace

XMLMetadataMapping::XMLMetadataMapping()
{
    setBaseFormat(AssetIO::ImportExportXML);
}

XMLMetadataMapping::~XMLMetadataMapping() = default;

QString XMLMetadataMapping::import(const QStringList &)
{
    m_reader.clear();
    XmlUtils::addBoundedData(m_reader, importData());
    m_elementPath.clear();
    m_values.clear();
    m_keyCharacters = 0;
    m_keyBudget = KeyCharactersPerByte * importData().size() + KeyCharactersAllowed;
    while (!m_reader.atEnd()) {
        switch (m_reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Every value is keyed by its whole path: a deep sample would grow with its square.
            if (m_elementPath.size() >= XmlUtils::MaximumDepth)
                m_reader.raiseError(XmlUtils::nestingError());
            else
                handleStartElement();
            break;
        case QXmlStreamReader::EndElement:
            handleEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (!m_reader.isWhitespace())
                handleTextElement();
            break;
        default:
            break;
        }
    }
    const QString error = m_reader.hasError() ? getError() : QString();
    m_reader.clear();
    if (!error.isEmpty()) {
        m_values.clear();
        return error;
    }
    setFieldMappingList(createMetadataFieldMappings(m_values));
    return QString();
}

bool XMLMetadataMapping::countKey(const QString &key)
{
    m_keyCharacters += key.size();
    if (m_keyCharacters <= m_keyBudget)
        return true;
    m_reader.raiseError(QObject::tr("The XML document's element paths are too long for its size."));
    return false;
}

void XMLMetadataMapping::handleStartElement()
{
    m_elementPath.append(m_reader.qualifiedName().toString());
    const QXmlStreamAttributes attributes = m_reader.attributes();
    const QXmlStreamAttribute *valueHolder = nullptr;
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (attribute.name() == valueAttribute || attribute.name() == contentAttribute) {
            valueHolder = &attribute;
            break;
        }
    }
    // Made for the first key: an element without attributes, or of value attributes alone,
    // makes none.
    QString path;
    const auto pathOnce = [&path, this] {
        if (path.isNull())
            path = elementPath();
        return path;
    };
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QString name = attribute.name().toString();
        if (!valueHolder) {
            const QString key = QStringLiteral("/%1/@%2").arg(pathOnce(), name);
            if (!countKey(key))
                return;
            mapInsert(key, attribute.value().toString());
        } else if (name != valueAttribute && name != contentAttribute) {
            const QString valueName = valueHolder->name().toString();
            const QString key
                = XPathTemplates::qualifiedAttributePath(pathOnce(), name, attribute.value().toString(), valueName);
            if (!countKey(key))
                return;
            mapInsert(key, valueHolder->value().toString());
        }
    }
}

void XMLMetadataMapping::handleEndElement()
{
    if (!m_elementPath.isEmpty())
        m_elementPath.removeLast();
}

void XMLMetadataMapping::handleTextElement()
{
    const QString key = QLatin1Char('/') + elementPath();
    if (countKey(key))
        mapInsert(key, m_reader.text().toString());
}

QString XMLMetadataMapping::getError()
{
    QString message = QObject::tr("Error Parsing XML");
    switch (m_reader.error()) {
    case QXmlStreamReader::NotWellFormedError:
        message = QObject::tr("XML is not well formed.");
        break;
    case QXmlStreamReader::PrematureEndOfDocumentError:
        message = QObject::tr("Premature End Of XML Document.");
        break;
    case QXmlStreamReader::UnexpectedElementError:
        message = QObject::tr("Unexpected XML Element.");
        break;
    case QXmlStreamReader::CustomError:
        message = m_reader.errorString();
        break;
    default:
        break;
    }
    return QStringLiteral("%1\n%2:%3 %4:%5")
        .arg(message, QObject::tr("Line"), QString::number(m_reader.lineNumber()), QObject::tr("Column"),
            QString::number(m_reader.columnNumber()));
}

void XMLMetadataMapping::mapInsert(const QString &key, const QVariant &value)
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        m_values.insert(key, value);
    else
        it.value() = MetadataFieldMapping::ambiguousSampleValueText();
}

QormXMLMetadataMapping::QormXMLMetadataMapping()
{
    setBaseFormat(AssetIO::ImportExportQormXML);
}

QMap<QString, QString> QormXMLMetadataMapping::defaultFieldsMap() const
{
    return {{QStringLiteral("/qorm/clip/clipname"), QStringLiteral("CLIPNAME")},
        {QStringLiteral("/qorm/clip/comments"), QStringLiteral("COMMENTS")},
        {QStringLiteral("/qorm/file/comments"), QStringLiteral("COMMENTS")},
        {QStringLiteral("/qorm/image/comments"), QStringLiteral("COMMENTS")}};
}

void QormXMLMetadataMapping::setDefaultFields(const QStringList &customFieldNames)
{
    XMLMetadataMapping::setDefaultFields(customFieldNames);
    const QString customPrefix = QStringLiteral("/qorm/clip/custom/customfield[@username=\"");
    for (MetadataFieldMapping &fieldMapping : mutableFieldMappingList()) {
        const QString match = fieldMapping.match();
        if (!match.startsWith(customPrefix))
            continue;
        const QString userName = match.section(QLatin1Char('"'), 1, 1);
        if (customFieldNames.contains(userName))
            fieldMapping.setCustomField(userName);
    }
}

void QormXMLMetadataMapping::handleTextElement()
{
    const int depth = m_elementPath.size();
    if (depth >= 1 && m_elementPath.last() == customFieldElement) {
        m_pendingCustomValue = m_reader.text().toString();
    } else if (depth >= 2 && m_elementPath.last() == valueAttribute
        && m_elementPath.at(depth - 2) == customFieldElement) {
        QVariantList list = m_pendingCustomValue.isValid() ? m_pendingCustomValue.toList() : QVariantList();
        list.append(m_reader.text().toString());
        m_pendingCustomValue = list;
    }
}

void QormXMLMetadataMapping::handleEndElement()
{
    if (!m_elementPath.isEmpty() && m_elementPath.last() == customFieldElement) {
        const QString path = elementPath();
        const QString idKey = QStringLiteral("/%1/@id").arg(path);
        const QString userNameKey = QStringLiteral("/%1/@username").arg(path);
        if (!countKey(idKey) || !countKey(userNameKey))
            return;
        m_values.remove(idKey);
        const QVariant userName = m_values.take(userNameKey);
        if (userName.isValid()) {
            const QString key = XPathTemplates::customFieldPath(path, userName.toString());
            if (!countKey(key))
                return;
            mapInsert(key, m_pendingCustomValue);
        }
        m_pendingCustomValue = QVariant();
    }
    XMLMetadataMapping::handleEndElement();
}

CatDVXMLMetadataMapping::CatDVXMLMetadataMapping()
    : m_defaultFields {{QStringLiteral("/CLIPS/CLIP/NAME"), QStringLiteral("CLIPNAME")},
        {QStringLiteral("/CLIPS/CLIP/TAPE"), QStringLiteral("TAPE")},
        {QStringLiteral("/CLIPS/CLIP/NOTES"), QStringLiteral("COMMENTS")}}
{
    setBaseFormat(AssetIO::ImportExportCatDVXML);
}

void CatDVXMLMetadataMapping::handleStartElement()
{
    const QString localName = m_reader.name().toString();
    if (localName.startsWith(QLatin1String("USER"))) {
        for (const QXmlStreamAttribute &attribute : m_reader.attributes()) {
            if (attribute.name() != QLatin1String("name"))
                continue;
            const QString fieldName = attribute.value().toString();
            const QString segment = XPathTemplates::userFieldSegment(fieldName);
            const QString key = QLatin1Char('/') + elementPath() + QLatin1Char('/') + segment;
            if (countKey(key))
                m_defaultFields.insert(key, fieldName);
            m_elementPath.append(segment);
            return;
        }
    }
    m_elementPath.append(localName);
}

void CatDVXMLMetadataMapping::mapInsert(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
}

FCPXMLMetadataMapping::FCPXMLMetadataMapping()
{
    setBaseFormat(AssetIO::ImportExportFCPXML);
}

QMap<QString, QString> FCPXMLMetadataMapping::defaultFieldsMap() const
{
    QMap<QString, QString> defaults {{QStringLiteral("/xmeml/clip/name"), QStringLiteral("CLIPNAME")},
        {QStringLiteral("/xmeml/clip/logginginfo/scene"), QStringLiteral("SCENE")},
        {QStringLiteral("/xmeml/clip/logginginfo/shottake"), QStringLiteral("TAKE")},
        {QStringLiteral("/xmeml/clip/comments/clipcommenta"), QStringLiteral("COMMENTS")},
        {QStringLiteral("/xmeml/clip/comments/clipcommentb"), QStringLiteral("COMMENTS")}};
    for (int i = 1; i <= 4; ++i)
        defaults.insert(QStringLiteral("/xmeml/clip/comments/mastercomment%1").arg(i), QStringLiteral("COMMENTS"));
    return defaults;
}

EVSXMLMetadataMapping::EVSXMLMetadataMapping()
{
    setBaseFormat(AssetIO::ImportExportEVSXML);
}

QMap<QString, QString> EVSXMLMetadataMapping::defaultFieldsMap() const
{
    return {
        {QStringLiteral("/EVS_Metadatas/Clips_Infos/Clip/XFile_Clip_Infos/XT_ClipName"), QStringLiteral("CLIPNAME")}};
}

} // namespace Qorm
