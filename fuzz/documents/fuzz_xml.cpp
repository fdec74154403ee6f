// Feeds fuzzed bytes to the XML document reader and the helpers that walk what it read, and
// checks that a document it took is written as QDom's own writer writes it, as XML that it
// takes again. A document read as characters reads the same as the bytes readers that take
// only bytes are given.
#include "FuzzSupport.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QDomElement>
#include <QTextStream>
#include <QVector>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

namespace {

// Visits the elements the way the importers do: by name, first child, first text. Each element
// is asked for a few names, as an importer asks for the few it knows: those of its first and
// last child elements. Asked for every child's name, a walk of many siblings took their square.
void walk(const QDomElement &element, int depth)
{
    if (element.isNull() || depth > 64)
        return;
    XmlUtils::readNodeText(element);
    QDomElement first;
    QDomElement last;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        last = child.toElement();
        if (first.isNull())
            first = last;
        walk(last, depth + 1);
    }
    if (first.isNull())
        return;
    check(XmlUtils::findImmediateChildElement(element, first.tagName()) == first);
    const QDomElement named = XmlUtils::findImmediateChildElement(element, last.tagName());
    check(named.parentNode() == element && named.tagName() == last.tagName());
    XmlUtils::readTextContainingElement(element, first.tagName());
    XmlUtils::readTextContainingElement(element, last.tagName());
}

// Every token the reader gives, as text; the declaration's encoding is left out. What it reads
// keeps to the bounds the scan took: attributes on an element, namespace declarations in scope,
// text beyond the document's own.
QStringList tokens(QXmlStreamReader &reader, qint64 documentSize)
{
    QStringList read;
    QVector<int> declared;
    int inScope = 0;
    qint64 made = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        QString item = reader.tokenString() + QLatin1Char(' ') + reader.qualifiedName() + QLatin1Char(' ')
            + reader.text() + QLatin1Char(' ') + reader.processingInstructionData();
        made += reader.text().size();
        if (token == QXmlStreamReader::StartElement) {
            check(reader.attributes().size() <= XmlUtils::MaximumAttributes);
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                item += QLatin1Char(' ') + attribute.qualifiedName() + QLatin1Char('=') + attribute.value();
                made += attribute.value().size();
            }
            declared << reader.namespaceDeclarations().size();
            inScope += declared.constLast();
            check(inScope <= XmlUtils::MaximumNamespaces);
        } else if (token == QXmlStreamReader::EndElement && !declared.isEmpty()) {
            inScope -= declared.takeLast();
        }
        check(made <= documentSize + XmlUtils::MaximumEntityText);
        read << item;
    }
    read << reader.errorString();
    return read;
}

// The document's nodes as QDom's own writer writes them through a UTF-8 stream, after the
// document type and without QDom's declaration: what the writers here write, byte for byte.
QByteArray writtenByQDom(const QDomDocument &document)
{
    QByteArray type;
    {
        QTextStream stream(&type, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        document.doctype().save(stream, 4);
    }
    QByteArray body;
    {
        QTextStream stream(&body, QIODevice::WriteOnly);
        stream.setCodec("UTF-8");
        document.save(stream, 4, QDomNode::EncodingFromTextStream);
    }
    return type + body.mid(body.indexOf('\n') + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    QString refused;
    const QString text = XmlUtils::boundedText(bytes, &refused);
    if (refused.isEmpty()) {
        const QByteArray readable = XmlUtils::boundedBytes(bytes, &refused);
        if (refused.isEmpty()) {
            // Given the text as the readers here are (addData): a reader made with a text reads
            // one of fewer than four characters as a whole document, where one given bytes or
            // added text waits for more.
            QXmlStreamReader characters;
            characters.addData(text);
            QXmlStreamReader fromBytes(readable);
            check(tokens(characters, text.size()) == tokens(fromBytes, text.size()));
        }
    }
    QDomDocument document;
    if (!XmlUtils::loadDomDocument(document, bytes))
        return 0;
    walk(document.documentElement(), 0);

    const QByteArray written = XmlUtils::docToXMLData(document);
    check(written == "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + writtenByQDom(document));
    check(XmlUtils::documentBytes(document) == document.toByteArray(4));
    QDomDocument again;
    check(XmlUtils::loadDomDocument(again, written));
    XmlUtils::docToXMLDataWithoutDOCTYPE(document, QStringLiteral("UTF-8"));
    return 0;
}
