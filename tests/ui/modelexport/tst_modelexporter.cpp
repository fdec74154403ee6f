// The list exporter over a small model of text, picture and date cells: columns in the order the
// selection names them, picture columns left out of text and CSV, line breaks, the CSV read back
// by Python's csv module and the HTML by Python's html.parser into the same cells (commas, quotes
// and "<" included), the pictures decoding to the decoration images, and the files in the drag
// folder; the page in halves, read from the model and written on another thread, in work linear
// in its texts.
#include "ui/modelexport/ModelExporter.h"
#include "util/locations/DragFolder.h"

#include "MovedBytes.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QtTest>

#include <thread>

namespace {

// A row is 4 pixels of 4 bytes, 16 bytes with no padding, so the image is 48 bytes and all of them
// are pixels.
QImage swatch(QColor colour)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Name, picture, note: the picture column has no text in its first row.
std::unique_ptr<QStandardItemModel> model()
{
    auto m = std::make_unique<QStandardItemModel>(2, 3);
    m->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Thumb"), QStringLiteral("Note")});
    // The comma and the quotes force CSV to quote this cell and double its quotes.
    m->setData(m->index(0, 0), QStringLiteral("Take, \"one\""));
    m->setData(m->index(0, 1), swatch(Qt::red), Qt::DecorationRole);
    // Two line breaks in a row show how each format treats them: CSV gives a space for each ("a
    // b"), plain text gives ", " for each ("a, , b").
    m->setData(m->index(0, 2), QStringLiteral("a\n\nb"));
    m->setData(m->index(1, 0), QStringLiteral("<two> & more"));
    m->setData(m->index(1, 1), swatch(Qt::blue), Qt::DecorationRole);
    m->setData(m->index(1, 1), QStringLiteral("blue"));
    m->setData(m->index(1, 2), QStringLiteral("plain"));
    return m;
}

// Runs the script with the path as sys.argv[1] and parses the JSON it prints. A script that fails
// or takes over a minute gives an empty array, which the callers' check for three rows turns into
// a test failure.
QJsonArray python(const QString &script, const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QJsonArray();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).array();
}

// The page's text with each picture's file named by what it shows.
QString pageText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString html = QString::fromUtf8(file.readAll());
    const QRegularExpression source(QStringLiteral("file://([^\"]+\\.png)"));
    // Each replacement shifts the offsets after it, so the search starts again from the top. It
    // ends because the inserted text holds no file URL.
    for (QRegularExpressionMatch match = source.match(html); match.hasMatch(); match = source.match(html)) {
        // A PNG may load in another pixel format, so the image is converted first; otherwise equal
        // pictures could hash differently.
        const QImage shown = QImage(match.captured(1)).convertToFormat(QImage::Format_ARGB32);
        const QByteArray pixels(reinterpret_cast<const char *>(shown.constBits()), int(shown.sizeInBytes()));
        html.replace(match.capturedStart(), match.capturedLength(),
            QStringLiteral("picture %1x%2 %3")
                .arg(shown.width())
                .arg(shown.height())
                .arg(QString::fromLatin1(QCryptographicHash::hash(pixels, QCryptographicHash::Sha1).toHex())));
    }
    return html;
}

} // namespace

// The tests share the small model built above and compare exports with literal text or with what
// Python parses from them. Those that need Python are skipped where it is not installed.
class TestModelExporter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void selectionOrder();
    void text();
    void csvReadByPython();
    void htmlReadByPython();
    void htmlWithoutHeadersOrTitle();
    void htmlPageWrittenElsewhere_data();
    void htmlPageWrittenElsewhere();
    void htmlWrittenInLinearWork_data();
    void htmlWrittenInLinearWork();
    void noModel();
    void noRows();
};

// Qt Test calls this after each test function and each data row, so a path returned by an export
// has to be read within the row that made it.
void TestModelExporter::cleanup()
{
    DragFolder::remove();
}

void TestModelExporter::selectionOrder()
{
    const auto m = model();
    // The cells name columns 2, 0, 0, 2 and rows 1, 0, 1, 0. Keeping the first mention of each
    // gives columns 2, 0 and rows 1, 0, not the model's order.
    const QList<QModelIndex> selection {m->index(1, 2), m->index(0, 0), m->index(1, 0), m->index(0, 2)};
    QCOMPARE(ModelExporter::allColumns(&selection), (QList<int> {2, 0}));
    QCOMPARE(ModelExporter::allRows(&selection), (QList<int> {1, 0}));
    QCOMPARE(ModelExporter::textColumns(m.get(), &selection), (QList<int> {2, 0}));
    // With no selection all columns are considered, and column 1 drops out because it holds
    // pictures. allColumns() below keeps it.
    QCOMPARE(ModelExporter::textColumns(m.get(), nullptr), (QList<int> {0, 2}));
    QCOMPARE(ModelExporter::allColumns(m.get(), nullptr), (QList<int> {0, 1, 2}));
    // The first list sets the order and keeps its duplicates; the second only filters. So 3, 1 and
    // 3 stay and 9 goes.
    QCOMPARE(ModelExporter::intersect({3, 1, 3, 9}, {1, 3}), (QList<int> {3, 1, 3}));
    // The header follows the selected column order too, and model row 1 comes before row 0.
    QCOMPARE(ModelExporter::exportToCSV(m.get(), &selection),
        QStringLiteral("Note,Name\nplain,<two> & more\na  b,\"Take, \"\"one\"\"\"\n"));
}

void TestModelExporter::text()
{
    const auto m = model();
    // A date replaces "plain" in the last row, to show how a value that is not a string is
    // written.
    m->setData(m->index(1, 2), QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    const QString text = ModelExporter::exportToText(m.get(), nullptr);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // A header and two rows, each ended by a line break, split into four parts, the last of them
    // empty.
    QCOMPARE(lines.size(), 4);
    // Cells are padded to 20 characters: "Name" gets 16 spaces, and in the next line the 11
    // characters of the first cell get 9.
    QCOMPARE(lines.at(0), QStringLiteral("Name                Note                "));
    QCOMPARE(lines.at(1), QStringLiteral("Take, \"one\"         a, , b              "));
    // The length of the date depends on the system's locale, and so does its padding, so the
    // trailing spaces are trimmed before comparing.
    QCOMPARE(lines.at(2).trimmed(),
        QStringLiteral("<two> & more        ")
            + QLocale::system().toString(QDateTime(QDate(2024, 5, 1), QTime(12, 0)), QLocale::LongFormat));
}

// Python reads the cells back as they are in the model.
void TestModelExporter::csvReadByPython()
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is not installed");
    const auto m = model();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ModelExporter::exportToCSV(m.get(), nullptr).toUtf8());
    // Closing flushes the text to disk before Python opens the file.
    file.close();
    // Opening with newline='' hands line ends to the csv module untouched, so that it alone
    // decides where a row ends.
    const QJsonArray rows = python(
        QStringLiteral("import csv, json, sys\n"
                       "print(json.dumps(list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))))\n"),
        path);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).toArray().toVariantList(), (QVariantList {QStringLiteral("Name"), QStringLiteral("Note")}));
    QCOMPARE(
        rows.at(1).toArray().toVariantList(), (QVariantList {QStringLiteral("Take, \"one\""), QStringLiteral("a  b")}));
    QCOMPARE(
        rows.at(2).toArray().toVariantList(), (QVariantList {QStringLiteral("<two> & more"), QStringLiteral("plain")}));
}

// The page's indentation is whitespace HTML gives no meaning: Python's side drops it around lines.
void TestModelExporter::htmlReadByPython()
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 is not installed");
    const auto m = model();
    const QString path
        = ModelExporter::exportToHTMLFile(m.get(), nullptr, QStringLiteral("Rows"), ModelExporter::WithImages);
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(path).absolutePath(), DragFolder::path());
    QVERIFY(path.endsWith(QLatin1String(".html")));
    // The script starts a list at each tr and a cell at each td or th, collecting its text,
    // picture sources and colspan. HTMLParser turns character references back into characters, so
    // an escaped "<" compares as "<". Lines that are blank after stripping are dropped, which is
    // why the note "a", blank, "b" is expected as two lines.
    static const char script[]
        = "import json, sys\n"
          "from html.parser import HTMLParser\n"
          "class P(HTMLParser):\n"
          "    def __init__(s):\n"
          "        super().__init__(); s.rows = []; s.cell = None\n"
          "    def handle_starttag(s, tag, attrs):\n"
          "        a = dict(attrs)\n"
          "        if tag == 'tr': s.rows.append([])\n"
          "        elif tag in ('td', 'th'): s.cell = {'text': '', 'img': [], 'span': "
          "a.get('colspan')}; s.rows[-1].append(s.cell)\n"
          "        elif tag == 'img': s.cell['img'].append(a['src'])\n"
          "        elif tag == 'br': s.cell['text'] += '\\n'\n"
          "    def handle_data(s, d):\n"
          "        if s.cell is not None: s.cell['text'] += d\n"
          "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read())\n"
          "for row in p.rows:\n"
          "    for c in row: c['text'] = '\\n'.join(l.strip() for l in c['text'].split('\\n') if l.strip())\n"
          "print(json.dumps(p.rows))\n";
    const QJsonArray rows = python(QString::fromLatin1(script), path);
    QCOMPARE(rows.size(), 3);
    // The picture column spans two cells: the picture, then its text.
    const QJsonArray head = rows.at(0).toArray();
    // The header has three cells while the rows have four, the spanning one covering two of them.
    // In a row, index 0 is the name, 1 the picture, 2 the picture's text and 3 the note.
    QCOMPARE(head.size(), 3);
    QCOMPARE(head.at(1).toObject().value(QStringLiteral("span")).toString(), QStringLiteral("2"));
    const QJsonArray first = rows.at(1).toArray();
    const QJsonArray second = rows.at(2).toArray();
    QCOMPARE(first.size(), 4);
    QCOMPARE(first.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Take, \"one\""));
    QCOMPARE(first.at(3).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("a\nb"));
    QCOMPARE(second.at(0).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("<two> & more"));
    QCOMPARE(second.at(2).toObject().value(QStringLiteral("text")).toString(), QStringLiteral("blue"));
    // Each row is paired with the colour its picture was filled with, so swapped pictures would
    // fail as well as missing ones.
    const QList<QPair<QJsonArray, QColor>> pictures {{first, Qt::red}, {second, Qt::blue}};
    for (const auto &picture : pictures) {
        const QJsonArray sources = picture.first.at(1).toObject().value(QStringLiteral("img")).toArray();
        QCOMPARE(sources.size(), 1);
        const QString src = sources.at(0).toString();
        QVERIFY(src.startsWith(QLatin1String("file://")));
        const QImage decoded(src.mid(7));
        QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32), swatch(picture.second));
        QCOMPARE(QFileInfo(src.mid(7)).absolutePath(), DragFolder::path());
    }
}

void TestModelExporter::htmlWithoutHeadersOrTitle()
{
    auto m = model();
    // Blank labels in all columns leave out the header row altogether, so the count below finds
    // just the two rows of the model.
    m->setHorizontalHeaderLabels({QString(), QString(), QString()});
    const QString path = ModelExporter::exportToHTMLFile(m.get(), nullptr, QString(), ModelExporter::TextOnly);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    QVERIFY(html.startsWith("<!DOCTYPE HTML>"));
    // Without its closing bracket the pattern also catches tags with attributes, and "<thead".
    QVERIFY(!html.contains("<th"));
    QVERIFY(!html.contains("<title"));
    QVERIFY(!html.contains("<h3"));
    QVERIFY(!html.contains("<img"));
    QCOMPARE(html.count("<tr>"), 2);
}

// Read from the model, the page holds all it shows: written on another thread once the model has
// gone, it is the page the one-call form writes, and reading it wrote nothing.
void TestModelExporter::htmlPageWrittenElsewhere_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<bool>("pixmaps");
    QTest::newRow("pictures") << int(ModelExporter::WithImages) << false;
    // QPixmap belongs to the GUI thread while QImage can be used on others, so this row matters
    // for a page that is written on a second thread.
    QTest::newRow("pictures given as pixmaps") << int(ModelExporter::WithImages) << true;
    QTest::newRow("text only") << int(ModelExporter::TextOnly) << false;
}

void TestModelExporter::htmlPageWrittenElsewhere()
{
    QFETCH(int, option);
    QFETCH(bool, pixmaps);
    // Builds an equal model for each of the two exports, since the second model is destroyed
    // before its page is written.
    const auto made = [pixmaps] {
        auto m = model();
        if (pixmaps) {
            m->setData(m->index(0, 1), QPixmap::fromImage(swatch(Qt::red)), Qt::DecorationRole);
            m->setData(m->index(1, 1), QPixmap::fromImage(swatch(Qt::blue)), Qt::DecorationRole);
        }
        return m;
    };
    // A null selection exports the whole model.
    const QList<QModelIndex> *all = nullptr;
    const auto exportOption = ModelExporter::ExportOption(option);
    const QString folder = DragFolder::path();
    QVERIFY(!folder.isEmpty());
    // The temporary model lives until the end of the full expression, so it outlasts the export
    // that reads it.
    const QString once = ModelExporter::exportToHTMLFile(made().get(), all, QStringLiteral("Rows"), exportOption);
    QVERIFY(!once.isEmpty());
    // Listed after the first export, so its files are part of the baseline and any difference
    // below comes from reading the page.
    const QStringList before = QDir(folder).entryList(QDir::Files);

    auto m = made();
    const ModelExporter::HTMLPage page
        = ModelExporter::readHTMLPage(m.get(), all, QStringLiteral("Rows"), exportOption);
    QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    // With the model gone before the writing starts, the page can rely only on what it took over
    // while being read.
    m.reset();
    QString path;
    // The thread uses the page and the path by reference. join() comes before the path is read
    // here, so the two threads do not touch it at the same time and both objects outlive the
    // thread.
    std::thread writer([&page, &path] { path = ModelExporter::writeHTMLFile(page); });
    writer.join();
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(path).absolutePath(), folder);
    QCOMPARE(pageText(path), pageText(once));
    // Each of the two rows has one 4 by 3 picture, and text only has none.
    QCOMPARE(pageText(path).count(QStringLiteral("picture 4x3")), option == ModelExporter::WithImages ? 2 : 0);
}

void TestModelExporter::htmlWrittenInLinearWork_data()
{
    QTest::addColumn<QString>("text");
    // Each size is eight times the one before. Linear work grows eightfold with it, while moving
    // the rest along for each character would grow about 64 times and soon exceed the bytes
    // written.
    for (const int size : {1000, 8000, 64000}) {
        QTest::newRow(qPrintable(QStringLiteral("%L1 \"<\"").arg(size))) << QString(size, QLatin1Char('<'));
        QTest::newRow(qPrintable(QStringLiteral("%L1 \"&\"").arg(size))) << QString(size, QLatin1Char('&'));
    }
}

// A cell of characters to escape is written in work linear in its size: the page moves no more
// bytes than it writes (QDom's writer escaped each character in place, moving the rest along).
void TestModelExporter::htmlWrittenInLinearWork()
{
    QFETCH(QString, text);
    QStandardItemModel m(1, 1);
    m.setHorizontalHeaderLabels({QStringLiteral("Note")});
    m.setData(m.index(0, 0), text);
    // The same text serves as cell and as title, so the title has to be escaped in linear work
    // too. Reading stays outside the measured call, which covers just the writing.
    const ModelExporter::HTMLPage page = ModelExporter::readHTMLPage(&m, nullptr, text, ModelExporter::TextOnly);
    QString path;
    const qint64 moved = MovedBytes::of([&] { path = ModelExporter::writeHTMLFile(page); });
    QVERIFY(!path.isEmpty());
    const qint64 written = QFileInfo(path).size();
    // An escaped "<" takes 4 bytes and "&" takes 5, so the bound stands for three escaped copies
    // of the text: over 12,000 bytes for 1,000 characters. It guards the next check, which would
    // mean little if the text had not been written out.
    QVERIFY(written > 3 * 4 * text.size());
    QVERIFY2(moved <= written, qPrintable(QStringLiteral("%1 bytes moved for %2 written").arg(moved).arg(written)));
}

void TestModelExporter::noModel()
{
    QVERIFY(ModelExporter::exportToText(nullptr, nullptr).isEmpty());
    QVERIFY(ModelExporter::exportToCSV(nullptr, nullptr).isEmpty());
    QVERIFY(
        ModelExporter::exportToHTMLFile(nullptr, nullptr, QStringLiteral("t"), ModelExporter::WithImages).isEmpty());
    // Reading without a model still gives a page, and writing that page gives an empty path, so
    // the two-step form ends as the one-call form does.
    QVERIFY(ModelExporter::writeHTMLFile(
        ModelExporter::readHTMLPage(nullptr, nullptr, QStringLiteral("t"), ModelExporter::WithImages))
                .isEmpty());
}

void TestModelExporter::noRows()
{
    QStandardItemModel m(0, 2);
    m.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    // With no rows there are no pictures to find, so both columns count as text.
    QCOMPARE(ModelExporter::textColumns(&m, nullptr), (QList<int> {0, 1}));
    // The header is still written, each label padded to 20 characters, and its line break ends the
    // text.
    QCOMPARE(ModelExporter::exportToText(&m, nullptr), QStringLiteral("A                   B                   \n"));
}

// The QPixmap rows need the application object that QTEST_MAIN creates before the tests run.
QTEST_MAIN(TestModelExporter)
#include "tst_modelexporter.moc"
