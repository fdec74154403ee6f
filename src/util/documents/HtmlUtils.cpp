/*
 * Builds the report page as a DOM tree and turns it into bytes at the end. Each XmlUtils helper
 * appends its new element to the given parent at once, so the order of the calls is the order of
 * the markup. Escaping is left to the serialiser, so texts go into the tree raw.
 */
#include "util/documents/HtmlUtils.h"

#include "util/documents/XmlUtils.h"

#include <QDomDocument>

namespace HtmlUtils {

namespace {

const char styleSheet[] = "\nbody        { background: #FFFFFF; font-family: Arial,Verdana,Helvetica; color:#666; }\n"
                          "th,td,table { border: 1px solid #CCC; border-collapse: collapse; }\n"
                          "th,tr,td    { padding: 2px 5px; }\n"
                          "th          { background: #FAFAFB; font-weight: 700; }"
                          "img         { vertical-align: middle; padding: 2px; }\n";

} // namespace

QByteArray writeHtmlDocument(const HtmlDocument &document)
{
    // The document type has to be given here, as a QDomDocument takes one only when it is made.
    QDomDocument page(QDomImplementation().createDocumentType(QStringLiteral("HTML"), QString(), QString()));
    QDomElement html = XmlUtils::createElement(page, page, QStringLiteral("html"));

    QDomElement head = XmlUtils::createElement(page, html, QStringLiteral("head"));
    XmlUtils::createAttributeElement(
        page, head, QStringLiteral("meta"), QStringLiteral("charset"), QStringLiteral("UTF-8"));
    // An empty title leaves out both this element and the h3 below.
    if (!document.title.isEmpty())
        XmlUtils::createTextContainingElement(page, head, QStringLiteral("title"), document.title);
    QDomElement style = XmlUtils::createAttributeElement(
        page, head, QStringLiteral("style"), QStringLiteral("type"), QStringLiteral("text/css"));
    // The style sheet has no "<" or "&", so escaping leaves it unchanged.
    XmlUtils::appendText(page, style, QString::fromLatin1(styleSheet));

    QDomElement body = XmlUtils::createElement(page, html, QStringLiteral("body"));
    if (!document.title.isEmpty())
        XmlUtils::createTextContainingElement(page, body, QStringLiteral("h3"), document.title);
    QDomElement table = XmlUtils::createElement(page, body, QStringLiteral("table"));

    if (!document.headings.isEmpty()) {
        QDomElement row = XmlUtils::createElement(page, table, QStringLiteral("tr"));
        // Headings are always written as text; their isImage is not looked at.
        for (const HtmlCell &heading : document.headings)
            XmlUtils::createTextContainingElement(page, row, QStringLiteral("th"), heading.text);
    }

    // Rows are not padded or cut to the headings: three headings and a row of two cells give two
    // td.
    for (const QList<HtmlCell> &cells : document.rows) {
        QDomElement row = XmlUtils::createElement(page, table, QStringLiteral("tr"));
        for (const HtmlCell &cell : cells) {
            QDomElement td = XmlUtils::createElement(page, row, QStringLiteral("td"));
            if (cell.isImage)
                XmlUtils::createAttributeElement(page, td, QStringLiteral("img"), QStringLiteral("src"), cell.text);
            else
                XmlUtils::appendText(page, td, cell.text);
        }
    }

    // documentBytes adds no XML declaration, so the page starts with its document type.
    return XmlUtils::documentBytes(page);
}

} // namespace HtmlUtils
