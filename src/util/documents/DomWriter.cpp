#include "util/documents/DomWriter.h"

#include <QDomDocument>
#include <QString>
#include <QTextStream>

namespace DomWriter {

namespace {

constexpr int Indentation = 4;

void indent(QTextStream &stream, int depth)
{
    if (depth > 0)
        stream << QString(depth * Indentation, QLatin1Char(' '));
}

// What QDom writes in place of the character at i, or null for the character itself: "<" and
// "&"; ">" after "]]", which may not stand in a text; a double quote where asked (attributes,
// and texts outside any element); a carriage return, which a reader would take for a line end;
// in an attribute a line feed and a tab, which a reader would take for blanks.
const QString *escapeAt(const QChar *text, int i, bool quotes, bool attribute)
{
    static const QString lessThan = QStringLiteral("&lt;");
    static const QString ampersand = QStringLiteral("&amp;");
    static const QString greaterThan = QStringLiteral("&gt;");
    static const QString quote = QStringLiteral("&quot;");
    static const QString carriageReturn = QStringLiteral("&#xd;");
    static const QString lineFeed = QStringLiteral("&#xa;");
    static const QString tab = QStringLiteral("&#x9;");
    switch (text[i].unicode()) {
    case '<':
        return &lessThan;
    case '&':
        return &ampersand;
    case '>':
        return i >= 2 && text[i - 1] == QLatin1Char(']') && text[i - 2] == QLatin1Char(']') ? &greaterThan : nullptr;
    case '"':
        return quotes ? &quote : nullptr;
    case '\r':
        return &carriageReturn;
    case '\n':
        return attribute ? &lineFeed : nullptr;
    case '\t':
        return attribute ? &tab : nullptr;
    default:
        return nullptr;
    }
}

// The text escaped into a copy built once, from the runs between the characters escaped.
void writeEscaped(QTextStream &stream, const QString &text, bool quotes, bool attribute)
{
    const QChar *const d = text.constData();
    const int size = text.size();
    QString written;
    bool escaped = false;
    int from = 0;
    for (int i = 0; i < size; ++i) {
        // Every character escaped comes at or before ">".
        if (d[i].unicode() > '>')
            continue;
        const QString *const escape = escapeAt(d, i, quotes, attribute);
        if (!escape)
            continue;
        if (!escaped) {
            written.reserve(size + size / 8 + 8);
            escaped = true;
        }
        written.append(d + from, i - from);
        written.append(*escape);
        from = i + 1;
    }
    if (!escaped) {
        stream << text;
        return;
    }
    written.append(d + from, size - from);
    stream << written;
}

// Writes the node, or an element's start tag when it has children; true for such a start tag.
// No indentation goes before, and no line break after, a node beside a text: it would become
// part of the text.
bool open(QTextStream &stream, const QDomNode &node, int depth)
{
    const bool afterText = node.previousSibling().isText();
    const bool beforeText = node.nextSibling().isText();
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        const QDomElement element = node.toElement();
        if (!afterText)
            indent(stream, depth);
        stream << '<' << element.tagName();
        // In the order of QDom's table of them, which is the order it writes them in.
        const QDomNamedNodeMap attributes = element.attributes();
        for (int i = 0; i < attributes.length(); ++i) {
            const QDomAttr attribute = attributes.item(i).toAttr();
            stream << ' ' << attribute.name() << "=\"";
            writeEscaped(stream, attribute.value(), true, true);
            stream << '"';
        }
        const QDomNode first = element.firstChild();
        if (!first.isNull()) {
            stream << '>';
            if (!first.isText())
                stream << '\n';
            return true;
        }
        stream << "/>";
        if (!beforeText)
            stream << '\n';
        return false;
    }
    case QDomNode::TextNode:
        writeEscaped(stream, node.nodeValue(), !node.parentNode().isElement(), false);
        return false;
    case QDomNode::CDATASectionNode:
        stream << "<![CDATA[" << node.nodeValue() << "]]>";
        return false;
    case QDomNode::CommentNode: {
        if (!afterText)
            indent(stream, depth);
        const QString value = node.nodeValue();
        stream << "<!--" << value;
        // Not "--->", which would end the comment with "-" and "--".
        if (value.endsWith(QLatin1Char('-')))
            stream << ' ';
        stream << "-->";
        if (!beforeText)
            stream << '\n';
        return false;
    }
    case QDomNode::ProcessingInstructionNode: {
        const QDomProcessingInstruction instruction = node.toProcessingInstruction();
        stream << "<?" << instruction.target() << ' ' << instruction.data() << "?>\n";
        return false;
    }
    default:
        return false;
    }
}

void close(QTextStream &stream, const QDomElement &element, int depth)
{
    if (!element.lastChild().isText())
        indent(stream, depth);
    stream << "</" << element.tagName() << '>';
    if (!element.nextSibling().isText())
        stream << '\n';
}

bool writable(const QDomNode &node)
{
    switch (node.nodeType()) {
    case QDomNode::ElementNode: {
        if (!node.namespaceURI().isNull())
            return false;
        const QDomNamedNodeMap attributes = node.attributes();
        for (int i = 0; i < attributes.length(); ++i) {
            if (!attributes.item(i).namespaceURI().isNull())
                return false;
        }
        return true;
    }
    case QDomNode::TextNode:
    case QDomNode::CDATASectionNode:
    case QDomNode::CommentNode:
    case QDomNode::ProcessingInstructionNode:
        return true;
    default:
        return false;
    }
}

} // namespace

// Both walk the tree without recursion, as deep as it goes.
bool writes(const QDomNode &node)
{
    if (!node.isDocument() && !writable(node))
        return false;
    QDomNode at = node.firstChild();
    while (!at.isNull()) {
        if (!writable(at))
            return false;
        if (at.hasChildNodes()) {
            at = at.firstChild();
            continue;
        }
        while (at.nextSibling().isNull() && at.parentNode() != node)
            at = at.parentNode();
        at = at.nextSibling();
    }
    return true;
}

void writeFrom(QTextStream &stream, const QDomNode &first)
{
    int depth = 0;
    QDomNode node = first;
    while (!node.isNull()) {
        if (open(stream, node, depth)) {
            node = node.firstChild();
            ++depth;
            continue;
        }
        while (node.nextSibling().isNull() && depth > 0) {
            node = node.parentNode();
            --depth;
            close(stream, node.toElement(), depth);
        }
        node = node.nextSibling();
    }
}

} // namespace DomWriter
