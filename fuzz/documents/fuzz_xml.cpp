// Feeds fuzzed bytes to the XML document reader and the helpers that walk what it read, and
// checks that a document it took is written as XML that it takes again.
#include "FuzzSupport.h"
#include "util/documents/XmlUtils.h"

#include <QDomDocument>
#include <QDomElement>

#include <cstdint>
#include <cstdlib>

namespace {

// Visits the elements the way the importers do: by name, first child, first text.
void walk(const QDomElement &element, int depth)
{
    if (element.isNull() || depth > 64)
        return;
    XmlUtils::readNodeText(element);
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QDomElement childElement = child.toElement();
        check(XmlUtils::findImmediateChildElement(element, childElement.tagName()).parentNode() == element);
        XmlUtils::readTextContainingElement(element, childElement.tagName());
        walk(childElement, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    QDomDocument document;
    if (!XmlUtils::loadDomDocument(document, bytes))
        return 0;
    walk(document.documentElement(), 0);

    const QByteArray written = XmlUtils::docToXMLData(document);
    QDomDocument again;
    check(XmlUtils::loadDomDocument(again, written));
    XmlUtils::docToXMLDataWithoutDOCTYPE(document, QStringLiteral("UTF-8"));
    return 0;
}
