#pragma once

#include <QByteArray>
#include <QString>

class QDateTime;
class QDomDocument;
class QDomElement;
class QDomNode;
class QXmlStreamReader;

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

// How far a document from outside may go. The DOM and the query engine recurse once per level,
// on whatever thread reads, so deeper nesting is refused before either meets it; entity
// references and attribute defaults may make at most this much text beyond the document's own.
constexpr int MaximumDepth = 256;
constexpr qint64 MaximumEntityText = 8 * 1024 * 1024; // characters
// The reader compares each attribute of an element with all before it, and every attribute a
// document type declares with each start tag; no format read has elements of more than a few
// dozen.
constexpr int MaximumAttributes = 512;

// Why reading the document would expand it past MaximumEntityText (the entities and attribute
// defaults of its internal DTD subset, or a parameter entity, which is not read); empty when it
// cannot. The document is read in the encoding the parser will read it in, and an entity's
// value with its character references replaced, as the parser keeps it; a document whose
// declaration does not read the same in the encoding it names is refused, and so are entity
// references nested deeper than MaximumDepth. Only the prologue is read unless the subset
// declares something. An entity whose text holds an element of more than MaximumAttributes
// attributes is refused, and so is a subset declaring more attributes than that.
QString entityBoundsError(const QByteArray &bytes);
// Why the document has an element of more than MaximumAttributes attributes; empty when it has
// none. A scan of the bytes (read in the encoding the parser will read them in) that no XML
// reader sees and whose time is linear in their size.
QString attributeBoundsError(const QByteArray &bytes);
// attributeBoundsError, else entityBoundsError: what is refused before any reader sees the bytes.
QString scanBoundsError(const QByteArray &bytes);
// scanBoundsError, else elements nested deeper than MaximumDepth (one streaming pass). A
// document that is not well-formed passes: its reader says so.
QString boundsError(const QByteArray &bytes);
// The error a reader gives for nesting deeper than MaximumDepth.
QString nestingError();
// A streaming reader over the bytes stops at once, with scanBoundsError as its error, when the
// document breaks those bounds; streaming readers do not recurse, so depth is theirs to take.
void applyEntityBounds(QXmlStreamReader &reader, const QByteArray &bytes);

// False, with a warning giving the parser's message and position, when the bytes are not
// well-formed or break the bounds above; what was read before the fault stays in the document.
// Character references and line ends read as XML 1.0 has them (CR LF is LF); text nodes of
// white space alone and attribute defaults from a DTD are left out. External entities are never
// fetched. A caller that asks for the message reports it itself: then nothing is logged here.
bool loadDomDocument(QDomDocument &document, const QByteArray &bytes);
bool loadDomDocument(QDomDocument &document, const QByteArray &bytes, QString *message);

// A UTF-8 XML declaration and the document, indented by 4.
QByteArray docToXMLData(const QDomDocument &document);
// The declaration names the given encoding (the bytes are UTF-8 all the same); the
// document-type declaration is left out.
QByteArray docToXMLDataWithoutDOCTYPE(const QDomDocument &document, const QString &encoding);

} // namespace XmlUtils
