#pragma once

#include <QImage>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QDomDocument;
class QDomNode;
class QPixmap;
class QVariant;

// A selection of cells of any item model as a document a user takes elsewhere: fixed-width
// text, comma-separated text, or an HTML page with the cells' texts and pictures. Only the
// header texts, display and decoration data are read; columns and rows follow the order in
// which the selection first names them. A null selection is the whole model. GUI thread only,
// but for writeHTMLFile().
namespace ModelExporter {

enum ExportOption { TextOnly = 0, WithImages = 1 };

QString exportToText(const QAbstractItemModel *model, const QList<QModelIndex> *indexes);
// Cells holding a comma, a quote or a line break are quoted, quotes doubled.
QString exportToCSV(const QAbstractItemModel *model, const QList<QModelIndex> *indexes);
// A new page in the drag folder, with the pictures beside it; its path, or empty when nothing
// was written.
QString exportToHTMLFile(
    const QAbstractItemModel *model, const QList<QModelIndex> *indexes, const QString &title, ExportOption option);

// The same in halves, so that the pictures are encoded and the files written off the GUI thread:
// readHTMLPage() takes what the page shows from the model (GUI thread), writeHTMLFile() writes
// the page and its pictures from that (any thread).
struct HTMLCell
{
    // Null for none.
    QImage picture;
    bool hasText = false;
    QString text;
};
struct HTMLPage
{
    // False without a model: nothing is written.
    bool valid = false;
    QString title;
    // Per column, in the page's order.
    QStringList headers;
    // A column whose pictures stand in a cell of their own before the text.
    QList<bool> pictureColumns;
    QList<QList<HTMLCell>> rows;
};
HTMLPage readHTMLPage(
    const QAbstractItemModel *model, const QList<QModelIndex> *indexes, const QString &title, ExportOption option);
QString writeHTMLFile(const HTMLPage &page);

QList<int> allColumns(const QList<QModelIndex> *indexes);
QList<int> allRows(const QList<QModelIndex> *indexes);
QList<int> allColumns(const QAbstractItemModel *model, const QList<QModelIndex> *indexes);
QList<int> allRows(const QAbstractItemModel *model, const QList<QModelIndex> *indexes);
// Columns whose first row's display data is text.
QList<int> textColumns(const QAbstractItemModel *model, const QList<QModelIndex> *indexes);
// The first list's elements that the second holds, in the first's order.
QList<int> intersect(const QList<int> &first, const QList<int> &second);

QString formatLineBreaksForPlainText(QString text);
QString formatLineBreaksForCSV(QString text);
// Date-times in the system locale's long form; everything else as QVariant gives it.
QString modelDataToString(const QVariant &value);
// The text's lines as text nodes with "br" between them; empty lines are dropped.
void appendFormattedText(QDomDocument &document, QDomNode &node, const QString &text);
// The picture saved as a PNG file in the drag folder, and an "img" of it; nothing for none.
void createImageContainingElement(QDomDocument &document, QDomNode &node, const QImage &image);
void createPixmapContainingElement(QDomDocument &document, QDomNode &node, const QPixmap &pixmap);

} // namespace ModelExporter
