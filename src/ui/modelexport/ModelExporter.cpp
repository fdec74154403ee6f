/*
 * Turns cells of an item model into padded text, CSV or an HTML page. The exports first resolve
 * the selection to a list of columns and a list of rows, then walk rows by columns, so a scattered
 * selection comes out as a full grid. HTML takes two steps: readHTMLPage() copies texts and images
 * out of the model, and writeHTMLFile() builds the document from that copy without touching the
 * model. Page and pictures are separate files in the drag folder that outlive the objects writing
 * them.
 */
#include "ui/modelexport/ModelExporter.h"

#include "LibraryLogging.h"

#include "util/documents/CsvUtils.h"
#include "util/documents/XmlUtils.h"
#include "util/locations/DragFolder.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QSet>
#include <QTemporaryFile>
#include <QTextStream>

namespace ModelExporter {

namespace {

// The set answers "seen before?" while the list keeps the order of first appearance. Cells (row 2,
// column 1), (0, 1), (2, 3) give rows 2, 0 and columns 1, 3.
QList<int> distinct(const QList<QModelIndex> *indexes, bool columns)
{
    QList<int> result;
    if (!indexes)
        return result;
    QSet<int> seen;
    for (const QModelIndex &index : *indexes) {
        const int value = columns ? index.column() : index.row();
        if (!seen.contains(value)) {
            seen.insert(value);
            result.append(value);
        }
    }
    return result;
}

QList<int> upTo(int count)
{
    QList<int> result;
    for (int i = 0; i < count; ++i)
        result.append(i);
    return result;
}

// Wider than strings: numbers and dates convert to QString and count as text too, while an image
// does not.
bool isText(const QVariant &value)
{
    return value.isValid() && value.canConvert<QString>();
}

QString header(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// The index has no parent, so only top-level rows are read; children in a tree model stay out.
QVariant display(const QAbstractItemModel *model, int row, int column)
{
    return model->data(model->index(row, column), Qt::DisplayRole);
}

// A new file in the drag folder, kept after it is closed; null when none could be made.
std::unique_ptr<QTemporaryFile> newDragFile(const QString &suffix)
{
    const QString folder = DragFolder::path();
    if (folder.isEmpty())
        return nullptr;
    // open() replaces the X's with characters that make the name unique; the caller has to open
    // the file before it exists or has a name.
    auto file = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/XXXXXX.") + suffix);
    // Otherwise the file would vanish with the QTemporaryFile object, before the user could take
    // it anywhere.
    file->setAutoRemove(false);
    return file;
}

void appendPicture(QDomDocument &document, QDomNode &node, const QImage &image)
{
    if (image.isNull())
        return;
    std::unique_ptr<QTemporaryFile> file = newDragFile(QStringLiteral("png"));
    QString path;
    if (file && file->open()) {
        image.save(file.get(), "png");
        // Read after open(), which settles the real name.
        path = file->fileName();
        file->close();
    }
    // The page links to the picture rather than embedding it, so it shows only while that file
    // stays in place.
    XmlUtils::createAttributeElement(
        document, node, QStringLiteral("img"), QStringLiteral("src"), QStringLiteral("file://") + path);
}

} // namespace

// Duplicates in the first list stay. The second is searched once per element, so the cost grows
// with the product of both sizes.
QList<int> intersect(const QList<int> &first, const QList<int> &second)
{
    QList<int> result;
    for (int value : first) {
        if (second.contains(value))
            result.append(value);
    }
    return result;
}

// Without a model there is no range check, and a null selection gives an empty list; the overloads
// taking a model read null as everything.
QList<int> allColumns(const QList<QModelIndex> *indexes)
{
    return distinct(indexes, true);
}

QList<int> allRows(const QList<QModelIndex> *indexes)
{
    return distinct(indexes, false);
}

QList<int> allColumns(const QAbstractItemModel *model, const QList<QModelIndex> *indexes)
{
    const QList<int> columns = upTo(model->columnCount());
    // Columns the model does not have drop out: a selection naming 3, 1, 5 in a model of four
    // columns gives 3, 1. An empty selection, unlike a null one, gives no columns.
    return indexes ? intersect(allColumns(indexes), columns) : columns;
}

QList<int> allRows(const QAbstractItemModel *model, const QList<QModelIndex> *indexes)
{
    const QList<int> rows = upTo(model->rowCount());
    return indexes ? intersect(allRows(indexes), rows) : rows;
}

QList<int> textColumns(const QAbstractItemModel *model, const QList<QModelIndex> *indexes)
{
    // With no rows there is no data to judge by, so the columns stay and their headers are still
    // exported.
    if (model->rowCount() < 1)
        return allColumns(model, indexes);
    QList<int> columns;
    for (int column = 0; column < model->columnCount(); ++column) {
        // Row 0 of the model decides, even when the selection does not include it.
        if (isText(display(model, 0, column)))
            columns.append(column);
    }
    return indexes ? intersect(allColumns(indexes), columns) : columns;
}

// The parameter is a copy, so the caller's string stays as it was. Each break is replaced on its
// own: "a\n\nb" becomes "a, , b".
QString formatLineBreaksForPlainText(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral(", "));
}

QString formatLineBreaksForCSV(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString modelDataToString(const QVariant &value)
{
    // Only QDateTime gets the locale's form; a plain QDate or QTime takes the QVariant conversion
    // below.
    if (value.userType() == QMetaType::QDateTime)
        return QLocale::system().toString(value.toDateTime(), QLocale::LongFormat);
    return value.toString();
}

QString exportToText(const QAbstractItemModel *model, const QList<QModelIndex> *indexes)
{
    if (!model)
        return QString();
    const QList<int> columns = textColumns(model, indexes);
    const QList<int> rows = allRows(model, indexes);
    QString text;
    QTextStream stream(&text);
    stream.setFieldAlignment(QTextStream::AlignLeft);
    const auto field = [&stream](const QString &value) {
        // The width is a minimum: "Take" gets 16 spaces after it, while a text over 20 characters
        // is written whole and pushes the rest of its line to the right.
        stream.setFieldWidth(20);
        stream << value;
        // The width stays set until changed, so without this the line break would be padded to 20
        // characters as well.
        stream.setFieldWidth(0);
    };
    for (int column : columns)
        field(header(model, column));
    stream << '\n';
    for (int row : rows) {
        for (int column : columns)
            field(formatLineBreaksForPlainText(modelDataToString(display(model, row, column))));
        stream << '\n';
    }
    stream.flush();
    return text;
}

QString exportToCSV(const QAbstractItemModel *model, const QList<QModelIndex> *indexes)
{
    if (!model)
        return QString();
    const QList<int> columns = textColumns(model, indexes);
    const QList<int> rows = allRows(model, indexes);
    // A comma or quote in a cell would split it or open a quoted field.
    const auto line = [&](const std::function<QString(int)> &cell) {
        QStringList fields;
        for (int column : columns)
            fields << CsvUtils::escapeForCsv(cell(column));
        return fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    };
    // Headers go through the same escaping as cells but keep their line breaks, which cells have
    // replaced by spaces.
    QString text = line([&](int column) { return header(model, column); });
    for (int row : rows)
        text
            += line([&](int column) { return formatLineBreaksForCSV(modelDataToString(display(model, row, column))); });
    return text;
}

void appendFormattedText(QDomDocument &document, QDomNode &node, const QString &text)
{
    // Breaks go only between the parts kept, so "a\n\nb\n" gives a, one br and b, and a text of
    // nothing but line breaks adds nothing.
    const QStringList parts = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            XmlUtils::createElement(document, node, QStringLiteral("br"));
        XmlUtils::appendText(document, node, parts.at(i));
    }
}

void createImageContainingElement(QDomDocument &document, QDomNode &node, const QImage &image)
{
    appendPicture(document, node, image);
}

void createPixmapContainingElement(QDomDocument &document, QDomNode &node, const QPixmap &pixmap)
{
    // The conversion to an image ties this to the GUI thread, unlike
    // createImageContainingElement().
    if (!pixmap.isNull())
        appendPicture(document, node, pixmap.toImage());
}

HTMLPage readHTMLPage(
    const QAbstractItemModel *model, const QList<QModelIndex> *indexes, const QString &title, ExportOption option)
{
    HTMLPage page;
    page.title = title;
    if (!model)
        return page;
    page.valid = true;
    const bool images = option == WithImages;
    // A column holding only pictures has no text in its first row, so textColumns() would leave it
    // out.
    const QList<int> columns = images ? allColumns(model, indexes) : textColumns(model, indexes);
    const QList<int> rows = allRows(model, indexes);

    // Settled over all rows before any cell is copied, because one cell with both picture and text
    // splits its whole column in two. A column of pictures alone keeps a single cell.
    QSet<int> pictureColumns;
    if (images) {
        for (int row : rows) {
            for (int column : columns) {
                if (pictureColumns.contains(column))
                    continue;
                const QModelIndex index = model->index(row, column);
                const QVariant decoration = model->data(index, Qt::DecorationRole);
                const bool picture = decoration.userType() == QMetaType::QImage || decoration.canConvert<QPixmap>();
                if (picture && isText(model->data(index, Qt::DisplayRole)))
                    pictureColumns.insert(column);
            }
        }
    }
    for (int column : columns) {
        // Both lists grow together, so one index serves for a column's header and its flag.
        page.headers << header(model, column);
        page.pictureColumns << pictureColumns.contains(column);
    }
    for (int row : rows) {
        QList<HTMLCell> cells;
        for (int column : columns) {
            const QModelIndex index = model->index(row, column);
            HTMLCell cell;
            if (images) {
                // Pixmaps belong to the GUI thread: the picture goes on as an image.
                const QVariant decoration = model->data(index, Qt::DecorationRole);
                // An image is taken as it is; only other decorations go by way of a pixmap.
                if (decoration.userType() == QMetaType::QImage)
                    cell.picture = decoration.value<QImage>();
                else if (decoration.canConvert<QPixmap>())
                    cell.picture = decoration.value<QPixmap>().toImage();
            }
            const QVariant value = model->data(index, Qt::DisplayRole);
            cell.hasText = isText(value);
            if (cell.hasText)
                cell.text = modelDataToString(value);
            cells << cell;
        }
        page.rows << cells;
    }
    return page;
}

QString writeHTMLFile(const HTMLPage &page)
{
    if (!page.valid)
        return QString();
    const QString &title = page.title;
    QDomDocument document(QStringLiteral("HTML"));
    QDomElement html = document.createElement(QStringLiteral("html"));
    document.appendChild(html);
    QDomElement head = XmlUtils::createElement(document, html, QStringLiteral("head"));
    QDomElement body = XmlUtils::createElement(document, html, QStringLiteral("body"));
    XmlUtils::createAttributeElement(
        document, head, QStringLiteral("meta"), QStringLiteral("charset"), QStringLiteral("UTF-8"));
    if (!title.isEmpty())
        XmlUtils::createTextContainingElement(document, head, QStringLiteral("title"), title);
    QDomElement style = XmlUtils::createAttributeElement(
        document, head, QStringLiteral("style"), QStringLiteral("type"), QStringLiteral("text/css"));
    // Keep <, > and & out of these rules: XML writes them as entities, which HTML does not decode
    // inside a style element.
    XmlUtils::appendText(document, style,
        QStringLiteral("\nbody        { background: #FFFFFF; font-family: Arial,Verdana,Helvetica; color:#666; }\n"
                       "th,td,table { border: 1px solid #CCC; border-collapse: collapse; }\n"
                       "th,tr,td    { padding: 2px 5px; }\n"
                       "th          { background: #FAFAFB; font-weight: 700; }"
                       "img         { vertical-align: middle; padding: 2px; }\n"));
    if (!title.isEmpty())
        XmlUtils::createTextContainingElement(document, body, QStringLiteral("h3"), title);
    QDomElement table = XmlUtils::createElement(document, body, QStringLiteral("table"));

    bool anyHeader = false;
    // One header with text is enough for the row; when all are empty the table starts with the
    // data.
    for (const QString &text : page.headers)
        anyHeader = anyHeader || !text.isEmpty();
    if (anyHeader) {
        QDomElement headerRow = XmlUtils::createElement(document, table, QStringLiteral("tr"));
        for (int column = 0; column < page.headers.size(); ++column) {
            QDomElement th = XmlUtils::createTextContainingElement(
                document, headerRow, QStringLiteral("th"), page.headers.at(column));
            // The header spans the picture cell and the text cell below it. With three columns,
            // the second split, it covers 1 + 2 + 1 = 4 cells, as many as each data row has.
            if (page.pictureColumns.at(column))
                th.setAttribute(QStringLiteral("colspan"), QStringLiteral("2"));
        }
    }
    for (const QList<HTMLCell> &cells : page.rows) {
        QDomElement tr = XmlUtils::createElement(document, table, QStringLiteral("tr"));
        for (int column = 0; column < cells.size(); ++column) {
            const HTMLCell &cell = cells.at(column);
            QDomElement td = XmlUtils::createElement(document, tr, QStringLiteral("td"));
            createImageContainingElement(document, td, cell.picture);
            // The text cell is added even when this row has no picture; the first cell then stays
            // empty and the row keeps its place under the headers. In other columns picture and
            // text share one cell.
            if (page.pictureColumns.value(column))
                td = XmlUtils::createElement(document, tr, QStringLiteral("td"));
            if (cell.hasText)
                appendFormattedText(document, td, cell.text);
        }
    }

    // By now the pictures are already written, since each was saved as its element was made; the
    // page itself comes last.
    const QByteArray bytes = XmlUtils::documentBytes(document);
    std::unique_ptr<QTemporaryFile> file = newDragFile(QStringLiteral("html"));
    if (!file || !file->open()) {
        // A null file means there was no drag folder, so there is no template to name.
        qCWarning(lcLibrary) << " - failed to open temporary file" << (file ? file->fileTemplate() : QString());
        return QString();
    }
    const QString path = file->fileName();
    // write() may only fill the buffer, so a full disk can show up as late as flush(); both have
    // to succeed.
    const bool written = file->write(bytes) == bytes.size() && file->flush();
    file->close();
    if (!written) {
        qCWarning(lcLibrary) << " - failed to write temporary file" << path;
        // Auto-removal is off for this file, so a partly written page has to be deleted by hand.
        QFile::remove(path);
        return QString();
    }
    return path;
}

QString exportToHTMLFile(
    const QAbstractItemModel *model, const QList<QModelIndex> *indexes, const QString &title, ExportOption option)
{
    qCDebug(lcLibrary) << "exportToHTMLFile:" << model << title;
    // Both halves run on the calling thread, which must be the GUI thread for the model's sake;
    // encoding many pictures holds it up.
    return writeHTMLFile(readHTMLPage(model, indexes, title, option));
}

} // namespace ModelExporter
