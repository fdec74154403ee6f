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
// The element's text (QDomElement::text) without that of the elements of the tag name below it:
// the text of a record nested there is that record's own.
QString textOutside(const QDomElement &element, const QString &tagName);
// The first direct child element with exactly that name; a null element when there is none.
QDomElement findImmediateChildElement(const QDomElement &element, const QString &name);

// How far a document from outside may go. The DOM and the query engine recurse once per level,
// on whatever thread reads, so deeper nesting is refused before either meets it; entity
// references and attribute defaults may make at most this much text beyond the document's own.
constexpr int MaximumDepth = 256;
constexpr qint64 MaximumEntityText = 8 * 1024 * 1024; // characters
// The reader compares each attribute of an element with all before it; no format read has
// elements of more than a few dozen. Attributes a document type gives an element by default
// count as written.
constexpr int MaximumAttributes = 512;
// The reader looks a prefixed name up through every namespace declaration in scope, written or
// given by default, summed over the open elements: at most this many, resolving a start tag
// costs no more than comparing its attributes.
constexpr int MaximumNamespaces = 256;
// The reader goes through every attribute a document type declares, for any element, at each
// start tag and for each attribute written; the published formats declare a handful.
constexpr int MaximumDeclaredAttributes = 64;

// The characters of an XML document from outside, read once as every reader here then reads
// them: in UTF-32 or UTF-16 when its first bytes say so (as Qt's reader tells them), else in the
// encoding its XML declaration names, else UTF-8. Null, with why in *refused, when the
// declaration names its encoding twice, writes it with a reference, names one this program does
// not read or one the document is not written in (read in the encoding it is read in, the
// declaration must name that encoding; "UTF-16" and "UTF-32" name either byte order), or when
// the bytes are no characters in it or hold U+0000 or halves of characters (in UTF-32 a unit of
// a surrogate's value). A reader given the text (QXmlStreamReader(const QString &),
// addData(const QString &)) keeps to its characters whatever the declaration names.
QString documentText(const QByteArray &bytes, QString *refused);
// Whether documentText reads the bytes in UTF-8: their first bytes say neither UTF-32 nor
// UTF-16, and their declaration names UTF-8 or no encoding. Reads no further than the
// declaration.
bool readsAsUtf8(const QByteArray &bytes);

// Why reading the document would expand it past MaximumEntityText (the entities and attribute
// defaults of its internal DTD subset, or a parameter entity, which is not read); empty when it
// cannot. The document is read as documentText reads it (its refusal comes first), and an
// entity's value with its character references replaced, as the parser keeps it; entity
// references nested deeper than MaximumDepth are refused. Each attribute a default adds counts
// as some characters beyond its value. An entity whose text holds an element of more than
// MaximumAttributes attributes or brings more than MaximumNamespaces namespace declarations into
// scope is refused, and so is a subset declaring more than MaximumDeclaredAttributes attributes.
QString entityBoundsError(const QByteArray &bytes);
// Why the document has an element of more than MaximumAttributes attributes, or more than
// MaximumNamespaces namespace declarations in scope at once; empty when it has none. A scan of
// documentText (its refusal comes first) that no XML reader sees and whose time is linear in
// its size.
QString attributeBoundsError(const QByteArray &bytes);
// attributeBoundsError, else entityBoundsError: what is refused before any reader sees the text.
QString scanBoundsError(const QByteArray &bytes);
// documentText when scanBoundsError has nothing to refuse; else null, with the refusal in
// *refused.
QString boundedText(const QByteArray &bytes, QString *refused);
// The document for readers that take only bytes (the SVG renderer, the query engine), when it
// is within every bound: UTF-8 that reads as documentText's characters, its declaration naming
// UTF-8 (UTF-8 that declares no other encoding is given back as it is). Else null, with the
// refusal in *refused: scanBoundsError's, or elements nested deeper than MaximumDepth (one
// streaming pass). A document that is not well-formed passes: its reader says so.
QByteArray boundedBytes(const QByteArray &bytes, QString *refused);
// The refusal of boundedBytes; empty when there is none.
QString boundsError(const QByteArray &bytes);
// The error a reader gives for nesting deeper than MaximumDepth.
QString nestingError();
// The reader's error as a reader of outside documents hands it on: its message, with the line
// and column it stopped at unless it stopped before reading (a refusal of the bounds); empty
// when it has none.
QString readerError(const QXmlStreamReader &reader);
// Gives a new streaming reader (without data or a device) the document's text, boundedText: or
// stops it at once, with the refusal as its error. Streaming readers do not recurse, so depth is
// theirs to take.
void addBoundedData(QXmlStreamReader &reader, const QByteArray &bytes);

// False, with a warning giving the parser's message and position, when the bytes are not
// well-formed or break the bounds above; what was read before the fault stays in the document.
// Character references and line ends read as XML 1.0 has them (CR LF is LF); text nodes of
// white space alone and attribute defaults from a DTD are left out. External entities are never
// fetched. A caller that asks for the message (readerError's form) reports it itself: then
// nothing is logged here.
bool loadDomDocument(QDomDocument &document, const QByteArray &bytes);
bool loadDomDocument(QDomDocument &document, const QByteArray &bytes, QString *message);

// What QDomDocument::toByteArray(4) gives, in time linear in the document's text (QDom's writer
// takes the square of a text's characters to escape).
QByteArray documentBytes(const QDomDocument &document);
// A UTF-8 XML declaration and the document, indented by 4.
QByteArray docToXMLData(const QDomDocument &document);
// The declaration names the given encoding (the bytes are UTF-8 all the same); the
// document-type declaration is left out.
QByteArray docToXMLDataWithoutDOCTYPE(const QDomDocument &document, const QString &encoding);

} // namespace XmlUtils
