#include "util/documents/XmlUtils.h"
#include "LibraryLogging.h"

#include <QDateTime>
#include <QDebug>
#include <QDomDocument>

namespace XmlUtils {

namespace {

// The document serialised as UTF-8 with an indentation of 4, without an XML declaration
// the document may hold from parsing: the callers write their own, and a second one would
// make the output ill-formed.
QByteArray serialise(const QDomDocument &document)
{
    QByteArray bytes = document.toByteArray(4);
    const QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.toProcessingInstruction().target() == QLatin1String("xml")
        && bytes.startsWith("<?xml")) {
        const int end = bytes.indexOf("?>");
        if (end >= 0) {
            int cut = end + 2;
            if (cut < bytes.size() && bytes.at(cut) == '\n')
                ++cut;
            bytes.remove(0, cut);
        }
    }
    return bytes;
}

// Index of the ">" closing a document-type declaration at the start of the bytes; an
// internal subset in brackets and quoted identifiers may hold ">" of their own.
int doctypeEnd(const QByteArray &bytes)
{
    char quoteChar = 0;
    int depth = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (quoteChar) {
            if (c == quoteChar)
                quoteChar = 0;
        } else if (c == '"' || c == '\'') {
            quoteChar = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (depth > 0)
                --depth;
        } else if (c == '>' && depth == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

void appendText(QDomDocument &document, QDomNode &node, const QString &text)
{
    node.appendChild(document.createTextNode(text));
}

QDomElement createElement(QDomDocument &document, QDomNode &parent, const QString &tagName)
{
    QDomElement element = document.createElement(tagName);
    parent.appendChild(element);
    return element;
}

QDomElement createTextContainingElement(
    QDomDocument &document, QDomNode &parent, const QString &tagName, const QString &text)
{
    QDomElement element = createElement(document, parent, tagName);
    appendText(document, element, text);
    return element;
}

QDomElement createTextContainingElement(QDomDocument &document, QDomNode &parent, const QString &tagName, int value)
{
    return createTextContainingElement(document, parent, tagName, QString::number(value));
}

QDomElement createTextContainingElement(
    QDomDocument &document, QDomNode &parent, const QString &tagName, const QDateTime &dateTime)
{
    const QString text = dateTime.isValid() ? dateTime.toUTC().toString(Qt::ISODate) : QString();
    return createTextContainingElement(document, parent, tagName, text);
}

QDomElement createAttributeElement(QDomDocument &document, QDomNode &parent, const QString &tagName,
    const QString &attributeName, const QString &attributeValue)
{
    QDomElement element = createElement(document, parent, tagName);
    element.setAttribute(attributeName, attributeValue);
    return element;
}

QString readNodeText(const QDomNode &node)
{
    // QDomNode::isCharacterData() is false for CDATA sections, so each kind is named.
    const QDomNode child = node.firstChild();
    if (child.isText() || child.isCDATASection() || child.isComment() || child.isCharacterData())
        return child.nodeValue();
    return QString();
}

QString readTextContainingElement(const QDomElement &element, const QString &tagName)
{
    const QDomNodeList found = element.elementsByTagName(tagName);
    if (found.isEmpty())
        return QString();
    return readNodeText(found.at(0));
}

QDomElement findImmediateChildElement(const QDomElement &element, const QString &name)
{
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement() && child.nodeName() == name)
            return child.toElement();
    }
    return QDomElement();
}

bool loadDomDocument(QDomDocument &document, const QByteArray &bytes)
{
    QString message;
    int line = 0;
    int column = 0;
    if (!document.setContent(bytes, false, &message, &line, &column)) {
        qCWarning(lcLibrary) << "readXMLFile:" << message << "(" << line << "," << column << ")";
        return false;
    }
    return true;
}

QByteArray docToXMLData(const QDomDocument &document)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + serialise(document);
}

QByteArray docToXMLDataWithoutDOCTYPE(const QDomDocument &document, const QString &encoding)
{
    const QByteArray header = "<?xml version=\"1.0\" encoding=\"" + encoding.toLatin1() + "\"?>";
    QByteArray body = serialise(document);
    if (body.startsWith("<!DOCTYPE")) {
        const int end = doctypeEnd(body);
        body.remove(0, end >= 0 ? end + 1 : body.size());
    }
    return header + body;
}

} // namespace XmlUtils
