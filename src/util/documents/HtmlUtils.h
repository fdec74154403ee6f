#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A simple report as an HTML page: a title, a heading row and rows of text or image cells.
namespace HtmlUtils {

struct HtmlCell
{
    // When true, text is the address of the image shown in the cell.
    bool isImage = false;
    QString text;
};

struct HtmlDocument
{
    QString title;
    QList<HtmlCell> headings;
    QList<QList<HtmlCell>> rows;
};

// The page as UTF-8; every text is escaped, so cell contents cannot add markup.
QByteArray writeHtmlDocument(const HtmlDocument &document);

} // namespace HtmlUtils
