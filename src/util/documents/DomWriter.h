#pragma once

class QDomNode;
class QTextStream;

// Writes DOM nodes as QDom's own writer does at an indentation of 4 through a UTF-8 stream, byte
// for byte, in time linear in their text. QDom escapes a text by replacing each character in
// its copy of the text, which moves the rest of the text each time: a text of a million "<"
// took minutes. UTF-8 encodes every code unit, so no character needs a reference for the
// stream's sake.
namespace DomWriter {

// Whether the node and everything below it are of the kinds written here: elements and
// attributes without a namespace, texts, CDATA sections, comments and processing instructions.
// Other nodes (entity references, nodes made with a namespace) are QDom's to write.
bool writes(const QDomNode &node);

// The node and its siblings after it, at the top of the document (depth 0), as
// QDomDocument::save writes a document's nodes; each must be one writes() takes.
void writeFrom(QTextStream &stream, const QDomNode &first);

} // namespace DomWriter
