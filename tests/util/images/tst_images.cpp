/*
 * Feeds ordinary and hostile pictures to UtilImage's readers, thumbnail makers and type lookups,
 * and checks the resulting images together with the warnings printed. Most tests are pairs: a
 * table slot adds rows, and its partner runs once per row. Where a table has a refused column, it
 * holds the reason a refusal must give, empty when the picture must be read. SVG pictures are
 * drawn through OffGuiThread, because on the GUI thread they are refused. A MessageCapture has to
 * exist before the call whose messages it collects. Two small class pairs check how HasImpl and
 * ImplPrivate share ownership.
 */
#include "CountedSvgChildren.h"
#include "HostilePictures.h"
#include "HostileSvg.h"
#include "HostileXml.h"
#include "MessageCapture.h"
#include "OffGuiThread.h"
#include "TestHelpers.h"

#include "util/core/Rational.h"
#include "util/documents/XmlUtils.h"
#include "util/images/HasImpl.h"
#include "util/images/ImplPrivate.h"
#include "util/images/SvgContent.h"
#include "util/images/UtilImage.h"

#include <QBuffer>
#include <QDataStream>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <zlib.h>

#include <cmath>

#include <sys/stat.h>

namespace {

QImage filled(int width, int height, QRgb color = qRgb(200, 100, 50))
{
    QImage image(width, height, QImage::Format_RGB32);
    // A QImage built from a size and a format starts with undefined pixels; the fill gives them a
    // value.
    image.fill(color);
    return image;
}

// A 4 x 3 SVG picture; prologue goes before the root, text inside it.
QByteArray svgPicture(const QByteArray &prologue = QByteArray(), const QByteArray &text = QByteArray(),
    const QByteArray &xmlns = "http://www.w3.org/2000/svg")
{
    // The rectangle covers the whole canvas, so anything drawn over it, or a rectangle not drawn,
    // shows in the pixels. The prologue sits between the XML declaration and the root because a
    // document type has to stand there. The namespace is a parameter so that a test can pass an
    // entity reference in its place.
    return "<?xml version=\"1.0\"?>\n" + prologue + "<svg xmlns=\"" + xmlns
        + "\" width=\"4\" height=\"3\"><rect width=\"4\" height=\"3\" fill=\"blue\"/><text>" + text + "</text></svg>\n";
}

// Returns the bytes as one gzip stream, or an empty array when zlib cannot start or does not
// finish. The output buffer is sized for the worst case beforehand, so a single deflate call is
// enough and no loop is needed.
QByteArray gzipped(const QByteArray &bytes)
{
    z_stream stream = {};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // wrapper.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))), '\0');
    // zlib declares its input pointer without const by default, though deflate only reads through
    // it; hence the cast.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    // Z_FINISH asks for the whole stream at once. A status other than Z_STREAM_END means the
    // output is incomplete, and the caller then gets an empty array rather than a cut one.
    const int status = deflate(&stream, Z_FINISH);
    out.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// The 4 x 3 picture, all blue.
bool allBlue(const QImage &image)
{
    // Comes before the pixel loop because it also turns away a null image, whose size is 0 x 0 and
    // which has no pixels to ask for.
    if (image.size() != QSize(4, 3))
        return false;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            if (image.pixelColor(x, y) != QColor(Qt::blue))
                return false;
        }
    }
    return true;
}

// An SVG picture that inflates to exactly size bytes: white space after the root.
QByteArray svgzInflatingTo(qint64 size)
{
    const QByteArray svg = svgPicture();
    // The padding is size less the length of the picture, so size must not be smaller than that.
    // White space after the root is legal XML: it changes the length but not the drawing, and it
    // compresses to very little.
    return gzipped(svg + QByteArray(int(size - svg.size()), ' '));
}

// The text in the encoding named, led by that encoding's byte-order mark (none for "UTF-8").
QByteArray encoded(const QString &text, const char *codec)
{
    // IgnoreHeader keeps the encoder from writing a mark of its own. Encoding U+FEFF separately
    // then gives exactly one mark in the codec's byte order, for example FF FE for UTF-16LE. A row
    // that wants a mark in UTF-8 puts U+FEFF into the text itself.
    QTextEncoder encoder(QTextCodec::codecForName(codec), QTextCodec::IgnoreHeader);
    const QByteArray bytes = encoder.fromUnicode(text);
    const QByteArray mark = encoder.fromUnicode(QString(QChar(0xFEFF)));
    return QByteArray(codec) == "UTF-8" ? bytes : mark + bytes;
}

class Thing;

// Makes the owner pointer that ImplPrivate keeps readable, so a test can check the way back from
// the private object to the public one.
class ThingPrivate : public ImplPrivate
{
public:
    explicit ThingPrivate(Thing *thing);
    HasImpl *ownerObject() const { return owner; }
};

// The usual pair: the public object creates its private object and deletes it.
class Thing : public HasImpl
{
public:
    // The private object is created before the HasImpl part of this object is built, so its
    // constructor may store the pointer it gets but must not call through it.
    explicit Thing(QObject *parent = nullptr)
        : HasImpl(new ThingPrivate(this), parent)
    {
    }
    // HasImpl's destructor leaves impl alone, as baseLeavesTheImplementationAlive checks, so the
    // class that created the object has to delete it.
    ~Thing() override { delete impl; }
    ImplPrivate *implObject() const { return impl; }
};

// Defined after Thing because converting a Thing pointer to its base class needs the complete
// type; the forward declaration does not show the inheritance.
ThingPrivate::ThingPrivate(Thing *thing)
    : ImplPrivate(thing)
{
}

// A HasImpl with no destructor body of its own, which shows what the base class does by itself
// with the pointer it is given: it keeps it and does not delete it.
class BareOwner : public HasImpl
{
public:
    using HasImpl::HasImpl;
    ImplPrivate *implObject() const { return impl; }
};

} // namespace

// Qt Test runs the private slots as tests and treats a slot ending in _data as the table for its
// namesake. The one member they share is the directory m_named, and a slot that needs a file there
// writes it itself, so slots can be run singly or in another order.
class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void picturesAreReadHeaderFirst_data();
    void picturesAreReadHeaderFirst();
    void chunksAreWalkedFirst_data();
    void chunksAreWalkedFirst();
    void canvasesAreReadFirst_data();
    void canvasesAreReadFirst();
    void thumbnailsDecodeAtThumbnailSize_data();
    void thumbnailsDecodeAtThumbnailSize();
    void svgIsHeldToDocumentBounds_data();
    void svgIsHeldToDocumentBounds();
    void svgEncodingSwitchesAreRefused_data();
    void svgEncodingSwitchesAreRefused();
    void svgPassedOverIsReadOnce_data();
    void svgPassedOverIsReadOnce();
    void svgInEveryFormQtTakesIsHeld_data();
    void svgInEveryFormQtTakesIsHeld();
    void filesReadAsTheirNamesChoose_data();
    void filesReadAsTheirNamesChoose();
    void svgLoadsNothingItNames_data();
    void svgLoadsNothingItNames();
    void svgWithoutWhatItLoadsDrawsAsBefore();
    void svgIsHeldToWhatItBuilds_data();
    void svgIsHeldToWhatItBuilds();
    void svgIsHeldToWhatItDraws_data();
    void svgIsHeldToWhatItDraws();
    void svgIsRefusedOnTheGuiThread_data();
    void svgIsRefusedOnTheGuiThread();
    void implPairPointsBothWays();
    void baseLeavesTheImplementationAlive();

    void pngRoundTrip();
    void undecodableBytesGiveNullImageAndDump();

    void mimetype_data();
    void mimetype();
    void unknownSuffixWarnsOnce_data();
    void unknownSuffixWarnsOnce();

    void format_data();
    void format();

    void thumbnail_data();
    void thumbnail();
    void aspectThumbnail_data();
    void aspectThumbnail();
    void unusableAspectRatioKeepsOwnShape_data();
    void unusableAspectRatioKeepsOwnShape();
    void scaledImageKeepsContent();

private:
    // Files an SVG names: a red picture, a style sheet drawing red, FIFOs no one writes to.
    QTemporaryDir m_named;
};

void TestImages::svgIsRefusedOnTheGuiThread_data()
{
    QTest::addColumn<QString>("entry"); // the reader asked: "bytes", "device", "thumbnail" or "file"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("drawn"); // drawn by the child
    const QByteArray svg = svgPicture();
    // As blue as the SVG and of the same size, so allBlue can judge whichever picture a row holds.
    const QByteArray png = HostilePictures::encoded(QSize(4, 3), "PNG", Qt::blue);
    for (const QString &entry :
        {QStringLiteral("bytes"), QStringLiteral("device"), QStringLiteral("thumbnail"), QStringLiteral("file")}) {
        QTest::addRow("%s, an SVG", qPrintable(entry)) << entry << svg << true;
        QTest::addRow("%s, a compressed SVG", qPrintable(entry)) << entry << gzipped(svg) << true;
        QTest::addRow("%s, a PNG", qPrintable(entry)) << entry << png << false;
    }
}

// The GUI thread never waits for the drawing child: an SVG asked for there is refused at once,
// with a warning that says why, and no child is started; off that thread the same call draws
// it. Other pictures read there as before.
void TestImages::svgIsRefusedOnTheGuiThread()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, drawn);
    QVERIFY(m_named.isValid());
    // The name has no suffix, so it gives the file reader no hint of the format.
    const QString path = m_named.filePath(QStringLiteral("gui-thread-picture"));
    QVERIFY(writeFile(path, bytes));
    // One lambda for the four readers, so that the very same call runs first on the GUI thread and
    // then on a worker. It captures by reference, which works because both runs end before the
    // slot returns.
    const auto read = [&] {
        if (entry == QLatin1String("device")) {
            QByteArray copy(bytes);
            // A new buffer for each call, so the second read starts at position 0 and not where
            // the first one stopped.
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            return UtilImage::readImage(&buffer);
        }
        if (entry == QLatin1String("thumbnail"))
            return UtilImage::readThumbnail(bytes);
        if (entry == QLatin1String("file"))
            return UtilImage::readImageFile(path);
        return UtilImage::readImage(bytes);
    };
    // Has to be set up before the first read, because the counts checked below are totals since
    // this point.
    CountedSvgChildren children;
    QVERIFY(children.isCounting());
    // Asked here and again on the worker: the answer must be true on the GUI thread and false off
    // it.
    QVERIFY(UtilImage::refusesSvgHere());
    {
        MessageCapture capture;
        const QImage here = read();
        if (drawn) {
            QVERIFY(here.isNull());
            QCOMPARE(capture.warnings(),
                QStringList {
                    "UtilImage::readImage: picture refused: an SVG is not drawn on the GUI thread, which would "
                    "wait for its drawing; read it on a worker"});
        } else {
            QVERIFY(allBlue(here));
            QCOMPARE(capture.warnings(), QStringList());
        }
        QCOMPARE(children.started(), 0);
    }
    QVERIFY(!OffGuiThread::run([] { return UtilImage::refusesSvgHere(); }));
    QVERIFY(allBlue(OffGuiThread::run(read)));
    // The count still includes the read on the GUI thread. A total of 1 for an SVG therefore
    // belongs to the worker's read alone, and a PNG must leave it at 0 on both threads.
    QCOMPARE(children.started(), drawn ? 1 : 0);
}

// Qt's SVG reader decodes the picture an <image> holds and opens the file one names, and reads
// the style sheet an instruction names: the document is read without them. Each picture named
// here would draw red all over the blue one; a FIFO would block the reader for good.
void TestImages::svgLoadsNothingItNames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The files live in a member directory and not in a local one: the table is filled before its
    // rows run, so a directory local to this function would be gone by the time a row reads a
    // file.
    QVERIFY(m_named.isValid());
    const QString png = m_named.filePath("red.png");
    QVERIFY(writeFile(png, HostileSvg::red(QSize(4, 3), "PNG")));
    const QString css = m_named.filePath("red.css");
    // A stroke 100 wide reaches 50 units inward from each edge, more than the 4 x 3 rectangle
    // measures, so the sheet would turn the whole picture red if it were applied.
    QVERIFY(writeFile(css, "rect { stroke: red; stroke-width: 100 }\n"));
    const QString fifo = m_named.filePath("fifo");
    // Kept from an earlier run of this table, when only some of its rows are asked for.
    QVERIFY(QFileInfo::exists(fifo) || mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const QString fifoCss = m_named.filePath("fifo.css");
    QVERIFY(QFileInfo::exists(fifoCss) || mkfifo(QFile::encodeName(fifoCss).constData(), 0600) == 0);

    const QByteArray redPng = HostileSvg::dataUrl("image/png", HostileSvg::red(QSize(4, 3), "PNG"));
    QTest::newRow("a PNG in a data: URL") << HostileSvg::blueUnder(HostileSvg::image(redPng));
    QTest::newRow("an SVG in a data: URL") << HostileSvg::blueUnder(
        HostileSvg::image(HostileSvg::dataUrl("image/svg+xml", HostileSvg::redSvg(QSize(4, 3)))));
    // Decoded at 4 bytes a pixel, 23000 x 23000 comes to 2116000000 bytes. The outer picture is
    // small, so a look at its own size alone would not reveal this.
    QTest::newRow("an SVG declaring 23000 x 23000 in a data: URL") << HostileSvg::embeddingHugeSvg();
    QTest::newRow("eight of them") << HostileSvg::blueUnder(
        HostileSvg::image(HostileSvg::dataUrl("image/svg+xml", HostileSvg::redSvg(QSize(23000, 23000)))).repeated(8));
    // The tag reads svg:image here, so matching on the bare tag name would miss it.
    QTest::newRow("a PNG in a data: URL, element prefixed")
        << HostileSvg::blueUnder(HostileSvg::image(redPng, "svg:image"));
    QTest::newRow("a PNG in a data: URL, inside a group")
        << HostileSvg::blueUnder("<g><g>" + HostileSvg::image(redPng) + "</g></g>");
    // From here on the rows name files, which are left out just as the data: URLs above are.
    QTest::newRow("a PNG file by its path") << HostileSvg::blueUnder(HostileSvg::image(png.toUtf8()));
    QTest::newRow("a FIFO by its path") << HostileSvg::blueUnder(HostileSvg::image(fifo.toUtf8()));
    QTest::newRow("a style sheet by its path") << HostileSvg::namingStyleSheet(css);
    QTest::newRow("a FIFO as a style sheet") << HostileSvg::namingStyleSheet(fifoCss);
}

void TestImages::svgLoadsNothingItNames()
{
    QFETCH(QByteArray, bytes);
    MessageCapture capture;
    // The same bytes go through the memory, thumbnail and file readers, which have to agree.
    QVERIFY(allBlue(OffGuiThread::readImage(bytes)));
    QVERIFY(allBlue(OffGuiThread::readThumbnail(bytes)));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("picture.svg");
    QVERIFY(writeFile(path, bytes));
    QVERIFY(allBlue(OffGuiThread::readImageFile(path)));
    // Leaving out what a document names is silent: the picture is read, and no reader reports a
    // refusal.
    QCOMPARE(capture.warnings(), QStringList());
}

// What is left of a document without the pictures it names draws as the document without them
// always did: entities, prefixes, style sheets, classes, white space in text and gradients stay.
void TestImages::svgWithoutWhatItLoadsDrawsAsBefore()
{
    // IMAGE marks the spot that is replaced by nothing for the reference drawing and by an <image>
    // element for the comparison. It stands last, so an image that was drawn would lie on top of
    // everything else. Namespaces and a colour come from entities, and the xlink namespace is
    // bound once on the root as x and once on a <use> itself.
    const QByteArray drawing
        = "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\">"
          "<!ENTITY ns_xlink \"http://www.w3.org/1999/xlink\"><!ENTITY blue \"#0000ff\">]>\n"
          "<svg:svg xmlns:svg=\"&ns_svg;\" xmlns:x=\"&ns_xlink;\" width=\"60\" height=\"40\">"
          "<svg:style type=\"text/css\"><![CDATA[ .st0 { fill: #0000ff; } rect.st1 { fill: url(#g) } ]]>"
          "</svg:style><svg:defs><svg:linearGradient id=\"g\" x1=\"0\" x2=\"1\">"
          "<svg:stop offset=\"0\" stop-color=\"yellow\"/><svg:stop offset=\"1\" stop-color=\"&blue;\"/>"
          "</svg:linearGradient><svg:circle id=\"dot\" r=\"5\" fill=\"green\"/></svg:defs>"
          "<svg:rect class=\"st1\" width=\"60\" height=\"20\"/>"
          "<svg:rect class=\"st0\" y=\"20\" width=\"30\" height=\"20\"/>"
          "<svg:use x:href=\"#dot\" x=\"45\" y=\"30\"/><svg:use xlink:href=\"#dot\" x=\"10\" y=\"10\" "
          "xmlns:xlink=\"&ns_xlink;\"/>"
          "<svg:text x=\"2\" y=\"38\" xml:space=\"preserve\" font-size=\"9\">a  &amp; &lt;b&gt;</svg:text>"
          "<!-- drawn -->IMAGE</svg:svg>\n";
    const QByteArray picture = HostileSvg::red(QSize(4, 3), "PNG");
    // As large as the canvas, so drawing it would change nearly every part of the result. It binds
    // the xlink prefix itself because the root binds that namespace to x. The <title> inside makes
    // sure that the element is left out together with its content.
    const QByteArray image = "<svg:image width=\"60\" height=\"40\" xlink:href=\""
        + HostileSvg::dataUrl("image/png", picture)
        + "\" xmlns:xlink=\"&ns_xlink;\"><svg:title>t</svg:title></svg:image>";
    MessageCapture capture;
    // QByteArray::replace edits in place, so each variant starts from its own copy of the drawing.
    const QImage before = OffGuiThread::readImage(QByteArray(drawing).replace("IMAGE", ""));
    QCOMPARE(before.size(), QSize(60, 40));
    // The sheet's class, and the circle a <use> names.
    QCOMPARE(before.pixelColor(5, 25), QColor(Qt::blue));
    // The second <use> puts the circle of radius 5 at 10,10. The SVG colour green is 0,128,0 while
    // Qt::green is 0,255,0, so the numbers are written out.
    QCOMPARE(before.pixelColor(10, 10), QColor(0, 128, 0));
    // Two documents that must draw like the reference: one holds the picture, the other names a
    // style sheet in an instruction ahead of the document type.
    for (const QByteArray &held : {QByteArray(drawing).replace("IMAGE", image),
             QByteArray(drawing)
                 .replace("IMAGE", "")
                 .replace("<!DOCTYPE", "<?xml-stylesheet href=\"a.css\"?><!DOCTYPE")}) {
        const QImage after = OffGuiThread::readImage(held);
        QCOMPARE(after.size(), before.size());
        // Converted to one format first, so that the comparison is about pixels and not about how
        // they are stored.
        QCOMPARE(after.convertToFormat(QImage::Format_ARGB32), before.convertToFormat(QImage::Format_ARGB32));
    }
    // Filtered to refusals, so another message printed while drawing does not fail the test.
    QCOMPARE(capture.warnings().filter("picture refused"), QStringList());
}

// What Qt's SVG reader would build is held to caps: it places each gradient stop after all
// before it (200000 take 42 s), keeps a style sheet's rules many times their size (1000000
// take 1 GB) and matches each against every element, builds every element and draws each
// again wherever a <use> names it. Pictures of sensible size are read as ever.
void TestImages::svgIsHeldToWhatItBuilds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refused"); // empty: read
    // Expected wherever the total of the three kinds passes 100000, whichever of them makes up the
    // bulk.
    const QString heavier = "an SVG drawing more than 100000 elements, characters of text and gradient stops";
    QTest::newRow("1024 stops") << HostileSvg::blueUnder(HostileSvg::gradientStops(1024)) << "";
    // One more than the row above: 1024 stops are still read, 1025 are not.
    QTest::newRow("1025 stops") << HostileSvg::blueUnder(HostileSvg::gradientStops(1025))
                                << "an SVG gradient of more than 1024 stops";
    // This breaks the limit per gradient as well, but the total is the reason expected.
    QTest::newRow("200000 stops") << HostileSvg::blueUnder(HostileSvg::gradientStops(200000)) << heavier;
    // Neither gradient passes 1024 by itself. The second takes over the 600 stops of the first
    // through its reference, which makes 1200.
    QTest::newRow("stops taken from another gradient") << HostileSvg::blueUnder(HostileSvg::gradientStops(600)
        + "<defs><radialGradient id=\"h\" xlink:href=\"#g\">" + QByteArray("<stop offset=\"1\"/>").repeated(600)
        + "</radialGradient></defs>") << "an SVG gradient of more than 1024 stops";
    // The two gradients name each other, so following the references to collect stops would never
    // end.
    QTest::newRow("a gradient taken from one that takes it")
        << HostileSvg::blueUnder("<defs><linearGradient id=\"a\" xlink:href=\"#b\"/>"
                                 "<linearGradient id=\"b\" xlink:href=\"#a\"/></defs>")
        << "an SVG whose references lead back to themselves";
    QTest::newRow("a style sheet of 100 rules") << HostileSvg::blueUnder(HostileSvg::styleRules(100)) << "";
    QTest::newRow("a style sheet of 1000000 rules") << HostileSvg::blueUnder(HostileSvg::styleRules(1000000))
                                                    << "an SVG of more than 262144 characters of style sheets";
    // The refusal depends on the sheet and the elements together: the message gives 14890
    // characters against 20003 elements, about 298 million pairs, although the sheet alone is far
    // below 262144 characters.
    QTest::newRow("a style sheet matched against 20000 elements")
        << HostileSvg::blueUnder(HostileSvg::styleRules(1000) + QByteArray("<g/>").repeated(20000))
        << "an SVG whose style sheets of 14890 characters are matched against 20003 elements";
    // The sheet is just the 16 characters "g + g {fill:red}", and 16 times 5003 is only 80048. It
    // is refused all the same: the rule looks at siblings, and the 5000 groups are all siblings of
    // each other.
    QTest::newRow("a sheet of siblings matched against 5000 siblings")
        << HostileSvg::blueUnder("<style>g + g {fill:red}</style>" + QByteArray("<g/>").repeated(5000))
        << "an SVG whose style sheets of 16 characters are matched against 5003 elements";
    // "fill:red;" is 9 characters, so 11112 of them make 100008, above the limit of 65536.
    QTest::newRow("a style attribute of 100000 characters")
        << HostileSvg::blueUnder("<g style=\"" + QByteArray("fill:red;").repeated(11112) + "\"/>")
        << "an SVG style attribute of more than 65536 characters";
    // The groups alone come to exactly 100000, which is not more than the limit; the elements
    // around them take the total over it.
    QTest::newRow("100000 elements") << HostileSvg::blueUnder(QByteArray("<g/>").repeated(100000)) << heavier;
    // The total counts characters like elements, so a single text element can exceed it. The row
    // after this one shows that 1000 characters are fine.
    QTest::newRow("text of 100000 characters")
        << HostileSvg::blueUnder("<text>" + QByteArray(100000, 'W') + "</text>") << heavier;
    QTest::newRow("text of 1000 characters")
        << HostileSvg::blueUnder("<text>" + QByteArray(1000, 'W') + "</text>") << "";
    // What counts is the elements drawn, not those written: ten uses on each level multiply to
    // 1000 over 3 levels and to 100000000 over 8, though both documents are short.
    QTest::newRow("uses fanning out 10 times, 3 levels")
        << HostileSvg::blueUnder(HostileSvg::usesFanningOut(3, 10)) << "";
    QTest::newRow("uses fanning out 10 times, 8 levels")
        << HostileSvg::blueUnder(HostileSvg::usesFanningOut(8, 10)) << heavier;
    // The group holds a <use> that names the group itself, so drawing it would repeat without end.
    QTest::newRow("a use inside what it names")
        << HostileSvg::blueUnder("<g id=\"loop\"><use xlink:href=\"#loop\"/></g>")
        << "an SVG whose references lead back to themselves";
    // 2500000 pairs are 5000000 numbers, above 4194304, in a single path element. It sits in
    // <defs> and is not drawn, so the limit on elements does not catch it and the numbers have to
    // be counted on their own.
    QTest::newRow("5000000 numbers") << HostileSvg::blueUnder(
        "<defs><path d=\"M0 0" + QByteArray(" 1 1").repeated(2500000) + "\"/></defs>")
                                     << "an SVG of more than 4194304 numbers";
    // Replacing the end tag leaves the document without an end. The reason expected is the XML
    // error, and the file named before the break must not be opened: /dev/zero yields bytes
    // without end.
    QTest::newRow("a picture by path before the document breaks off")
        << HostileSvg::blueUnder(HostileSvg::image("/dev/zero")).replace("</svg>", "<g>")
        << "an SVG that does not read as XML: Premature end of document.";
}

void TestImages::svgIsHeldToWhatItBuilds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refused);
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(bytes);
    // The whole list is compared, so a refusal has to be reported exactly once and a picture that
    // is read must print no warning.
    const QStringList warnings
        = refused.isEmpty() ? QStringList() : QStringList {"UtilImage::readImage: picture refused: " + refused};
    QCOMPARE(capture.warnings(), warnings);
    // A null image reports the size 0 x 0, while QSize() is -1 x -1. Mapping null to QSize() lets
    // one comparison cover both outcomes.
    QCOMPARE(image.isNull() ? QSize() : image.size(), refused.isEmpty() ? QSize(4, 3) : QSize());
    if (!image.isNull())
        QCOMPARE(image.pixelColor(2, 1), QColor(Qt::blue));
}

// Qt draws every element over all the pixels it covers: what is drawn is held to the size it is
// drawn at. A thumbnail is drawn smaller.
void TestImages::svgIsHeldToWhatItDraws_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refused"); // empty: read
    QTest::addColumn<QString>("thumbnailRefused");
    // Puts the content straight into a square canvas without a viewBox, so one unit is one pixel
    // and the rectangles below can be measured against the canvas.
    const auto covering = [](int side, const QByteArray &content) {
        const QByteArray size = QByteArray::number(side);
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + size + "\" height=\"" + size + "\">" + content
            + "</svg>";
    };
    // On the large canvas each rectangle covers 4096 x 4096 = 16777216 pixels, so the thousand of
    // them come to almost 17 billion. On a 1024 x 1024 canvas the same rectangles cover at most
    // 1048576 pixels each and are read. The message counts 1001 elements: the rectangles and the
    // root.
    const QByteArray rects = QByteArray("<rect width=\"4096\" height=\"4096\" fill=\"blue\"/>").repeated(1000);
    QTest::newRow("1000 rectangles, 4096 x 4096")
        << covering(4096, rects)
        << "an SVG drawing 1001 elements, characters of text and gradient stops into 4096 x 4096 pixels"
        << "";
    QTest::newRow("1000 rectangles, 1024 x 1024") << covering(1024, rects) << ""
                                                  << "";

    // Outlines whose edges are long: Qt's rasterizer takes seconds over a few hundred of them.
    const QString outlines = "an SVG whose outlines take more than 100663296 steps to draw into 1024 x 1024 pixels";
    // Hides the function filled() of this file, which makes a QImage; here the name gives a
    // polygon element with the given number of edges.
    const auto filled
        = [](int edges, double side) { return "<polygon points=\"" + HostileSvg::zigzag(edges, side) + "\"/>"; };
    // Both columns hold the reason in the rows that are refused: a thumbnail may be 1024 on its
    // longer side, so this canvas is drawn no smaller for it.
    QTest::newRow("500 edges across the picture")
        << HostileSvg::square(1024, filled(500, 1024)) << outlines << outlines;
    // The coordinates stay within 16, but the viewBox maps 16 units onto 1024 pixels, a factor of
    // 64. The edges must therefore be measured in pixels after that mapping, not in the numbers
    // written.
    QTest::newRow("500 edges across it, drawn through a viewBox")
        << HostileSvg::square(1024, filled(500, 16), "0 0 16 16") << outlines << outlines;
    // The end points alternate between y = 1024 and y = 0, with control points at 2048 and -1024,
    // so each curve crosses the whole height. x grows by 2 a curve and ends at 800.
    QTest::newRow("400 curves across it") << HostileSvg::square(1024, [] {
        QByteArray path = "<path d=\"M0 0";
        for (int i = 0; i < 400; ++i) {
            path += " Q " + QByteArray::number(i * 2 + 1) + " " + (i % 2 == 0 ? "2048" : "-1024") + " "
                + QByteArray::number(i * 2 + 2) + " " + (i % 2 == 0 ? "1024" : "0");
        }
        return path + "Z\"/>";
    }()) << outlines << outlines;
    // With fill set to none, it is the outline of the stroke that has to be counted and not the
    // area of the shape.
    QTest::newRow("200 edges across it, stroked wide") << HostileSvg::square(1024,
        "<polyline points=\"" + HostileSvg::zigzag(200, 1024)
            + "\" fill=\"none\" stroke=\"black\" stroke-width=\"30\"/>")
                                                       << outlines << outlines;
    // Dashes cut a line into many small outlines: at 0.2 on and 0.2 off, 1024 units of line
    // already hold 2560 dashes. The number of points written says little about the work.
    QTest::newRow("a stroke of 250000 dashes") << HostileSvg::square(1024,
        "<polyline points=\"" + HostileSvg::zigzag(200, 1024)
            + "\" fill=\"none\" stroke=\"black\" stroke-width=\"2\" stroke-dasharray=\"0.2 0.2\"/>")
                                               << outlines << outlines;
    // Each triangle is less than a pixel wide but runs the full height from 0 to 1024. One is
    // cheap; the steps have to be added up over all 4000 elements. The modulus keeps x below 1000
    // and so inside the canvas.
    QByteArray triangles;
    for (int i = 0; i < 4000; ++i) {
        const QByteArray x = QByteArray::number(i % 1000);
        triangles += "<polygon points=\"" + x + ",0 " + x + ".5,1024 " + x + ".9,0\"/>";
    }
    QTest::newRow("4000 outlines across it") << HostileSvg::square(1024, triangles) << outlines << outlines;
    // The same shape as in the first outline row with 40 edges instead of 500, which has to stay
    // below the limit.
    QTest::newRow("40 edges across it") << HostileSvg::square(1024, filled(40, 1024)) << ""
                                        << "";
    // The circumference is 2 x pi x 500, about 3142 pixels, so each of the 20000 edges is only
    // about 0.16 pixels long. The row shows that many edges are accepted as long as they are
    // short, so a plain limit on their number would be wrong.
    QByteArray circle;
    for (int i = 0; i < 20000; ++i) {
        const double angle = 2 * M_PI * i / 20000;
        circle += QByteArray::number(512 + 500 * std::cos(angle)) + ","
            + QByteArray::number(512 + 500 * std::sin(angle)) + " ";
    }
    QTest::newRow("a circle of 20000 edges") << HostileSvg::square(1024, "<polygon points=\"" + circle + "\"/>") << ""
                                             << "";
    // An everyday drawing that must not be refused, although its viewBox of 48 on 1024 pixels
    // enlarges each shape, stroke and dash about 21 times.
    QTest::newRow("an icon of curves, gradients, strokes and text") << HostileSvg::square(1024,
        "<defs><radialGradient id=\"g\"><stop offset=\"0\" stop-color=\"#fff\"/>"
        "<stop offset=\"1\" stop-color=\"#36c\"/></radialGradient></defs>"
        "<rect width=\"48\" height=\"48\" rx=\"6\" fill=\"url(#g)\" stroke=\"#124\"/>"
        "<path d=\"M8 40 C 8 20, 20 8, 40 8 L 40 40 Z\" fill=\"#fc0\" fill-opacity=\"0.7\" "
        "stroke=\"#000\" stroke-width=\"2\" stroke-dasharray=\"3 1\"/>"
        "<circle cx=\"24\" cy=\"24\" r=\"10\" fill=\"none\" stroke=\"red\" stroke-width=\"3\"/>"
        "<text x=\"4\" y=\"46\" font-size=\"8\">Zuredi</text>",
        "0 0 48 48") << ""
                                                                    << "";
}

void TestImages::svgIsHeldToWhatItDraws()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refused);
    QFETCH(QString, thumbnailRefused);
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(bytes);
    // Only null or not null is compared here; the reason is checked through the warnings at the
    // end.
    QCOMPARE(image.isNull(), !refused.isEmpty());
    const QImage thumbnail = OffGuiThread::readThumbnail(bytes);
    QCOMPARE(thumbnail.isNull(), !thumbnailRefused.isEmpty());
    // One capture spans both reads, so the expected list is built in the order of the calls: first
    // the reason for the full image, then the one for the thumbnail, leaving out whichever is
    // empty.
    QStringList warnings;
    for (const QString &reason : {refused, thumbnailRefused}) {
        if (!reason.isEmpty())
            warnings << "UtilImage::readImage: picture refused: " + reason;
    }
    QCOMPARE(capture.warnings(), warnings);
}

void TestImages::implPairPointsBothWays()
{
    QObject parent;
    auto *thing = new Thing(&parent);
    // The cast is sound because Thing's constructor always installs a ThingPrivate.
    auto *priv = static_cast<ThingPrivate *>(thing->implObject());
    QVERIFY(priv);
    QCOMPARE(priv->ownerObject(), thing);
    // The private object is not a QObject child of anything, so its lifetime rests on Thing's
    // destructor alone.
    QCOMPARE(priv->parent(), nullptr);
    QCOMPARE(thing->parent(), &parent);
    // The parent deletes the thing, which deletes its private object (ASan checks both).
}

void TestImages::baseLeavesTheImplementationAlive()
{
    // A QPointer turns null when its object is destroyed, so the check further down can tell
    // whether the object was deleted without touching freed memory.
    QPointer<ImplPrivate> priv;
    {
        // A null implementation is allowed: the owner is built, reports null and is destroyed
        // without using it.
        BareOwner owner(nullptr);
        QCOMPARE(owner.implObject(), nullptr);
    }
    auto *implementation = new ImplPrivate(nullptr);
    priv = implementation;
    {
        // The owner is destroyed at the end of this block, and what its destructor does to the
        // implementation is the point of the test.
        BareOwner owner(implementation);
        QCOMPARE(owner.implObject(), implementation);
    }
    QVERIFY(!priv.isNull());
    // Nobody else owns the object, so the test frees it.
    delete implementation;
}

void TestImages::pngRoundTrip()
{
    // Format_ARGB32 stores colours without multiplying them by alpha, so 10,20,30 at alpha 40 can
    // come back exactly. A premultiplied format would round such a faint colour. The single opaque
    // pixel shows that position and alpha are kept per pixel.
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 40));
    image.setPixel(3, 2, qRgba(255, 0, 128, 255));

    const QByteArray bytes = UtilImage::imageToByteArray(image);
    // The eight bytes that open a PNG file show which format was written.
    QVERIFY(bytes.startsWith("\x89PNG\r\n\x1a\n"));

    MessageCapture capture;
    const QImage decoded = UtilImage::byteArrayToImage(bytes);
    QCOMPARE(decoded.size(), image.size());
    // The decoder chooses the format of its result, so the result is converted before it is
    // compared.
    QCOMPARE(decoded.convertToFormat(QImage::Format_ARGB32), image);
    QVERIFY(capture.all().isEmpty());

    // A null image has nothing to encode, and the result is empty bytes.
    QVERIFY(UtilImage::imageToByteArray(QImage()).isEmpty());
}

// A picture from outside is refused from its header when it would decode into more than the
// program could ever show; nothing is decoded then.
void TestImages::picturesAreReadHeaderFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QString>("refused"); // empty: read
    using HostilePictures::jpegDeclaring;
    // jpegDeclaring gives a small file whose header claims the size passed in, so the refusal has
    // to come from the claim alone.
    QTest::newRow("tiny file declaring 23000 x 23000")
        << jpegDeclaring(QSize(23000, 23000)) << QSize() << "a side above 16384";
    // One past the limit on one side only. With the other side at 8, the decoded picture would
    // take just 524320 bytes at 4 a pixel, so it is not the byte limit that refuses it.
    QTest::newRow("one side too long") << jpegDeclaring(QSize(16385, 8)) << QSize() << "a side above 16384";
    // Both sides are within 16384. At 4 bytes a pixel, 16384 x 4096 would reach 268435456 bytes
    // exactly, and the one extra row adds 65536.
    QTest::newRow("more than 256 MB decoded")
        << jpegDeclaring(QSize(16384, 4097)) << QSize() << "more than 268435456 bytes decoded";
    // The width equals the limit and the height is one above it, so a single side is enough for a
    // refusal.
    QTest::newRow("larger than the caller's limit")
        << jpegDeclaring(QSize(720, 577)) << QSize(720, 576) << "larger than 720 x 576";
    QTest::newRow("PNG") << HostilePictures::encoded(QSize(6, 4), "PNG") << QSize() << "";
    // The limit is inclusive: a picture of exactly that size is read.
    QTest::newRow("JPEG within the limit") << HostilePictures::encoded(QSize(6, 4), "JPG") << QSize(6, 4) << "";
}

void TestImages::picturesAreReadHeaderFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, limit);
    QFETCH(QString, refused);
    // Guards the table: the files are tiny, so a refusal cannot be due to their own length.
    QVERIFY(bytes.size() < 1000);
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(bytes, QByteArray(), QSize(), limit);
    QCOMPARE(image.isNull(), !refused.isEmpty());
    // For a row that must be read, refused is empty and the filter is the bare prefix, which
    // matches a refusal for whatever reason; none may occur.
    QCOMPARE(capture.warnings().filter("UtilImage::readImage: picture refused: " + refused).size(),
        refused.isEmpty() ? 0 : 1);
    // The other readers of outside pictures refuse it too.
    if (!refused.isEmpty() && limit.isEmpty()) {
        // These calls take no limit from the caller, so the rows that are refused by such a limit
        // are skipped. QSize(), which stands for no limit, counts as empty.
        QVERIFY(OffGuiThread::readThumbnail(bytes).isNull());
        QVERIFY(UtilImage::byteArrayToImage(bytes).isNull());
    }
}

// Chunked pictures are refused from their chunks' lengths before a decoder allocates on them.
void TestImages::chunksAreWalkedFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refused"); // empty: read
    using HostilePictures::pngChunk;
    using HostilePictures::pngWith;
    const QByteArray png = HostilePictures::encoded(QSize(4, 3), "PNG");
    // The signature, the header chunk and a text chunk's head declaring almost 2 GB: 42 bytes.
    const QByteArray declaring = png.left(33) + pngChunk("tEXt", "k", 0x75000025).left(9);
    // The first 33 bytes are the 8 of the signature and the 25 of the header chunk (length 4, type
    // 4, data 13, checksum 4). The next 9 are a length, a type and one byte of data.
    QTest::newRow("42 bytes declaring a text of 0x75000025 bytes")
        << declaring << "a chunk declaring 1962934309 bytes, more than follow it";
    // 2147483647 is the largest length a PNG chunk may declare, and only 16 bytes of data are
    // there. Image data is checked against the bytes that follow just like a text chunk.
    QTest::newRow("image data declaring more than follows")
        << png.left(33) + pngChunk("IDAT", QByteArray(16, 'x'), 0x7fffffff)
        << "a chunk declaring 2147483647 bytes, more than follow it";
    // Three bytes are left where a chunk's length alone takes four. The length of the literal is
    // passed because it consists of zero bytes.
    QTest::newRow("chunk head cut short") << png.left(33) + QByteArray("\0\0\0", 3) << "a chunk cut short";
    // MNG uses the same chunk layout behind a signature of its own, so it is walked in the same
    // way.
    QTest::newRow("MNG declaring 2 GB") << QByteArray("\x8aMNG\r\n\x1a\n") + pngChunk("MHDR", QByteArray(28, '\0'))
            + pngChunk("tEXt", "k", 0x7fff0000)
                                        << "a chunk declaring 2147418112 bytes, more than follow it";
    // 9437184 bytes of text, really present in the file. This row is refused for its amount and
    // not for a false length.
    QTest::newRow("text of 9 MB") << pngWith(pngChunk("tEXt", QByteArray("k\0", 2) + QByteArray(9 * 1024 * 1024, 'a')))
                                  << "more than 8388608 bytes of chunks besides image data";
    // No single text passes 8388608 bytes; the three of 3145730 bytes together make 9437190. The
    // limit is on the sum.
    QTest::newRow("texts of 3 x 3 MB") << pngWith(
        pngChunk("tEXt", QByteArray("a\0", 2) + QByteArray(3 << 20, 'a')).repeated(3))
                                       << "more than 8388608 bytes of chunks besides image data";
    // 307200 bytes are far below the limit for other chunks, but compressed ones have a smaller
    // limit of their own, since they can inflate to much more.
    QTest::newRow("compressed text of 300 KB")
        << pngWith(pngChunk("zTXt", QByteArray("k\0\0", 3) + QByteArray(300 * 1024, 'z')))
        << "more than 262144 bytes of compressed chunks";
    // Two different kinds of compressed chunk count together: 2 x 204800 bytes is above 262144,
    // though either would pass alone.
    QTest::newRow("two compressed texts of 200 KB")
        << pngWith(pngChunk("zTXt", QByteArray("k\0\0", 3) + QByteArray(200 * 1024, 'z'))
               + pngChunk("iCCP", QByteArray("p\0\0", 3) + QByteArray(200 * 1024, 'z')))
        << "more than 262144 bytes of compressed chunks";
    QTest::newRow("plain PNG") << png << "";
    QTest::newRow("text of 1 MB") << pngWith(pngChunk("tEXt", QByteArray("k\0", 2) + QByteArray(1 << 20, 'a'))) << "";
    // After the end chunk the bytes are someone else's (the next field of a stream).
    QTest::newRow("bytes after the end") << png + QByteArray("\xff\xff\xff\xff", 4) << "";
}

void TestImages::chunksAreWalkedFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refused);
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(bytes);
    QCOMPARE(image.isNull(), !refused.isEmpty());
    if (!refused.isEmpty()) {
        // Compared before the other readers run, while the capture holds the message of one read
        // only.
        QCOMPARE(capture.warnings(), QStringList {"UtilImage::readImage: picture refused: " + refused});
        QVERIFY(OffGuiThread::readThumbnail(bytes).isNull());
        QVERIFY(UtilImage::byteArrayToImage(bytes).isNull());
    } else {
        QCOMPARE(image.size(), QSize(4, 3));
    }
    // In QImage's stream form, the stream is left after the picture, or marked as corrupt.
    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        // QImage's stream form is a 32-bit marker, 1 for an image that is not null, followed by
        // the encoded picture. No length is stored, hence writeRawData; the end of the picture has
        // to be found from the chunks themselves.
        out << qint32(1);
        out.writeRawData(bytes.constData(), bytes.size());
    }
    QDataStream in(streamed);
    // The readers above may have left refusals in the capture, and the stream reader's message is
    // checked on its own.
    capture.clear();
    const QImage read = UtilImage::readStreamedImage(in);
    QCOMPARE(read.isNull(), !refused.isEmpty());
    if (refused.isEmpty()) {
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(read.size(), QSize(4, 3));
    } else {
        // A refused picture leaves the stream in error, so code that reads further fields from it
        // can notice.
        QCOMPARE(in.status(), QDataStream::ReadCorruptData);
        QCOMPARE(capture.warnings(), QStringList {"UtilImage::readStreamedImage: picture refused: " + refused});
    }
}

// A decoder that allocates more than its reader reports (the GIF decoder its whole screen, the
// icon reader a PNG picture at that picture's size) is never started on a canvas past the caps.
void TestImages::canvasesAreReadFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("limit");
    QTest::addColumn<QString>("refused"); // empty: read
    // The size the image must have, or QSize() where it is refused.
    QTest::addColumn<QSize>("size");
    using HostilePictures::gifDeclaring;
    using HostilePictures::iconHolding;
    using HostilePictures::pngDeclaring;
    QTest::newRow("GIF screen of 7171 x 36739, one 3 x 3 frame")
        << gifDeclaring(QSize(7171, 36739), QSize(3, 3)) << QSize()
        << "a GIF screen of 7171 x 36739, a side above 16384" << QSize();
    QTest::newRow("GIF screen past 256 MB")
        << gifDeclaring(QSize(16384, 4097), QSize(3, 3)) << QSize()
        << "a GIF screen of 16384 x 4097, more than 268435456 bytes decoded" << QSize();
    // The caller's limit applies to the screen: the frame is 3 x 3 and would fit, but the screen
    // is one pixel too wide.
    QTest::newRow("GIF screen larger than the caller's limit")
        << gifDeclaring(QSize(721, 3), QSize(3, 3)) << QSize(720, 576)
        << "a GIF screen of 721 x 3, larger than 720 x 576" << QSize();
    // A height of 0 is not refused. The result keeps the screen's width of 5 and takes its height
    // from the frame, 3.
    QTest::newRow("GIF screen without a height")
        << gifDeclaring(QSize(5, 0), QSize(3, 3)) << QSize() << "" << QSize(5, 3);
    QTest::newRow("GIF") << gifDeclaring(QSize(6, 4), QSize(3, 3)) << QSize(6, 4) << "" << QSize(6, 4);
    // The reason names the container first and then what is wrong with the picture inside it.
    QTest::newRow("icon's PNG of 16385 x 1") << iconHolding(pngDeclaring(QSize(16385, 1))) << QSize()
                                             << "an icon's PNG picture, a side above 16384" << QSize();
    // The chunk walk applies to a PNG inside an icon as well, and with the same wording.
    QTest::newRow("icon's PNG declaring a text of 2 GB")
        << iconHolding(HostilePictures::pngWith(HostilePictures::pngChunk("tEXt", "k", 0x7fff0000))) << QSize()
        << "an icon's PNG picture, a chunk declaring 2147418112 bytes, more than follow it" << QSize();
    QTest::newRow("icon's PNG") << iconHolding(HostilePictures::encoded(QSize(4, 3), "PNG")) << QSize() << ""
                                << QSize(4, 3);
    // An icon as Qt's own writer makes it, next to the one above that was put together by hand
    // around a PNG.
    QTest::newRow("icon") << HostilePictures::encoded(QSize(4, 3), "ICO") << QSize() << "" << QSize(4, 3);
}

void TestImages::canvasesAreReadFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, limit);
    QFETCH(QString, refused);
    QFETCH(QSize, size);
    // As in the header test: a small file, so its own length cannot be the reason for a refusal.
    QVERIFY(bytes.size() < 1000);
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(bytes, QByteArray(), QSize(), limit);
    QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    QCOMPARE(capture.warnings().filter("UtilImage::readImage: picture refused: " + refused).size(),
        refused.isEmpty() ? 0 : 1);
    if (refused.isEmpty())
        return;
    // Naming another format must not lead around the check: a GIF or an icon asked for as PNG
    // still gives a null image.
    QVERIFY(OffGuiThread::readImage(bytes, "PNG", QSize(), limit).isNull());
    if (limit.isEmpty()) {
        QVERIFY(UtilImage::byteArrayToImage(bytes).isNull());
        QVERIFY(OffGuiThread::readThumbnail(bytes).isNull());
    }
    QByteArray streamed;
    {
        QDataStream out(&streamed, QIODevice::WriteOnly);
        out << qint32(1);
        out.writeRawData(bytes.constData(), bytes.size());
    }
    QDataStream in(streamed);
    // The calls above have added refusals of their own; only the stream reader's message is
    // compared next.
    capture.clear();
    // The caller's limit is passed on here, so the rows refused by it are covered in the stream
    // form too.
    QVERIFY(UtilImage::readStreamedImage(in, limit).isNull());
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QCOMPARE(capture.warnings(), QStringList {"UtilImage::readStreamedImage: picture refused: " + refused});
}

void TestImages::thumbnailsDecodeAtThumbnailSize_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("blue");
    // PNG keeps its pixels exactly and JPEG does not, but the sizes expected are the same for
    // both.
    for (const char *format : {"PNG", "JPG"}) {
        // The longer side is brought to 1024 and the shape is kept: 3000 x 1500 becomes 1024 x
        // 512.
        QTest::addRow("%s, wide", format)
            << HostilePictures::encoded(QSize(3000, 1500), format) << QSize(1024, 512) << true;
        // The limit applies to the height too: 2400 becomes 1024, and 600 is scaled by the same
        // factor to 256.
        QTest::addRow("%s, tall", format)
            << HostilePictures::encoded(QSize(600, 2400), format) << QSize(256, 1024) << true;
        // Below the limit on both sides, so the size stays as it is; a thumbnail is not enlarged.
        QTest::addRow("%s, small", format)
            << HostilePictures::encoded(QSize(177, 100), format) << QSize(177, 100) << true;
    }
    // The header's screen is 15619 x 3, its frame 3 x 3: Qt's reader declares the frame and
    // decodes the screen.
    QTest::newRow("GIF, a long strip") << QByteArray::fromBase64(
        "R0lGODlhAz0DAPAAAACAAAApACH5BAAAAAAALAAAACsDAAMAAAIDhH8FADs=")
                                       << QSize(1024, 1) << false;
    // The test compares size() directly, and a null image reports 0 x 0, hence QSize(0, 0) and not
    // QSize().
    QTest::newRow("not a picture") << QByteArray("no picture here") << QSize(0, 0) << false;
}

void TestImages::thumbnailsDecodeAtThumbnailSize()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, blue);
    const QImage image = OffGuiThread::readThumbnail(bytes);
    QCOMPARE(image.size(), size);
    // The middle pixel may differ from 250 by up to 11 in its blue channel, because JPEG does not
    // keep colours exactly.
    if (blue)
        QVERIFY(qAbs(image.pixelColor(image.width() / 2, image.height() / 2).blue() - 250) < 12);
}

// Qt's SVG reader expands entity references without bound (a character-escaped reference is
// expanded again) and inflates compressed SVG whole: both are bounded before it reads.
void TestImages::svgIsHeldToDocumentBounds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("refused"); // empty: read
    // Each "&p;" reads as "&a;", 4000 characters: 3000 of them make 12 million.
    const QByteArray bomb
        = svgPicture("<!DOCTYPE svg [<!ENTITY a \"" + QByteArray(4000, 'a') + "\"><!ENTITY p \"&#38;a;\">]>\n",
            QByteArray("&p;").repeated(3000));
    const QString expands = "The XML document's entities would expand to more than 8 MiB of text.";
    QTest::newRow("entity bomb") << bomb << QByteArray() << expands;
    // Naming a format, a known or an unknown one, must not lead past the check of the content.
    QTest::newRow("entity bomb, named SVG") << bomb << QByteArray("SVG") << expands;
    QTest::newRow("entity bomb, named by an unknown format") << bomb << QByteArray("vector") << expands;
    QTest::newRow("compressed entity bomb") << gzipped(bomb) << QByteArray() << expands;
    // The 300 tags are never closed. Since the reason expected is the depth, the limit of 256 has
    // to take effect before the missing end tags are noticed.
    QTest::newRow("nested 300 levels") << svgPicture(QByteArray(), QByteArray("<tspan>").repeated(300)) << QByteArray()
                                       << "The XML document is too deeply nested (more than 256 levels).";
    // One byte past the cap. The row below that inflates to exactly the cap is read, so the limit
    // is inclusive.
    QTest::newRow("compressed, inflating past the cap") << svgzInflatingTo(
        UtilImage::MaximumSvgBytes + 1) << QByteArray() << "a compressed SVG inflating to more than 33554432 bytes";
    // The blanks alone fill the cap, so the picture in front of them takes the document over it.
    QTest::newRow("past the cap") << svgPicture() + QByteArray(int(UtilImage::MaximumSvgBytes), ' ') << QByteArray()
                                  << "an SVG of more than 33554432 bytes";
    // Compressed content is inflated once. If the result is compressed again, it is refused and
    // not inflated further.
    QTest::newRow("compressed twice") << gzipped(gzipped(svgPicture())) << QByteArray()
                                      << "a compressed SVG holding compressed bytes";
    // zlib's gzip header takes 10 bytes, so 20 bytes hold the header and only the beginning of the
    // data.
    QTest::newRow("compressed, cut short")
        << gzipped(svgPicture()).left(20) << QByteArray() << "a compressed SVG that does not inflate";
    QTest::newRow("ordinary") << svgPicture() << QByteArray() << "";
    // The entity st reads as "&#x41;", which is expanded again to the letter A. This is the same
    // double step the bomb relies on, in an amount that must stay allowed. The namespace of the
    // root comes from an entity as well.
    QTest::newRow("a few entities, as drawing programs declare them") << svgPicture(
        "<!DOCTYPE svg [<!ENTITY ns_svg \"http://www.w3.org/2000/svg\"><!ENTITY st \"&#38;#x41;\">]>\n", "&st;&st;",
        "&ns_svg;") << QByteArray() << "";
    QTest::newRow("compressed") << gzipped(svgPicture()) << QByteArray() << "";
    QTest::newRow("compressed, named SVGZ") << gzipped(svgPicture()) << QByteArray("svgz") << "";
    QTest::newRow("compressed, inflating to the cap")
        << svgzInflatingTo(UtilImage::MaximumSvgBytes) << QByteArray() << "";
    // A wide document whose code units decode to halves of characters is not written again.
    QByteArray halves = encoded(QString::fromLatin1(svgPicture()), "UTF-32BE");
    // In UTF-32BE a character takes four bytes. The search for "xmln" skips the "xml" of the
    // declaration and finds the xmlns attribute. Four bytes further on, its m is overwritten with
    // 00 20 00 6D, which is U+20006D and lies beyond the last Unicode character, U+10FFFF.
    halves.replace(halves.indexOf(QByteArray("\0\0\0x\0\0\0m\0\0\0l\0\0\0n", 16)) + 4, 4, QByteArray("\0\x20\0m", 4));
    QTest::newRow("UTF-32, a character beyond Unicode in a name")
        << halves << QByteArray() << "The XML document holds code units that are no Unicode characters.";
    QTest::newRow("at the cap") << svgPicture() + QByteArray(int(UtilImage::MaximumSvgBytes - svgPicture().size()), ' ')
                                << QByteArray() << "";
    // Qt keeps this one whole, and so does what it is written again as: within the memory bound.
    QTest::newRow("at the cap, one attribute")
        << QByteArray(svgPicture())
               .replace("<rect ",
                   "<rect class=\"" + QByteArray(int(UtilImage::MaximumSvgBytes) - svgPicture().size() - 9, 'a')
                       + "\" ")
        << QByteArray() << "";
}

// What Qt's reader would pass over is not given to it: the largest document the caps admit is
// read whole once (beyond the bounds' own pass), and what Qt reads after is no more than it
// builds, whatever fills the document.
void TestImages::svgPassedOverIsReadOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray picture = svgPicture();
    // The lambda below uses this without capturing it. That is allowed because it is a const int
    // whose value is known when compiling, so MaximumSvgBytes has to stay a compile-time constant.
    const int cap = int(UtilImage::MaximumSvgBytes);
    // The filler goes in just ahead of the rectangle, inside the root element.
    const int rect = picture.indexOf("<rect");
    // The picture at the cap, what fills it between open and close.
    const auto within = [&picture, rect](const QByteArray &open, char fill, const QByteArray &close) {
        // What the picture and both tags leave of the cap, so that the finished document is
        // exactly as long as the cap.
        const int room = cap - picture.size() - open.size() - close.size();
        return picture.left(rect) + open + QByteArray(room, fill) + close + picture.mid(rect);
    };
    QTest::newRow("blanks after the picture") << picture + QByteArray(cap - picture.size(), ' ');
    QTest::newRow("blanks within it") << within("", ' ', "");
    QTest::newRow("a comment") << within("<!--", 'x', "-->");
    // Characters outside a text element are not drawn, so they can be dropped like a comment.
    QTest::newRow("text outside any text element") << within("<g>", 'x', "</g>");
    // "<!DOCTYPE svg [<!--" is 19 characters long, so inserting at position 19 puts the filler
    // inside the comment.
    const QByteArray type = "<!DOCTYPE svg [<!---->]>\n";
    QTest::newRow("a document type") << svgPicture(
        QByteArray(type).insert(19, QByteArray(cap - picture.size() - type.size(), 'x')));
}

void TestImages::svgPassedOverIsReadOnce()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() <= UtilImage::MaximumSvgBytes);
    // The two steps ahead of Qt's reader are called directly here: first the bounds have to accept
    // the document, then SvgContent reduces it. The full read follows below.
    QCOMPARE(XmlUtils::boundsError(bytes), QString());
    const SvgContent::Content content = SvgContent::read(bytes);
    QCOMPARE(content.refused, QString());
    // Less than 1024 bytes may remain of a document that fills the cap of 33554432. This is the
    // proof that the filler does not reach Qt's reader.
    QVERIFY2(content.bytes.size() < 1024, qPrintable(QString::number(content.bytes.size())));
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(bytes);
    QCOMPARE(capture.warnings(), QStringList());
    QCOMPARE(image.size(), QSize(4, 3));
    QCOMPARE(image.pixelColor(2, 1), QColor(Qt::blue));
}

void TestImages::svgIsHeldToDocumentBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(QString, refused);
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(bytes, format);
    const QStringList warnings
        = refused.isEmpty() ? QStringList() : QStringList {"UtilImage::readImage: picture refused: " + refused};
    QCOMPARE(capture.warnings(), warnings);
    QCOMPARE(image.isNull() ? QSize() : image.size(), refused.isEmpty() ? QSize(4, 3) : QSize());
    if (!image.isNull())
        QCOMPARE(image.pixelColor(2, 1), QColor(Qt::blue));
    // A file, and a thumbnail, read alike.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("picture");
    QVERIFY(writeFile(path, bytes));
    // The in-memory read has already left its warnings, and the file read has to produce the same
    // list by itself.
    capture.clear();
    // For a refused picture both images are null and both sizes 0 x 0, so this comparison serves
    // either outcome.
    QCOMPARE(OffGuiThread::readImageFile(path, format).size(), image.size());
    QCOMPARE(capture.warnings(), warnings);
    // readThumbnail is given no format, so the rows that name one are left out. Its warnings are
    // not compared here, only the size.
    if (format.isEmpty())
        QCOMPARE(OffGuiThread::readThumbnail(bytes).size(), image.size());
}

void TestImages::svgEncodingSwitchesAreRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal");
    // The entity bomb after its declaration.
    const QString bomb
        = QString::fromLatin1(svgPicture("<!DOCTYPE svg [<!ENTITY a \"" + QByteArray(4000, 'a') + "\">]>\n",
                                  QByteArray("&a;").repeated(3000)))
              .section('\n', 1);
    // The forms are built from the text this lambda returns. It ignores its QChar argument and
    // hands out the same entity bomb each time, whose own declaration has been cut off with its
    // first line.
    for (const HostileXml::Form &form : HostileXml::encodingSwitches([&bomb](QChar) { return bomb; }))
        QTest::newRow(qPrintable(form.name)) << form.bytes << form.refusal;
}

// An SVG whose declaration switches the encoding part way is refused before the drawing child's
// readers see it, with what it is.
void TestImages::svgEncodingSwitchesAreRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    MessageCapture capture;
    QVERIFY(OffGuiThread::readImage(bytes, "svg").isNull());
    // Checked before first() is used below, which needs a list that is not empty.
    QCOMPARE(capture.warnings().size(), 1);
    // Only the beginning and the refusal are matched, so other words may stand around the refusal
    // in the message.
    QVERIFY2(capture.warnings().first().startsWith("UtilImage::readImage: picture refused: ")
            && capture.warnings().first().contains(refusal),
        qPrintable(capture.warnings().first()));
}

// Qt's reader takes a document as SVG by its first characters, whatever the file is called:
// after a byte-order mark (UTF-8, UTF-16 or UTF-32 of either order) and blanks or line breaks,
// one beginning "<?xml", "<svg", "<!--" or "<!DOCTYPE svg". Each such form is read as ever, and
// held to the bounds all the same.
void TestImages::svgInEveryFormQtTakesIsHeld_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<QByteArray>("hostile");
    QTest::addColumn<QString>("refused");
    const QString nested = "The XML document is too deeply nested (more than 256 levels).";
    const QString expands = "The XML document's entities would expand to more than 8 MiB of text.";
    const auto svg = [](int depth) { return QString::fromLatin1(HostilePictures::svgNested(depth, QByteArray())); };
    // lead is the text put ahead of the document, and codec is the encoding for both together.
    // encoded() adds the byte-order mark for the UTF-16 and UTF-32 rows.
    const struct
    {
        const char *name;
        QString lead;
        const char *codec;
    } forms[] = {
        {"ten blanks", QString(10, ' '), "UTF-8"},
        {"line breaks and tabs", "\r\n\n\t\r\n \n\t", "UTF-8"},
        {"<!DOCTYPE svg", "<!DOCTYPE svg>\n", "UTF-8"},
        {"<!DOCTYPE svg behind line breaks", "\n\n\n<!DOCTYPE svg>", "UTF-8"},
        {"a comment behind blanks", "     <!-- drawn -->\n", "UTF-8"},
        {"UTF-8 mark and blanks", QChar(0xFEFF) + QString(12, ' '), "UTF-8"},
        {"UTF-16 little-endian with mark", QString(), "UTF-16LE"},
        {"UTF-16 big-endian with mark", QString(), "UTF-16BE"},
        {"UTF-16 little-endian with mark, blanks", QString(10, ' '), "UTF-16LE"},
        {"UTF-16 big-endian with mark, <!DOCTYPE svg", "<!DOCTYPE svg>", "UTF-16BE"},
        {"UTF-32 little-endian with mark", "<?xml version=\"1.0\"?>\n", "UTF-32LE"},
        {"UTF-32 big-endian with mark", QString(3, ' '), "UTF-32BE"},
    };
    // Each form gives a pair that differs only in depth: nested once, which is read, and nested
    // 1000 deep, past the limit of 256. A refusal then shows that the form was recognised and its
    // content checked.
    for (const auto &form : forms) {
        QTest::newRow(form.name) << encoded(form.lead + svg(1), form.codec)
                                 << encoded(form.lead + svg(1000), form.codec) << nested;
    }
    QTest::newRow("compressed, behind blanks")
        << gzipped(HostilePictures::svgNested(1)) << gzipped(HostilePictures::svgNested(1000)) << nested;
    // Each "&p;" reads as "&a;", 4000 characters: 3000 of them make 12 million.
    const QString entities = "<!DOCTYPE svg [<!ENTITY a \"" + QString(4000, 'a') + "\"><!ENTITY p \"&#38;a;\">]>\n";
    // svg(1) returns a new string, so replacing within it is harmless. The picture that must be
    // read declares the same entities but does not use them, so the declarations alone are no
    // reason for a refusal.
    const QString bomb = entities + svg(1).replace("</svg>", QString("&p;").repeated(3000) + "</svg>");
    QTest::newRow("entities, <!DOCTYPE svg")
        << encoded(entities + svg(1), "UTF-8") << encoded(bomb, "UTF-8") << expands;
    QTest::newRow("entities, UTF-16 with mark")
        << encoded(entities + svg(1), "UTF-16LE") << encoded(bomb, "UTF-16LE") << expands;
}

void TestImages::svgInEveryFormQtTakesIsHeld()
{
    QFETCH(QByteArray, picture);
    QFETCH(QByteArray, hostile);
    QFETCH(QString, refused);
    for (const QByteArray &bytes : {picture, hostile}) {
        QBuffer buffer;
        buffer.setData(bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // Checks what the table assumes: Qt itself must take both documents for SVG. If it did
        // not, a refusal would say nothing about this form.
        QVERIFY(QByteArrayList({"svg", "svgz"}).contains(QImageReader::imageFormat(&buffer)));
    }
    MessageCapture capture;
    const QImage image = OffGuiThread::readImage(picture);
    QCOMPARE(image.size(), QSize(4, 3));
    QCOMPARE(image.pixelColor(2, 1), QColor(Qt::blue));
    QCOMPARE(OffGuiThread::readThumbnail(picture).size(), QSize(4, 3));
    // Also makes sure that the capture is empty before the hostile document is read, so no clear
    // is needed here.
    QCOMPARE(capture.warnings(), QStringList());

    const QStringList warnings {"UtilImage::readImage: picture refused: " + refused};
    QVERIFY(OffGuiThread::readImage(hostile).isNull());
    QCOMPARE(capture.warnings(), warnings);
    capture.clear();
    QVERIFY(OffGuiThread::readThumbnail(hostile).isNull());
    QCOMPARE(capture.warnings(), warnings);

    // A file reads alike whatever its name.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The .png and .jpg names would suggest other readers; the content has to decide.
    for (const QString &name : {"picture", "picture.png", "picture.jpg"}) {
        const QString path = dir.filePath(name);
        QVERIFY(writeFile(path, picture));
        capture.clear();
        QCOMPARE(OffGuiThread::readImageFile(path).size(), QSize(4, 3));
        QCOMPARE(capture.warnings(), QStringList());
        // The hostile document takes the place of the good one under the same name, so the two
        // reads differ in content only.
        QVERIFY(writeFile(path, hostile));
        QVERIFY2(OffGuiThread::readImageFile(path).isNull(), qPrintable(name));
        QCOMPARE(capture.warnings(), warnings);
    }
}

// A file is read as Qt reads a file it opens itself: the reader its name's suffix names, when
// that reader takes the bytes (a TGA is known by its name alone), else the one its content
// shows. An SVG is known by its content only, whatever the name says.
void TestImages::filesReadAsTheirNamesChoose_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("warning"); // empty: none

    const QColor blue(Qt::blue);
    const QByteArray tga = HostilePictures::tga(QSize(4, 3), blue);
    const QByteArray png = HostilePictures::encoded(QSize(4, 3), "PNG", blue);
    const QByteArray svg = HostilePictures::svgNested(1);
    QTest::newRow("TGA named .tga") << "picture.tga" << tga << true << "";
    QTest::newRow("TGA named .TGA") << "PICTURE.TGA" << tga << true << "";
    QTest::newRow("TGA without a suffix") << "picture" << tga << false << "";
    QTest::newRow("TGA named .png") << "picture.png" << tga << false << "";
    // The suffix names the TGA reader, which does not take these bytes, so the content decides in
    // the end.
    QTest::newRow("PNG named .tga") << "picture.tga" << png << true << "";
    QTest::newRow("PNG named .jpg") << "picture.jpg" << png << true << "";
    QTest::newRow("PNG named .svg") << "picture.svg" << png << true << "";
    // Null without a warning: bytes that are no picture at all are not reported as a refusal.
    QTest::newRow("text named .svg") << "picture.svg" << QByteArray("no picture at all") << false << "";
    QTest::newRow("SVG named .tga") << "picture.tga" << svg << true << "";
    QTest::newRow("SVG named .png") << "picture.png" << svg << true << "";
    // The limits hold even when the name points to another format. Only the beginning of the
    // message is given, because the test matches with startsWith.
    QTest::newRow("SVG nested 1000 deep named .tga")
        << "picture.tga" << HostilePictures::svgNested(1000) << false
        << "UtilImage::readImage: picture refused: The XML document is too deeply nested";
}

void TestImages::filesReadAsTheirNamesChoose()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, read);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, bytes));
    MessageCapture capture;
    const QImage image = OffGuiThread::readImageFile(path);
    QCOMPARE(image.isNull() ? QSize() : image.size(), read ? QSize(4, 3) : QSize());
    if (read)
        QCOMPARE(image.pixelColor(2, 1), QColor(Qt::blue));
    // Filtered to UtilImage's own messages, so that warnings from Qt about a failed decoding do
    // not count.
    const QStringList warnings = capture.warnings().filter("UtilImage::");
    QCOMPARE(warnings.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(warnings.first().startsWith(warning), qPrintable(warnings.first()));
}

void TestImages::undecodableBytesGiveNullImageAndDump()
{
    MessageCapture capture;
    const QByteArray garbage("this is no picture at all, only forty byte");
    // Longer than two rows of 16 bytes, so a dump of the first 16 can be told from a dump of
    // everything.
    QVERIFY(garbage.size() > 32);
    QVERIFY(UtilImage::byteArrayToImage(garbage).isNull());

    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("failed to convert data to image:")});
    // Only the first 16 bytes are dumped: one row.
    const QStringList rows = capture.debugs();
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().contains(QLatin1String("this is no pictu")), qPrintable(rows.first()));
    // "this is no pictu" fills the 16 bytes of the first row, so the text would go on with "re
    // at". Its absence shows that the dump stopped there.
    QVERIFY(!rows.first().contains(QLatin1String("re at")));

    capture.clear();
    // Empty input still gives the warning, but there are no bytes to dump and so no debug line.
    QVERIFY(UtilImage::byteArrayToImage(QByteArray()).isNull());
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.debugs().isEmpty());
}

void TestImages::mimetype_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mimeType");

    // Suffix and expected type. The strings are compared exactly, so a change to the types
    // getMimetype returns has to be made here too.
    const char *const table[][2] = {
        {"mpg", "video/mpeg"},
        {"mpeg", "video/mpeg"},
        {"mp2", "video/mpeg"},
        {"mp4", "video/mpeg"},
        {"mpe", "video/mpeg"},
        {"mpa", "video/mpeg"},
        {"mpv2", "video/mpeg"},
        {"mov", "video/quicktime"},
        {"qt", "video/quicktime"},
        {"avi", "video/x-msvideo"},
        {"ogg", "application/ogg"},
        {"wmv", "video/x-ms-wmv"},
        {"mxf", "application/mxf"},
        {"dv", "video/x-dv"},
        {"flv", "video/x-flv"},
        {"bmp", "image/bmp"},
        {"gif", "image/gif"},
        {"html", "text/html"},
        {"htm", "text/html"},
        {"ico", "image/x-icon"},
        {"jpeg", "image/jpeg"},
        {"jpg", "image/jpeg"},
        {"js", "application/x-javascript"},
        {"mng", "video/x-mng"},
        {"pbm", "image/x-portable-bitmap"},
        {"pgm", "image/x-portable-graymap"},
        {"pdf", "application/pdf"},
        {"png", "image/png"},
        {"ppm", "image/x-portable-pixmap"},
        {"rss", "application/rss+xml"},
        {"svg", "image/svg+xml"},
        {"text", "text/plain"},
        {"txt", "text/plain"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"xbm", "image/x-xbitmap"},
        {"xml", "text/xml"},
        {"xpm", "image/x-xpm"},
        {"xsl", "text/xsl"},
        {"xhtml", "application/xhtml+xml"},
    };
    for (const auto &row : table)
        QTest::newRow(row[0]) << QStringLiteral("/media/clip.%1").arg(QLatin1String(row[0])) << QString(row[1]);

    QTest::newRow("upper-case MP4") << "CLIP.MP4"
                                    << "video/mpeg";
    QTest::newRow("mixed case") << "a/b/Shot.Mov"
                                << "video/quicktime";
    // Only the part after the last dot decides, although txt is a known suffix as well.
    QTest::newRow("last suffix counts") << "archive.txt.png"
                                        << "image/png";
    // The dot in the folder name must not be taken for the start of a suffix.
    QTest::newRow("dotted folder") << "/data/v1.2/readme.txt"
                                   << "text/plain";
}

void TestImages::mimetype()
{
    QFETCH(QString, path);
    QFETCH(QString, mimeType);
    MessageCapture capture;
    QCOMPARE(UtilImage::getMimetype(path), mimeType);
    QVERIFY(capture.all().isEmpty());
}

void TestImages::unknownSuffixWarnsOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no suffix") << "/media/clip";
    QTest::newRow("suffix only in folder") << "/media/clips.mp4/clip";
    // The last suffix is gz, which is not known; the lookup does not fall back on tar.
    QTest::newRow("unknown suffix") << "clip.tar.gz";
    QTest::newRow("trailing dot") << "clip.";
    // mp is the beginning of mp2, mp4, mpg and others. The lookup has to match the whole suffix
    // and not just its start.
    QTest::newRow("prefix of a suffix") << "clip.mp";
    QTest::newRow("empty") << "";
}

void TestImages::unknownSuffixWarnsOnce()
{
    QFETCH(QString, path);
    MessageCapture capture;
    QCOMPARE(UtilImage::getMimetype(path), QString());
    // The expected text has quotes because QDebug prints a QString in quotes. For the empty path
    // that leaves just the two quotes.
    const QString quoted = QLatin1Char('"') + path + QLatin1Char('"');
    QCOMPARE(capture.warnings(), QStringList {QStringLiteral("UtilImage::getMimetype: unknown file type: ") + quoted});
}

void TestImages::format_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");

    // If Qt has no writer for the format, nothing is written and the bytes stay empty; the test
    // then skips the row and does not fail.
    auto encode = [](const char *format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.write(filled(8, 8));
        return bytes;
    };
    QTest::newRow("jpeg") << encode("JPEG") << "jpeg";
    QTest::newRow("png") << encode("PNG") << "png";
    QTest::newRow("bmp") << encode("BMP") << "bmp";
    QTest::newRow("text") << QByteArray("Lorem ipsum dolor sit amet, consectetur adipiscing elit") << "";
    // Zero bytes and plain text are no picture, and the format comes back as an empty string, as
    // it does for no data at all.
    QTest::newRow("zero bytes") << QByteArray(64, '\0') << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestImages::format()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    // Only rows that expect a format are skipped. The row with empty data on purpose expects an
    // empty string and still runs.
    if (!expected.isEmpty() && data.isEmpty())
        QSKIP("no image writer for this format");
    QCOMPARE(UtilImage::format(data), expected);
}

void TestImages::thumbnail_data()
{
    QTest::addColumn<int>("operation"); // 0: makeThumbnail(size), 1: large, 2: preview
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("input");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<bool>("unchanged"); // rescaling to the same size is not observable

    QTest::newRow("99x99 under 100") << 0 << 100 << QSize(99, 99) << QSize(99, 99) << true;
    // A side that equals the limit is no longer under it, so the image goes through scaling with
    // an unchanged size. The row makes no claim about shared data.
    QTest::newRow("100x50 at 100") << 0 << 100 << QSize(100, 50) << QSize(100, 50) << false;
    // The height sets the scale: 400 to 100 is a factor of 4, and 50 / 4 = 12.5 becomes 12.
    QTest::newRow("50x400 at 100") << 0 << 100 << QSize(50, 400) << QSize(12, 100) << false;
    QTest::newRow("300x150 at 100") << 0 << 100 << QSize(300, 150) << QSize(100, 50) << false;
    // makeThumbnailLarge works with a limit of 177: an image 176 wide is handed back as it is, and
    // the next row is exactly at the limit.
    QTest::newRow("large 176x100") << 1 << 0 << QSize(176, 100) << QSize(176, 100) << true;
    QTest::newRow("large 177x100") << 1 << 0 << QSize(177, 100) << QSize(177, 100) << false;
    QTest::newRow("large 354x200") << 1 << 0 << QSize(354, 200) << QSize(177, 100) << false;
    QTest::newRow("large 100x354") << 1 << 0 << QSize(100, 354) << QSize(50, 177) << false;
    // makePreview does the same with a limit of 512, so 511 is the largest side that is handed
    // back untouched.
    QTest::newRow("preview 511x511") << 2 << 0 << QSize(511, 511) << QSize(511, 511) << true;
    QTest::newRow("preview 1024x768") << 2 << 0 << QSize(1024, 768) << QSize(512, 384) << false;
    QTest::newRow("preview 300x512") << 2 << 0 << QSize(300, 512) << QSize(300, 512) << false;
}

void TestImages::thumbnail()
{
    QFETCH(int, operation);
    QFETCH(int, size);
    QFETCH(QSize, input);
    QFETCH(QSize, output);
    QFETCH(bool, unchanged);

    const QImage image = filled(input.width(), input.height());
    QImage result;
    switch (operation) {
    case 0:
        result = UtilImage::makeThumbnail(image, size);
        break;
    case 1:
        result = UtilImage::makeThumbnailLarge(image);
        break;
    default:
        result = UtilImage::makePreview(image);
        break;
    }
    QCOMPARE(result.size(), output);
    // An image under the limit is handed back as it is, sharing its data.
    if (unchanged)
        QCOMPARE(result.constBits(), image.constBits());
}

void TestImages::aspectThumbnail_data()
{
    QTest::addColumn<Rational>("ratio");
    QTest::addColumn<int>("width"); // 0: makeThumbnailLarge
    QTest::addColumn<QSize>("input");
    QTest::addColumn<QSize>("output");
    QTest::addColumn<bool>("unchanged");

    // The ratio shapes the box, not the input: 177 x 9 / 16 = 99.56, cut to 99. The input's own
    // 720 x 576 would give another height. The next row gets the same result by naming the width.
    QTest::newRow("PAL 16/9 large") << Rational(16, 9, false) << 0 << QSize(720, 576) << QSize(177, 99) << false;
    QTest::newRow("PAL 16/9 at 177") << Rational(16, 9, false) << 177 << QSize(720, 576) << QSize(177, 99) << false;
    // Smaller than the box on both sides, so the image is returned untouched and the ratio is not
    // applied to it.
    QTest::newRow("small image") << Rational(16, 9, false) << 177 << QSize(100, 50) << QSize(100, 50) << true;
    // One side that reaches the box is enough for scaling; the image is then stretched to the full
    // 177 x 99.
    QTest::newRow("as wide as the box") << Rational(16, 9, false) << 177 << QSize(177, 50) << QSize(177, 99) << false;
    QTest::newRow("as high as the box") << Rational(16, 9, false) << 177 << QSize(20, 99) << QSize(177, 99) << false;
    // The height of 500 is over the 75 of the box, so the image is fitted to the box on both
    // sides, and its width grows from 10 to 100.
    QTest::newRow("4/3 upscales a thin strip")
        << Rational(4, 3, false) << 100 << QSize(10, 500) << QSize(100, 75) << false;
    // A ratio below 1 gives a box higher than it is wide: 90 x 16 / 9 = 160.
    QTest::newRow("portrait 9/16") << Rational(9, 16, false) << 90 << QSize(1080, 1920) << QSize(90, 160) << false;
}

void TestImages::aspectThumbnail()
{
    QFETCH(Rational, ratio);
    QFETCH(int, width);
    QFETCH(QSize, input);
    QFETCH(QSize, output);
    QFETCH(bool, unchanged);

    const QImage image = filled(input.width(), input.height());
    MessageCapture capture;
    const QImage result
        = width == 0 ? UtilImage::makeThumbnailLarge(image, ratio) : UtilImage::makeThumbnail(image, ratio, width);
    QCOMPARE(result.size(), output);
    // The pointers are equal only if both images share one buffer, so this checks both directions:
    // small images are not copied, and the others are new.
    QCOMPARE(result.constBits() == image.constBits(), unchanged);
    QVERIFY(capture.all().isEmpty());
}

void TestImages::unusableAspectRatioKeepsOwnShape_data()
{
    QTest::addColumn<Rational>("ratio");
    QTest::newRow("zero") << Rational(0, 1, false);
    QTest::newRow("negative") << Rational(-16, 9, false);
    // 177 / 1000 is less than one pixel, so the box would have no height.
    QTest::newRow("box under one pixel") << Rational(1000, 1, false);
    // The height would be 177 x 2000000000 = 354000000000, while an int ends at 2147483647.
    QTest::newRow("box beyond int") << Rational(1, 2000000000, false);
}

void TestImages::unusableAspectRatioKeepsOwnShape()
{
    QFETCH(Rational, ratio);
    MessageCapture capture;
    const QImage result = UtilImage::makeThumbnailLarge(filled(720, 576), ratio);
    // Without a usable ratio the picture's own shape counts: 576 x 177 / 720 = 141.6, cut to 141.
    // The four rows share this result.
    QCOMPARE(result.size(), QSize(177, 141));
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY2(capture.warnings().first().startsWith(QLatin1String("UtilImage::makeThumbnail: unusable aspect ratio:")),
        qPrintable(capture.warnings().first()));
}

void TestImages::scaledImageKeepsContent()
{
    // Left half red, right half blue: smooth scaling keeps the halves apart.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 200; ++y) {
        for (int x = 200; x < 400; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    }
    const QImage thumb = UtilImage::makeThumbnailLarge(image);
    // 200 x 177 / 400 = 88.5, cut to 88.
    QCOMPARE(thumb.size(), QSize(177, 88));
    // Both points lie far from the seam near x = 88, where smooth scaling mixes the colours, so
    // exact values can be expected.
    QCOMPARE(thumb.pixel(5, 40), qRgb(255, 0, 0));
    QCOMPARE(thumb.pixel(170, 40), qRgb(0, 0, 255));
}

// Creates the GUI application and runs the slots on its main thread. That is why an SVG read
// directly in a slot is refused, and why the tests that expect one to be drawn go through
// OffGuiThread.
QTEST_MAIN(TestImages)
#include "tst_images.moc"
