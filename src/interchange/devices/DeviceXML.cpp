/*
 * Reads camera card sidecars into QDom documents and looks values up in them in two ways. Element
 * and Elements chain queries from a root checked by document(); a failed step gives a null element
 * or an invalid set that later steps pass on, so a caller need test just the end of the chain. The
 * path functions parse a short text into an ElementMatch, search the whole document for its tag
 * and warn when the tag or attribute is not there. Both ways give plain text, which parseDateTime
 * and parseFrameRate can turn into values.
 */
#include "interchange/devices/DeviceXML.h"

#include "LibraryLogging.h"

#include "util/documents/XmlUtils.h"
#include "util/files/FileUtils.h"

#include <QFile>
#include <QFileInfo>

namespace DeviceXML {

namespace {

// Text, CDATA sections and comments; QDom answers isCharacterData for plain character data only.
bool isCharacterData(const QDomNode &node)
{
    return node.isCharacterData() || node.isText() || node.isCDATASection() || node.isComment();
}

QList<QDomElement> childElements(const QDomElement &parent, const QString &tag)
{
    QList<QDomElement> result;
    // Looks at direct children only, so a tag of the same name deeper down is left out, unlike
    // with elementsByTagName.
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        result << child;
    return result;
}

// Copies the nodes into a plain list in document order, so that callers can use range-for on
// elements.
QList<QDomElement> toElements(const QDomNodeList &nodes)
{
    QList<QDomElement> result;
    result.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i)
        result << nodes.at(i).toElement();
    return result;
}

} // namespace

// Tells three cases apart: a null element gives no value, <a/> gives an empty string, and
// <a><b/></a> gives no value because its first child is an element. Only the first child is read,
// so <a>x<b/>y</a> gives "x".
Maybe<QString> Element::text() const
{
    if (m_element.isNull())
        return {};
    if (!m_element.hasChildNodes())
        return QString();
    const QDomNode first = m_element.firstChild();
    if (isCharacterData(first))
        return first.nodeValue();
    return {};
}

Maybe<QString> Element::attribute(const QString &name) const
{
    if (m_element.isNull())
        return {};
    // A missing attribute still gives a value, the empty string; no value at all means that the
    // element itself is null.
    return m_element.attribute(name);
}

Elements Element::all(const QString &tag) const
{
    if (m_element.isNull())
        return Elements();
    return Elements(childElements(m_element, tag));
}

Element Element::only(const QString &tag) const
{
    if (m_element.isNull())
        return Element();
    // Searches every depth below the element, not just its children. In <a><b/><c><b/></c></a> the
    // tag b occurs twice, so only("b") on a is null where first("b") gives the direct child.
    const QDomNodeList nodes = m_element.elementsByTagName(tag);
    if (nodes.size() != 1)
        return Element();
    return Element(nodes.at(0).toElement());
}

Element Element::first(const QString &tag) const
{
    if (m_element.isNull())
        return Element();
    return Element(m_element.firstChildElement(tag));
}

Elements Elements::all(const QString &tag) const
{
    if (!m_valid)
        return Elements();
    // Joins the children of each member in member order. A member without such children adds
    // nothing, so the result may be empty and still valid, which is not the same as a failed
    // query.
    QList<QDomElement> result;
    for (const QDomElement &member : m_elements)
        result += childElements(member, tag);
    return Elements(result);
}

Elements Elements::only(const QString &tag) const
{
    if (!m_valid)
        return Elements();
    QList<QDomElement> result;
    for (const QDomElement &member : m_elements) {
        const QDomNodeList nodes = member.elementsByTagName(tag);
        // One member with none or several of the tag fails the whole set. A valid result therefore
        // has one entry per member, at the same index.
        if (nodes.size() != 1)
            return Elements();
        result << nodes.at(0).toElement();
    }
    return Elements(result);
}

Elements Elements::withoutAttribute(const QString &name) const
{
    if (!m_valid)
        return Elements();
    QList<QDomElement> result;
    for (const QDomElement &member : m_elements) {
        // An attribute that is present but empty counts as present, so its element is dropped too.
        if (!member.hasAttribute(name))
            result << member;
    }
    return Elements(result);
}

Maybe<QStringList> Elements::text() const
{
    if (!m_valid)
        return {};
    QStringList texts;
    for (const QDomElement &member : m_elements) {
        const Maybe<QString> text = Element(member).text();
        // All or nothing, so that the texts line up with the members by index. An empty element
        // does not fail the query; it adds an empty string.
        if (!text)
            return {};
        texts << text.value();
    }
    return texts;
}

Maybe<QStringList> Elements::attribute(const QString &name) const
{
    if (!m_valid)
        return {};
    QStringList values;
    for (const QDomElement &member : m_elements) {
        if (member.isNull())
            return {};
        // A member without the attribute adds an empty string, which keeps the values at the same
        // indexes as the members.
        values << member.attribute(name);
    }
    return values;
}

Maybe<QList<Element>> Elements::toList() const
{
    if (!m_valid)
        return {};
    QList<Element> result;
    for (const QDomElement &member : m_elements)
        result << Element(member);
    return result;
}

bool ElementMatch::operator==(const ElementMatch &other) const
{
    return element == other.element && attributeName == other.attributeName && attributeValue == other.attributeValue
        && valueAttribute == other.valueAttribute;
}

// Shows the match as XML with X at the place the value is read from. Element Clip with id=1 and
// value attribute dur gives <Clip id='1' dur='X'/>; without the value attribute it gives <Clip
// id='1'>X</Clip>.
QString ElementMatch::toString() const
{
    if (element.isEmpty())
        return QString();
    QString text = QStringLiteral("<%1").arg(element);
    // Both texts go into one arg call, so a "%2" inside the name is not replaced by the value.
    if (!attributeName.isEmpty())
        text += QStringLiteral(" %1='%2'").arg(attributeName, attributeValue);
    if (!valueAttribute.isEmpty())
        text += QStringLiteral(" %1='X'/>").arg(valueAttribute);
    else
        text += QStringLiteral(">X</%1>").arg(element);
    return text;
}

Element document(const QDomDocument &document, const QString &rootTag)
{
    // The null document that readClipData returns on failure has a null root with an empty tag
    // name. It ends as a null Element here for any non-empty rootTag, so callers need no separate
    // test for a failed read.
    const QDomElement root = document.documentElement();
    if (root.tagName() != rootTag)
        return Element();
    return Element(root);
}

QDomDocument readClipData(const QString &path)
{
    qCDebug(lcLibrary) << "\nreadClipData:" << path << "\n";
    QDomDocument document;
    if (!QFile::exists(path)) {
        qCWarning(lcLibrary) << "DeviceXML: didn't find clips xml file:" << path;
        return document;
    }
    // A FIFO or a device named like a sidecar would hold the scan for good: only a regular file is read.
    QFile file;
    if (!FileUtils::openRegularFile(file, path)) {
        qCWarning(lcLibrary) << "DeviceXML: couldn't open clips xml file:" << path;
        return document;
    }
    // Read one byte past the limit, so a file that grows while it is read is caught as well.
    const QByteArray bytes = FileUtils::readAtMost(file, MaxClipDataBytes + 1);
    // The limit is 16777216 bytes and at most 16777217 are read: a file of exactly the limit
    // passes, while a longer one yields the extra byte and is refused.
    if (bytes.size() > MaxClipDataBytes) {
        qCWarning(lcLibrary) << "DeviceXML: clips xml file too large:" << path;
        return document;
    }
    // What parses before a fault is kept, as the cards' readers always had it.
    QString error;
    if (!XmlUtils::loadDomDocument(document, bytes, &error))
        qCWarning(lcLibrary) << "DeviceXML: couldn't parse clips xml file:" << path << error;
    return document;
}

// Unlike Element::text, this gives an empty string for a null node, an empty node and a node that
// starts with a child element alike.
QString readNodeText(const QDomNode &node)
{
    const QDomNode first = node.firstChild();
    if (first.isNull() || !isCharacterData(first))
        return QString();
    return first.nodeValue();
}

QString readElementTextNode(const QDomDocument &document, const QString &tag)
{
    const QDomNodeList nodes = document.elementsByTagName(tag);
    if (nodes.isEmpty()) {
        qCWarning(lcLibrary) << "DeviceXML: no" << tag << "nodes in xml file";
        return QString();
    }
    // The first node in document order is used, at whatever depth it stands; later ones are
    // ignored.
    return readNodeText(nodes.at(0));
}

// The quiet flag silences just the warning about a missing attribute. A missing tag is still
// logged, and an element with no attributes at all gives an empty string without a warning either
// way.
QString readElementAttribute(const QDomDocument &document, const QString &tag, const QString &attribute, bool quiet)
{
    const QDomNodeList nodes = document.elementsByTagName(tag);
    if (nodes.isEmpty()) {
        qCWarning(lcLibrary) << "DeviceXML: no" << tag << "nodes";
        return QString();
    }
    const QDomElement element = nodes.at(0).toElement();
    if (!element.hasAttributes())
        return QString();
    if (element.hasAttribute(attribute))
        return element.attribute(attribute);
    if (!quiet)
        qCWarning(lcLibrary) << "DeviceXML: no" << attribute << "attribute on" << tag << "element";
    return QString();
}

// Accepts both ways of writing a value: <Duration>120</Duration> and <Duration value="120"/> each
// give "120". Text wins when both are there. When the tag is missing, both lookups log it.
QString readElementTextValue(const QDomDocument &document, const QString &tag)
{
    const QString text = readElementTextNode(document, tag);
    if (!text.isEmpty())
        return text;
    return readElementAttribute(document, tag, QStringLiteral("value"), true);
}

int countNodes(const QDomDocument &document, const QString &tag)
{
    return document.elementsByTagName(tag).size();
}

// Splits a path into its parts. "Clip:dur" gives element Clip and value attribute dur; "Clip
// id='1' dur" gives element Clip, attribute id with value 1, and value attribute dur. The split on
// spaces comes before the quotes are removed, so an attribute value must not contain a space.
ElementMatch extractElementMatch(const QString &path)
{
    ElementMatch match;
    const QString trimmed = path.trimmed();
    QString head = trimmed;
    QStringList terms;
    if (trimmed.contains(QLatin1Char(' '))) {
        terms = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        head = terms.isEmpty() ? QString() : terms.takeFirst();
    }
    match.element = head;
    if (head.contains(QLatin1Char(':'))) {
        const QStringList pieces = head.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // value(0) rather than at(0), because a head of ":" alone leaves no pieces; the element is
        // then empty and the match invalid.
        match.element = pieces.value(0);
        if (pieces.size() >= 2)
            match.valueAttribute = pieces.at(1);
    }
    for (QString term : qAsConst(terms)) {
        term.remove(QLatin1Char('"'));
        term.remove(QLatin1Char('\''));
        term.remove(QLatin1Char('?'));
        // Empty pieces are skipped, so "dur=?" has become "dur=" by now and yields the single
        // piece dur, the value attribute. When two terms are of the same kind the later one wins,
        // and a term with three or more pieces is ignored.
        const QStringList pieces = term.split(QLatin1Char('='), Qt::SkipEmptyParts);
        if (pieces.size() == 2) {
            match.attributeName = pieces.at(0);
            match.attributeValue = pieces.at(1);
        } else if (pieces.size() == 1) {
            match.valueAttribute = pieces.at(0);
        }
    }
    return match;
}

QString extractXMLValue(const QDomDocument &document, const QString &path)
{
    const ElementMatch match = extractElementMatch(path);
    if (match.element.isEmpty())
        return QString();
    return extractXMLValue(document, match);
}

QString extractXMLValue(const QDomDocument &document, const ElementMatch &match)
{
    if (document.isNull() || match.element.isEmpty())
        return QString();
    const QList<QDomElement> elements = toElements(document.elementsByTagName(match.element));
    if (elements.isEmpty()) {
        qCWarning(lcLibrary) << "DeviceXML: no" << match.element << "nodes";
        return QString();
    }
    QDomElement chosen;
    if (match.matchingOnAttribute()) {
        for (const QDomElement &element : elements) {
            // hasAttribute is asked first because attribute() gives an empty string for a missing
            // attribute, which would equal an empty wanted value.
            if (element.hasAttribute(match.attributeName)
                && element.attribute(match.attributeName) == match.attributeValue) {
                chosen = element;
                break;
            }
        }
        // There is no fallback to the first element: a condition that nothing meets gives an empty
        // result.
        if (chosen.isNull()) {
            qCWarning(lcLibrary) << "DeviceXML: no" << match.element << "nodes with attribute" << match.attributeName
                                 << "=" << match.attributeValue;
            return QString();
        }
    } else {
        chosen = elements.first();
    }
    if (match.valueAttribute.isEmpty())
        return readNodeText(chosen);
    if (chosen.hasAttribute(match.valueAttribute))
        return chosen.attribute(match.valueAttribute);
    qCWarning(lcLibrary) << "DeviceXML: no" << match.element << "nodes with attribute" << match.valueAttribute;
    return QString();
}

QVariant extractXMLValue(const QDomDocument &document, const ElementMatch &match, QVariant::Type type)
{
    const QString text = extractXMLValue(document, match);
    // A missing value and an empty one look the same here; both give an invalid variant.
    if (text.isEmpty())
        return QVariant();
    // Dates go through parseDateTime so that the result is in UTC. Text that is no date gives a
    // valid variant holding an invalid QDateTime, so the date itself has to be tested.
    if (type == QVariant::DateTime)
        return QVariant(parseDateTime(text));
    QVariant value(text);
    // canConvert compares types and not contents, so the warning below is about a type that no
    // string converts to.
    if (value.canConvert(int(type))) {
        value.convert(int(type));
        return value;
    }
    qCWarning(lcLibrary) << "can't convert" << text << "to" << QVariant::typeToName(int(type));
    return QVariant();
}

QVariant extractXMLValue(const QDomDocument &document, const QString &path, QVariant::Type type)
{
    return extractXMLValue(document, extractElementMatch(path), type);
}

QDateTime parseDateTime(const QString &text)
{
    qCDebug(lcLibrary) << "captured:" << text;
    // "2012-03-04T10:00:00+02:00" becomes 08:00 UTC. Without a zone the machine's own time zone
    // decides the result. Text that does not parse stays an invalid date through toUTC, and the
    // switch serves the log alone.
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    switch (parsed.timeSpec()) {
    case Qt::LocalTime:
        qCDebug(lcLibrary) << "local time";
        break;
    case Qt::UTC:
        qCDebug(lcLibrary) << "utc time";
        break;
    default:
        qCDebug(lcLibrary) << "offset time";
        break;
    }
    const QDateTime utc = parsed.toUTC();
    qCDebug(lcLibrary) << "captured (UTC):" << utc.toString();
    return utc;
}

// Interlaced texts count fields, two to a frame, so "50i" is 25 frames a second and "59.94i" is
// 30000/1001. The drop flag is joined to the 29.97 and 59.94 rates alone and ignored for the
// others. The comparison is exact: "25p" is known, "25" and "25P" are not.
Media::FrameRate parseFrameRate(const QString &text, bool dropFrame)
{
    const int drop = dropFrame ? int(Media::FrameRate::DropFrame) : 0;
    int code = 0;
    if (text == QLatin1String("23.98p") || text == QLatin1String("23.98"))
        code = Media::FrameRate::Rate24000_1001;
    else if (text == QLatin1String("25p") || text == QLatin1String("50i"))
        code = Media::FrameRate::Rate25;
    else if (text == QLatin1String("29.97p") || text == QLatin1String("59.94i"))
        code = Media::FrameRate::Rate30000_1001 | drop;
    else if (text == QLatin1String("50p"))
        code = Media::FrameRate::Rate50;
    else if (text == QLatin1String("59.94p"))
        code = Media::FrameRate::Rate60000_1001 | drop;
    else if (text == QLatin1String("60p"))
        code = Media::FrameRate::Rate60;
    if (code == 0) {
        qCWarning(lcLibrary) << "DeviceXML: unsupported frameRate string:" << text;
        return Media::FrameRate();
    }
    return Media::FrameRate(code);
}

} // namespace DeviceXML
