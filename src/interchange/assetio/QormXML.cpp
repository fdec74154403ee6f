/*
 * Writes log entries, markers and custom fields as XML and reads them back, from a DOM or straight
 * from bytes. Text that XML cannot hold, or that a reader would drop, travels in an escape form,
 * "_x" with four hex digits and "_": escapeOwnXmlText makes it, unescapeOwnXmlText undoes it, and
 * the two have to change together. Incoming bytes get the same form for raw forbidden characters
 * before the DOM parser sees them. The DOM readers collect their elements through QormXMLEntries,
 * while the byte readers hand over to QormXMLStream.
 */
#include "interchange/assetio/QormXML.h"
#include "LibraryLogging.h"
#include "services/metadata/JSONClient.h"

#include "interchange/assetio/Conversions.h"
#include "interchange/assetio/QormXMLEntries.h"
#include "interchange/assetio/QormXMLStream.h"
#include "services/monitor/ServiceMonitor.h"
#include "util/documents/XmlUtils.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QDomDocument>
#include <QStringList>
#include <QUrl>

namespace AssetIO {

namespace {

// The doctype exists in memory only; qormDocumentBytes leaves it out of the output.
QDomDocument newQormDocument()
{
    return QDomDocument(QDomImplementation().createDocumentType(QStringLiteral("qorm"), QString(), QString()));
}

// No thumbnail gives an empty text, not the bare prefix. With no files host known the prefix is
// empty and just the resource path remains.
QString thumbnailUrl(const QString &thumbnailID)
{
    if (thumbnailID.isEmpty())
        return QString();
    return filesPrefix() + ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, thumbnailID);
}

// Element with text, and attribute, as the format writes them.
QDomElement textElement(QDomDocument &document, QDomNode &parent, const QString &name, const QString &value)
{
    return XmlUtils::createTextContainingElement(document, parent, name, escapeOwnXmlText(value));
}

// XML 1.0 forbids these even as character references, hence the escape form. Surrogates are not
// covered, because they are fine in pairs; callers test for them separately.
bool isEscaped(ushort unit)
{
    return (unit < 0x20 && unit != 0x09 && unit != 0x0A && unit != 0x0D) || unit == 0xFFFE || unit == 0xFFFF;
}

// Lower-case digits are read too, though escapeForm writes upper case.
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// The character of the "_xHHHH_" form at the position, when it is one the writers make; -1
// otherwise.
int escapedAt(const QString &text, int at)
{
    // The form is seven characters long, so this length test covers every index used below.
    if (at + 7 > text.size() || text.at(at) != QLatin1Char('_') || text.at(at + 1) != QLatin1Char('x')
        || text.at(at + 6) != QLatin1Char('_'))
        return -1;
    int value = 0;
    for (int k = 2; k < 6; ++k) {
        const int digit = hexValue(text.at(at + k));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    // Four hex digits stay within 0xFFFF, so the cast loses nothing. "_x0041_" remains plain text,
    // since "A" is never escaped, while "_x005F_" is an underscore.
    const bool made = isEscaped(ushort(value)) || QChar::isSurrogate(uint(value)) || value == '_';
    return made ? value : -1;
}

// Whether the character is written in the escape form wherever it stands.
bool writtenEscaped(const QString &text, int at)
{
    const QChar c = text.at(at);
    // A surrogate needs the escape only without its partner: a low one with no high one before it,
    // or a high one with no low one after it.
    if (isEscaped(c.unicode()) || (c.isLowSurrogate() && !(at > 0 && text.at(at - 1).isHighSurrogate())))
        return true;
    return c.isHighSurrogate() && !(at + 1 < text.size() && text.at(at + 1).isLowSurrogate());
}

// Whether the underscore at the position would begin a form the readers take, as the text is
// written: the form's closing underscore may be the first of the next character's escape form.
bool beginsEscapeForm(const QString &text, int at)
{
    if (at + 7 > text.size())
        return false;
    if (escapedAt(text, at) >= 0)
        return true;
    // Example: the text "_x0001" followed by U+0002 is written with "_x0002_" at its end. Left
    // alone, it would give "_x0001_x0002_", and a reader would take "_x0001_" first. The first
    // underscore therefore has to be escaped, although the text itself holds no complete form.
    QString form = text.mid(at, 6) + QLatin1Char('_');
    return writtenEscaped(text, at + 6) && escapedAt(form, 0) >= 0;
}

// Just the four characters XML counts as white space; a no-break space is ordinary text here.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// True when nothing is left from the position on, so a caller that must tell an empty text apart
// has to test for it.
bool blanksFrom(const QString &text, int from)
{
    for (int i = from; i < text.size(); ++i) {
        if (!isBlank(text.at(i)))
            return false;
    }
    return true;
}

// A text of blanks only whose first blank is in the escape form: XML readers take a text of
// blanks alone for the layout between elements and drop it, so the writers write it so.
int blankFormAt(const QString &text)
{
    // Exactly seven characters pass too: "_x0020_" alone is a single space. Blank codes are not
    // among those escapedAt takes, so this form counts only at the start and with nothing but
    // blanks behind it; "_x0020_a" is read literally.
    if (text.size() < 7 || text.at(0) != QLatin1Char('_') || text.at(1) != QLatin1Char('x')
        || text.at(6) != QLatin1Char('_') || !blanksFrom(text, 7))
        return -1;
    int value = 0;
    for (int k = 2; k < 6; ++k) {
        const int digit = hexValue(text.at(k));
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return isBlank(QChar(ushort(value))) ? value : -1;
}

// Padding to four digits keeps the form at its fixed length: 1 becomes "_x0001_".
QString escapeForm(ushort unit)
{
    return QLatin1String("_x") + QString::number(unit, 16).rightJustified(4, QLatin1Char('0')).toUpper()
        + QLatin1Char('_');
}

// Every element of the name below the node, in document order.
QList<QDomElement> elementsNamed(const QDomNodeList &nodes)
{
    // A QDomNodeList follows later changes to the document; the copied list stays as it is.
    QList<QDomElement> elements;
    for (int i = 0; i < nodes.size(); ++i)
        elements << nodes.at(i).toElement();
    return elements;
}

// A container inside another of its name is read with the outer one.
bool insideElementNamed(const QDomElement &element, const QString &name)
{
    // The walk starts at the parent, so the element does not count as inside itself, and ends at
    // the document node, which is no element.
    for (QDomNode node = element.parentNode(); node.isElement(); node = node.parentNode()) {
        if (node.nodeName() == name)
            return true;
    }
    return false;
}

} // namespace

QString escapeOwnXmlText(const QString &text)
{
    // One escaped blank is enough to keep the text from being all blanks: two spaces become
    // "_x0020_" and a space.
    if (!text.isEmpty() && blanksFrom(text, 0))
        return escapeForm(text.at(0).unicode()) + text.mid(1);
    // Stays null until the first change, when the part before it is copied over. A text that needs
    // no escape is returned as it came, without being rebuilt.
    QString written;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const bool escape = !pair && (isEscaped(c.unicode()) || c.isSurrogate());
        // Literal text that looks like a form must survive reading: "_x0001_" is written
        // "_x005F_x0001_". The blank form is tested at the start only, the one place where the
        // reader accepts it; a literal "_x0020_" becomes "_x005F_x0020_".
        const bool underscore
            = c == QLatin1Char('_') && (beginsEscapeForm(text, i) || (i == 0 && blankFormAt(text) >= 0));
        if ((escape || underscore) && written.isNull())
            written = text.left(i);
        if (escape)
            written += escapeForm(c.unicode());
        else if (underscore)
            written += QLatin1String("_x005F_");
        else if (!written.isNull())
            written += c;
        // The low half is taken together with the high one. Left to the next round, it would look
        // like a lone surrogate and be escaped.
        if (pair) {
            ++i;
            if (!written.isNull())
                written += text.at(i);
        }
    }
    return written.isNull() ? text : written;
}

QString unescapeOwnXmlText(const QString &text)
{
    // Has to come before the scan, because escapedAt refuses the codes of blanks. Only the first
    // blank is in the form, so the rest is copied.
    const int blank = blankFormAt(text);
    if (blank >= 0)
        return QChar(ushort(blank)) + text.mid(7);
    // Finds the first real form; ordinary underscores are passed over, and a text without a form
    // is returned unchanged.
    int at = text.indexOf(QLatin1Char('_'));
    while (at >= 0 && escapedAt(text, at) < 0)
        at = text.indexOf(QLatin1Char('_'), at + 1);
    if (at < 0)
        return text;
    QString read = text.left(at);
    for (int i = at; i < text.size(); ++i) {
        // The step of 6 and the loop's own increment pass the whole form. A restored underscore is
        // not looked at again, so "_x005F_x0001_" gives "_x0001_" and not U+0001.
        const int value = escapedAt(text, i);
        if (value >= 0) {
            read += QChar(ushort(value));
            i += 6;
        } else {
            read += text.at(i);
        }
    }
    return read;
}

// An XML parser refuses a document with raw control characters, so each is replaced by its form:
// the byte 0x01 becomes "_x0001_". The texts then still have to go through unescapeOwnXmlText
// after parsing.
QByteArray ownXmlBytes(const QByteArray &bytes)
{
    const uchar *const data = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    // The unit a raw character at i stands for when the format has to escape it; -1 otherwise.
    const auto raw = [data, size](int i) {
        // The length test below keeps a sequence cut off at the end of the bytes from being read
        // past the end.
        const uchar b = data[i];
        if (b < 0x20)
            return b != 0x09 && b != 0x0A && b != 0x0D ? int(b) : -1;
        // U+FFFE and U+FFFF in UTF-8.
        if (b == 0xEF && i + 2 < size && data[i + 1] == 0xBF && (data[i + 2] == 0xBE || data[i + 2] == 0xBF))
            return data[i + 2] == 0xBE ? 0xFFFE : 0xFFFF;
        return -1;
    };
    // Most bytes are neither a control nor the lead of U+FFFE or U+FFFF.
    const auto plain = [](uchar b) { return b >= 0x20 ? b != 0xEF : b == 0x09 || b == 0x0A || b == 0x0D; };
    // The format is written in UTF-8; a document of another encoding is left to the parser: in
    // UTF-16 or UTF-32 a zero byte is half a character, in GB18030 EF BF BE one and a half.
    if (!XmlUtils::readsAsUtf8(bytes))
        return bytes;
    int first = 0;
    // The quick test lets through 0xEF, which also begins allowed characters, and raw() then
    // decides. With nothing to replace, the input is returned without building a copy.
    for (; first < size; ++first) {
        if (!plain(data[first]) && raw(first) >= 0)
            break;
    }
    if (first >= size)
        return bytes;
    QByteArray read = bytes.left(first);
    for (int i = first; i < size; ++i) {
        const int unit = raw(i);
        if (unit < 0) {
            read += char(data[i]);
            continue;
        }
        // U+FFFE and U+FFFF take three bytes, so two more are skipped after them; a control
        // character is a single byte.
        read += QByteArray("_x") + QByteArray::number(unit, 16).rightJustified(4, '0').toUpper() + '_';
        if (unit > 0xFF)
            i += 2;
    }
    return read;
}

QString timecodeText(const Media::Timecode &timecode)
{
    return timecode.toString(Media::Timecode::FormatWithRate);
}

// Readers choose their path by this number: markerListFromXML looks for "logentries" only in
// version 1.
QDomElement createQormRootElement(QDomDocument &document)
{
    return XmlUtils::createAttributeElement(
        document, document, QStringLiteral("qorm"), QStringLiteral("version"), QStringLiteral("2"));
}

// A missing or non-numeric version gives 0, which readers treat as any version other than 1.
int getQormXMLVersion(const QDomDocument &document)
{
    bool isNumber = false;
    const int version = document.documentElement().attribute(QStringLiteral("version")).toInt(&isNumber, 10);
    return isNumber ? version : 0;
}

// The host is looked up on each call, so an address reflects the service known at that moment.
// With a host the result ends in a slash; without one it is empty and a warning is logged.
QString filesPrefix()
{
    const QHostAddress host = ServiceMonitor::instance()->host(Qorm::FilesHttpService).address;
    if (host.isNull()) {
        qCWarning(lcLibrary) << "no files http server is known: resource addresses are left without a host";
        return QString();
    }
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.toString());
    url.setPort(Metadata::JSONClient::filesHttpPort());
    url.setPath(QStringLiteral("/"));
    return url.toString(QUrl::FullyEncoded);
}

// A record without values gets no "custom" element at all.
void customToXML(
    QDomDocument &document, QDomNode &parent, const Qorm::CustomSystemData &record, const QMap<QString, QString> &names)
{
    const QMap<QString, QVariant> values = record.customData();
    if (values.isEmpty())
        return;
    QDomElement custom = XmlUtils::createElement(document, parent, QStringLiteral("custom"));
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QDomElement field = XmlUtils::createAttributeElement(
            document, custom, QStringLiteral("customfield"), QStringLiteral("id"), escapeOwnXmlText(it.key()));
        // A field without a supplied name is still written, with its id alone; customFromXML then
        // uses the id as the key.
        const auto name = names.constFind(it.key());
        if (name != names.constEnd())
            field.setAttribute(QStringLiteral("username"), escapeOwnXmlText(*name));
        else
            qCWarning(lcLibrary) << "AssetIO::customToXML: no custom field name supplied for" << it.key();
        const QVariant &value = it.value();
        const int type = value.userType();
        if (type == QMetaType::QStringList || type == QMetaType::QVariantList) {
            const QStringList list = value.toStringList();
            // Only two or more items become "value" elements. A single item is written as plain
            // text and so is read back as a string, not as a list. For an empty list value(0)
            // gives an empty string.
            if (list.size() >= 2) {
                for (const QString &element : list)
                    textElement(document, field, QStringLiteral("value"), element);
            } else {
                XmlUtils::appendText(document, field, escapeOwnXmlText(list.value(0)));
            }
        } else {
            XmlUtils::appendText(document, field, escapeOwnXmlText(value.toString()));
        }
    }
}

namespace {

// A field as collected, with its text and values still escaped. They are unescaped once complete,
// as a text can come in several nodes with an element between them.
struct CustomField
{
    QString key;
    QString text;
    QStringList values;
};

// The fields below the node, as the block reads them: a field belongs to the nearest "custom"
// round it (one inside is a block of its own), a value to the nearest field, a text to the
// nearest field or value. Each text is taken once, however the elements nest.
void readCustomFields(const QDomNode &node, QVector<CustomField> &fields, int field, int value)
{
    // Field and value are indexes, with -1 for none. References would not do: the recursion
    // appends to the vector, which may move its elements.
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isText()) {
            if (value >= 0)
                fields[field].values[value] += child.nodeValue();
            else if (field >= 0)
                fields[field].text += child.nodeValue();
            continue;
        }
        if (!child.isElement())
            continue;
        const QString name = child.nodeName();
        // A nested block is skipped whole. The first call must therefore get the "custom" element
        // itself; given its parent, it would find no fields.
        if (name == QLatin1String("custom"))
            continue;
        if (name == QLatin1String("customfield")) {
            const QDomElement element = child.toElement();
            const QString userName = element.attribute(QStringLiteral("username"));
            // The user name wins over the id as the key. Values written by id thus come back under
            // their names wherever a name was supplied.
            fields.append({unescapeOwnXmlText(userName.isEmpty() ? element.attribute(QStringLiteral("id")) : userName),
                QString(), {}});
            readCustomFields(child, fields, fields.size() - 1, -1);
        } else if (name == QLatin1String("value") && field >= 0) {
            // The new value starts empty and gathers its text in the recursion. A "value" outside
            // any field does not get here and is walked through like an unknown element.
            fields[field].values.append(QString());
            readCustomFields(child, fields, field, fields.at(field).values.size() - 1);
        } else {
            // Other elements are transparent: text inside them still goes to the field or value
            // around them.
            readCustomFields(child, fields, field, value);
        }
    }
}

} // namespace

QMap<QString, QVariant> customFromXML(const QDomElement &element)
{
    QVector<CustomField> fields;
    readCustomFields(element, fields, -1, -1);
    QMap<QString, QVariant> values;
    // Fields without a key are dropped, and of two with the same key the later one replaces the
    // earlier.
    for (const CustomField &field : qAsConst(fields)) {
        if (field.key.isEmpty())
            continue;
        QStringList list;
        // Empty values are left out: "a" and an empty one give a list of just "a". If none
        // remains, the field's own text is used; otherwise that text, often mere layout, is
        // ignored.
        for (const QString &item : field.values) {
            if (!item.isEmpty())
                list << unescapeOwnXmlText(item);
        }
        if (list.isEmpty())
            values.insert(field.key, unescapeOwnXmlText(field.text));
        else
            values.insert(field.key, list);
    }
    return values;
}

// The element is named "marker", so markerListFromXML reads it back; the log-entry readers look
// for "logentry". Free text goes through the escape, while times, rating and colour are written
// directly.
void logEntryToXML(QDomDocument &document, QDomNode &parent, const Qorm::LogEntryData &entry, ExportOptions options)
{
    QDomElement marker = XmlUtils::createElement(document, parent, QStringLiteral("marker"));
    textElement(document, marker, QStringLiteral("thumbnail"), thumbnailUrl(entry.thumbnailID()));
    XmlUtils::createTextContainingElement(document, marker, QStringLiteral("in"), timecodeText(entry.inTime()));
    XmlUtils::createTextContainingElement(document, marker, QStringLiteral("out"), timecodeText(entry.outTime()));
    textElement(document, marker, QStringLiteral("name"), entry.name());
    textElement(document, marker, QStringLiteral("comment"), entry.comment());
    XmlUtils::createTextContainingElement(document, marker, QStringLiteral("rating"), entry.rating());
    // An entry without a valid colour gets no "color" element.
    if (entry.color().isValid()) {
        XmlUtils::createTextContainingElement(
            document, marker, QStringLiteral("color"), markerColorToUserString(entry.color()));
    }
    if (options.exportAssetCustomMetadata)
        customToXML(document, marker, entry, options.logEntryCustomFields);
}

void logEntriesToXML(
    QDomDocument &document, QDomNode &parent, const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    // Nothing is written in this case, not even an empty container.
    if (entries.isEmpty() || !options.exportMarkers)
        return;
    QDomElement markers = XmlUtils::createElement(document, parent, QStringLiteral("markers"));
    // The first entry's capture id stands for the whole list, so the entries should belong to one
    // capture; differing ids further on are not written. An id of zero or less leaves the element
    // out.
    if (entries.constFirst().captureID() > 0)
        XmlUtils::createTextContainingElement(
            document, markers, QStringLiteral("capture"), entries.constFirst().captureID());
    for (const Qorm::LogEntryData &entry : entries)
        logEntryToXML(document, markers, entry, options);
}

// Uses the same container name as logEntriesToXML, so a clip with both has two "markers" elements.
// These markers have a single timecode instead of in and out, and take their field names from
// markerCustomFields.
void markerListToXML(
    QDomDocument &document, QDomNode &parent, const QList<Qorm::OldCaptureMarker> &markers, ExportOptions options)
{
    if (markers.isEmpty() || !options.exportMarkers)
        return;
    QDomElement container = XmlUtils::createElement(document, parent, QStringLiteral("markers"));
    if (markers.constFirst().captureID() > 0)
        XmlUtils::createTextContainingElement(
            document, container, QStringLiteral("capture"), markers.constFirst().captureID());
    for (const Qorm::OldCaptureMarker &marker : markers) {
        QDomElement element = XmlUtils::createElement(document, container, QStringLiteral("marker"));
        XmlUtils::createTextContainingElement(
            document, element, QStringLiteral("timecode"), timecodeText(marker.time()));
        textElement(document, element, QStringLiteral("comment"), marker.comment());
        XmlUtils::createTextContainingElement(
            document, element, QStringLiteral("color"), markerColorToUserString(marker.color()));
        if (options.exportAssetCustomMetadata)
            customToXML(document, element, marker, options.markerCustomFields);
    }
}

QByteArray qormDocumentBytes(const QDomDocument &document)
{
    return XmlUtils::docToXMLDataWithoutDOCTYPE(document, QStringLiteral("UTF-8"));
}

// The caller's document is replaced before parsing, so its former content is gone even when
// loading fails.
bool loadQormDocument(QDomDocument &document, const QByteArray &bytes, QString *message)
{
    document = newQormDocument();
    return XmlUtils::loadDomDocument(document, ownXmlBytes(bytes), message);
}

// With no entries, or with exportMarkers off, the result is still a document: the root with its
// version and nothing inside.
QByteArray logEntriesToXML(const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    QDomDocument document = newQormDocument();
    QDomElement root = createQormRootElement(document);
    logEntriesToXML(document, root, entries, options);
    return qormDocumentBytes(document);
}

// The same document, since log entries are already written as "marker" elements.
QByteArray markerListToXML(const QList<Qorm::LogEntryData> &entries, ExportOptions options)
{
    return logEntriesToXML(entries, options);
}

// Another version is only logged and reading goes on. An entry that logEntryFromTexts refuses is
// left out and the others are kept.
QList<Qorm::LogEntryData> logEntriesFromXML(const QDomElement &container, int version)
{
    if (version != 1)
        qCWarning(lcLibrary) << "logEntriesFromXML: unexpected XML version:" << version;
    QormXMLEntries::EntryWalk walk(QStringLiteral("logentry"));
    walk.walkChildren(container);
    QList<Qorm::LogEntryData> entries;
    for (const QormXMLEntries::EntryWalk::Found &found : qAsConst(walk.entries)) {
        Qorm::LogEntryData entry;
        if (QormXMLEntries::logEntryFromTexts(found.element, walk.texts(found), entry))
            entries << entry;
    }
    return entries;
}

QList<Qorm::LogEntryData> markerListFromXML(const QDomElement &container, int version)
{
    QormXMLEntries::EntryWalk walk(QStringLiteral("marker"));
    walk.walkChildren(container);
    QList<Qorm::LogEntryData> entries;
    for (const QormXMLEntries::EntryWalk::Found &found : qAsConst(walk.entries)) {
        Qorm::LogEntryData entry;
        // Filled by the call but not used for the list; a caller that needs it reads single
        // elements with markerFromXML.
        bool capture = false;
        if (QormXMLEntries::markerFromTexts(found.element, walk.texts(found), version, entry, capture))
            entries << entry;
    }
    return entries;
}

// Collects the texts of this one element; the list readers take them from a walk over the whole
// container instead.
bool logEntryFromXML(const QDomElement &element, Qorm::LogEntryData &entry)
{
    return QormXMLEntries::logEntryFromTexts(element, QormXMLEntries::textsOf(element), entry);
}

bool markerFromXML(const QDomElement &element, int version, Qorm::LogEntryData &entry, bool &capture)
{
    return QormXMLEntries::markerFromTexts(element, QormXMLEntries::textsOf(element), version, entry, capture);
}

QList<Qorm::LogEntryData> logEntriesFromXML(const QDomDocument &document)
{
    // Exactly one container is expected: with none, or with two, the result is empty.
    const QDomNodeList containers = document.elementsByTagName(QStringLiteral("logentries"));
    if (containers.size() != 1)
        return {};
    return logEntriesFromXML(containers.at(0).toElement(), getQormXMLVersion(document));
}

QList<Qorm::LogEntryData> markerListFromXML(const QDomDocument &document)
{
    const int version = getQormXMLVersion(document);
    // In version 1 the first "logentries" container takes precedence and "markers" are then not
    // looked at. Without one, the search below runs as for other versions.
    if (version == 1) {
        const QDomNodeList logEntries = document.elementsByTagName(QStringLiteral("logentries"));
        if (!logEntries.isEmpty())
            return logEntriesFromXML(logEntries.at(0).toElement(), 1);
    }
    // A clip written with log entries and capture markers holds two containers; each is read.
    QList<Qorm::LogEntryData> entries;
    for (const QDomElement &container : elementsNamed(document.elementsByTagName(QStringLiteral("markers")))) {
        if (!insideElementNamed(container, QStringLiteral("markers")))
            entries << markerListFromXML(container, version);
    }
    return entries;
}

namespace {

// The caller's error text is overwritten on success too. An error does not stop the reading here:
// the document is returned either way and goes on to the list functions.
QormXMLStream::Document containersOf(const QByteArray &bytes, QString *error)
{
    QormXMLStream::Document document = QormXMLStream::read(bytes, QormXMLStream::Containers);
    if (error)
        *error = document.error;
    return document;
}

} // namespace

// No QDomDocument is built in this function, and the bytes do not pass through ownXmlBytes here.
QList<Qorm::LogEntryData> logEntriesFromXML(const QByteArray &bytes, QString *error)
{
    return QormXMLStream::logEntries(containersOf(bytes, error));
}

QList<Qorm::LogEntryData> markerListFromXML(const QByteArray &bytes, QString *error)
{
    return QormXMLStream::markerList(containersOf(bytes, error));
}

} // namespace AssetIO
