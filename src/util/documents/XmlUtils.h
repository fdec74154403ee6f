#pragma once

#include <QByteArray>
#include <QString>

class QDateTime;
class QDomDocument;
class QDomElement;
class QDomNode;

// Building and reading DOM documents for the XML files the importers and exporters use.
// The element-making calls create the element in the document, append it to the parent
// and return it.
namespace XmlUtils {

void appendText(QDomDocument &document, QDomNode &node, const QString &text);

QDomElement createElement(QDomDocument &document, QDomNode &parent, const QString &tagName);
QDomElement createTextContainingElement(
    QDomDocument &document, QDomNode &parent, const QString &tagName, const QString &text);
QDomElement createTextContainingElement(QDomDocument &document, QDomNode &parent, const QString &tagName, int value);
// Written in UTC to the second, "yyyy-MM-ddThh:mm:ssZ"; an invalid date-time gives an empty text.
QDomElement createTextContainingElement(
    QDomDocument &document, QDomNode &parent, const QString &tagName, const QDateTime &dateTime);
QDomElement createAttributeElement(QDomDocument &document, QDomNode &parent, const QString &tagName,
    const QString &attributeName, const QString &attributeValue);

// The character data of the node's first child; a null text when that is not character data.
QString readNodeText(const QDomNode &node);
// readNodeText of the first descendant with the tag name; a null text when there is none.
QString readTextContainingElement(const QDomElement &element, const QString &tagName);
// The first direct child element with exactly that name; a null element when there is none.
QDomElement findImmediateChildElement(const QDomElement &element, const QString &name);

// False, with a warning giving the parser's message and position, when the bytes are not
// well-formed. External entities are never fetched.
bool loadDomDocument(QDomDocument &document, const QByteArray &bytes);

// A UTF-8 XML declaration and the document, indented by 4.
QByteArray docToXMLData(const QDomDocument &document);
// The declaration names the given encoding (the bytes are UTF-8 all the same); the
// document-type declaration is left out.
QByteArray docToXMLDataWithoutDOCTYPE(const QDomDocument &document, const QString &encoding);

} // namespace XmlUtils
