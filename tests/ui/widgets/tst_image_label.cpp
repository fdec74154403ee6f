// The image label: the caller's picture is no new one; pictures dropped (as pictures or as local
// files) or chosen in the file dialog are fitted to the label and become the new one; what a
// drag offers first; disabled labels; pictures read header first, so that one declaring
// gigabytes is refused before it is decoded; and the centred drawing. Pictures from outside are
// read in the background: the label says so meanwhile and when one is refused, a later drop
// supersedes one still read, and a label destroyed meanwhile is not called back.
#include "HostilePictures.h"
#include "HostileSvg.h"
#include "HostileXml.h"
#include "ScriptedModalCalls.h"
#include "TestHelpers.h"
#include "WidgetEvents.h"

#include "ui/widgets/ImageLabel.h"
#include "util/images/SvgChild.h"
#include "util/thread/BackgroundCall.h"

#include <QBuffer>
#include <QMimeData>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolTip>
#include <QUrl>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

namespace {

QImage picture(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QString savePicture(const QTemporaryDir &dir, const QString &name, const QSize &size, const QColor &colour)
{
    const QString path = dir.filePath(name);
    return picture(size, colour).save(path, "PNG") ? path : QString();
}

QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// A drag from another program: its pictures arrive encoded, and Qt decodes them whole when the
// picture itself is asked for. Counts those requests.
class ForeignDrag : public QMimeData
{
public:
    explicit ForeignDrag(const QByteArray &png)
        : m_png(png)
    {
    }
    QStringList formats() const override
    {
        return {QStringLiteral("image/png"), QStringLiteral("application/x-qt-image")};
    }
    bool hasFormat(const QString &format) const override { return formats().contains(format); }
    mutable int decodes = 0;

protected:
    QVariant retrieveData(const QString &format, QVariant::Type type) const override
    {
        if (format == QLatin1String("image/png"))
            return m_png;
        if (format == QLatin1String("application/x-qt-image")) {
            ++decodes;
            return QImage::fromData(m_png);
        }
        return QMimeData::retrieveData(format, type);
    }

private:
    QByteArray m_png;
};

// Holds the first read the label starts on the background thread until released, so that a test
// sees the label while it is under way.
class HeldReads
{
public:
    HeldReads()
    {
        ImageLabel::setReadHookForTesting([this] {
            if (m_started.fetchAndAddOrdered(1) == 0)
                m_release.acquire();
        });
    }
    ~HeldReads()
    {
        release(1000);
        // The pool's reads have all ended before the hook goes.
        Thread::backgroundPool()->waitForDone(30000);
        ImageLabel::setReadHookForTesting(nullptr);
    }
    int started() const { return m_started.loadAcquire(); }
    void release(int reads = 1) { m_release.release(reads); }

private:
    QAtomicInt m_started {0};
    QSemaphore m_release;
};

// The SVG dropped on the label as the file picture.svg in dir, or as another program's picture;
// true once the label has read it.
bool dropSvg(ImageLabel &label, const QTemporaryDir &dir, const QByteArray &svg, bool asFile)
{
    const QString path = dir.filePath(QStringLiteral("picture.svg"));
    if (!writeFile(path, svg))
        return false;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    ForeignDrag foreign(svg);
    QMimeData *mime = asFile ? &files : static_cast<QMimeData *>(&foreign);
    if (!WidgetEvents::dragEnter(&label, QPoint(1, 1), mime, Qt::CopyAction))
        return false;
    WidgetEvents::drop(&label, QPoint(1, 1), mime, Qt::CopyAction);
    return QTest::qWaitFor([&label] { return !label.isReading(); }, 30000);
}

QString savedTga(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    const QString path = dir.filePath(name);
    return writeFile(path, HostilePictures::tga(QSize(20, 20), colour)) ? path : QString();
}

} // namespace

class TestImageLabel : public QObject
{
    Q_OBJECT

private slots:
    void callersPictureIsNoNewOne();
    void droppedPictureFitted();
    void dragEnter_data();
    void dragEnter();
    void drops_data();
    void drops();
    void foreignPictures_data();
    void foreignPictures();
    void svgPicturesLoadNothing_data();
    void svgPicturesLoadNothing();
    void undrawnSvgSaysWhy_data();
    void undrawnSvgSaysWhy();
    void refusedSvgSaysWhy_data();
    void refusedSvgSaysWhy();
    void longNoticeDrawnWhole_data();
    void longNoticeDrawnWhole();
    void disabledRefuses();
    void clickChooses_data();
    void clickChooses();
    void painting();
    void readInTheBackground_data();
    void readInTheBackground();
    void laterPictureSupersedes_data();
    void laterPictureSupersedes();
    void destroyedWhileReading();
};

void TestImageLabel::callersPictureIsNoNewOne()
{
    ImageLabel label;
    label.setImage(QPixmap::fromImage(picture(QSize(50, 50), Qt::red)));
    QVERIFY(label.newImage().isNull());
    QCOMPARE(label.image().size(), QSize(50, 50));
}

// 400 x 200 on a 100 x 100 label: 100 x 50, drawn at (0, 25). setImage makes it the caller's again.
void TestImageLabel::droppedPictureFitted()
{
    ImageLabel label;
    label.resize(100, 100);
    QMimeData mime;
    mime.setImageData(picture(QSize(400, 200), Qt::red));
    QVERIFY(WidgetEvents::dragEnter(&label, QPoint(5, 5), &mime, Qt::CopyAction));
    WidgetEvents::drop(&label, QPoint(5, 5), &mime, Qt::CopyAction);
    QCOMPARE(label.newImage().size(), QSize(100, 50));
    const QImage image = render(label);
    QCOMPARE(image.pixelColor(50, 24), QColor(Qt::black));
    QCOMPARE(image.pixelColor(0, 25), QColor(Qt::red));
    QCOMPARE(image.pixelColor(99, 74), QColor(Qt::red));
    QCOMPARE(image.pixelColor(50, 75), QColor(Qt::black));
    // A later resize does not fit it again.
    label.resize(200, 200);
    QCOMPARE(label.newImage().size(), QSize(100, 50));
    label.setImage(QPixmap::fromImage(picture(QSize(10, 10), Qt::blue)));
    QVERIFY(label.newImage().isNull());
}

void TestImageLabel::dragEnter_data()
{
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("image");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("local file") << QStringList {"file:///tmp/a.png"} << false << true;
    QTest::newRow("picture") << QStringList() << true << true;
    QTest::newRow("remote and picture") << QStringList {"http://example.com/a.png"} << true << true;
    QTest::newRow("remote only") << QStringList {"http://example.com/a.png"} << false << false;
    QTest::newRow("nothing usable") << QStringList() << false << false;
}

void TestImageLabel::dragEnter()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, image);
    QFETCH(bool, accepted);
    QMimeData mime;
    QList<QUrl> list;
    for (const QString &url : urls)
        list << QUrl(url);
    if (!list.isEmpty())
        mime.setUrls(list);
    if (image)
        mime.setImageData(picture(QSize(4, 4), Qt::red));
    if (!image && urls.isEmpty())
        mime.setText(QStringLiteral("text"));
    ImageLabel label;
    QCOMPARE(WidgetEvents::dragEnter(&label, QPoint(1, 1), &mime, Qt::CopyAction), accepted);
    QVERIFY(WidgetEvents::dragMove(&label, QPoint(2, 2), &mime, Qt::CopyAction));
}

void TestImageLabel::drops_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<QColor>("taken"); // invalid: nothing taken
    QTest::addColumn<bool>("accepted");

    QTest::newRow("picture file") << QStringList {"green.png"} << false << QColor(Qt::green) << true;
    QTest::newRow("first is no picture") << QStringList {"notes.txt", "green.png"} << false << QColor(Qt::green)
                                         << true;
    QTest::newRow("first of two pictures")
        << QStringList {"blue.png", "green.png"} << false << QColor(Qt::blue) << true;
    // The files are read in the background: a drop of local files is taken, and what they hold
    // told of afterwards.
    QTest::newRow("missing file") << QStringList {"missing.png"} << false << QColor() << true;
    QTest::newRow("declares gigabytes") << QStringList {"huge.jpg"} << false << QColor() << true;
    QTest::newRow("a folder") << QStringList {"folder"} << false << QColor() << true;
    QTest::newRow("none of two") << QStringList {"notes.txt", "missing.png"} << false << QColor() << true;
    // Known by its name alone.
    QTest::newRow("a TGA file") << QStringList {"yellow.tga"} << false << QColor(Qt::yellow) << true;
    // The picture wins over the files; the drop itself is then not accepted.
    QTest::newRow("picture and files") << QStringList {"green.png"} << true << QColor(Qt::red) << false;
}

void TestImageLabel::drops()
{
    QFETCH(QStringList, files);
    QFETCH(bool, withImage);
    QFETCH(QColor, taken);
    QFETCH(bool, accepted);

    QTemporaryDir dir;
    QVERIFY(!savePicture(dir, QStringLiteral("green.png"), QSize(20, 20), Qt::green).isEmpty());
    QVERIFY(!savePicture(dir, QStringLiteral("blue.png"), QSize(20, 20), Qt::blue).isEmpty());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "not a picture"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("huge.jpg")), HostilePictures::jpegDeclaring(QSize(40000, 40000))));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(!savedTga(dir, QStringLiteral("yellow.tga"), Qt::yellow).isEmpty());
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(dir.filePath(file));
    mime.setUrls(urls);
    if (withImage)
        mime.setImageData(picture(QSize(20, 20), Qt::red));

    ImageLabel label;
    label.resize(40, 40);
    QVERIFY(WidgetEvents::dragEnter(&label, QPoint(1, 1), &mime, Qt::CopyAction));
    QCOMPARE(WidgetEvents::drop(&label, QPoint(1, 1), &mime, Qt::CopyAction), accepted);
    QTRY_VERIFY(!label.isReading());
    if (!taken.isValid()) {
        QVERIFY(label.newImage().isNull());
        QCOMPARE(label.notice(),
            files.size() == 1 ? files.first() + " holds no picture that can be shown."
                              : QString("None of the files holds a picture that can be shown."));
        return;
    }
    QVERIFY(label.notice().isEmpty());
    QCOMPARE(label.newImage().size(), QSize(40, 40));
    QCOMPARE(label.newImage().toImage().pixelColor(20, 20), taken);
}

void TestImageLabel::foreignPictures_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("notice");
    const QString notShown = QStringLiteral("The picture dropped cannot be shown.");
    QTest::newRow("small picture") << HostilePictures::encoded(QSize(8, 8), "PNG") << true << QString();
    QTest::newRow("declares 30000 x 30000") << HostilePictures::jpegDeclaring(QSize(30000, 30000)) << false << notShown;
    QTest::newRow("no picture") << QByteArray("not a picture") << false << notShown;
    QTest::newRow("SVG behind blanks") << HostilePictures::svgNested(1) << true << QString();
    QTest::newRow("SVG behind blanks, nested 1000 deep")
        << HostilePictures::svgNested(1000) << false
        << "The picture dropped was refused: The XML document is too deeply nested (more than 256 levels).";
}

// Another program's pictures are read header first, never decoded whole by Qt.
void TestImageLabel::foreignPictures()
{
    QFETCH(QByteArray, png);
    QFETCH(bool, taken);
    QFETCH(QString, notice);
    ForeignDrag mime(png);
    ImageLabel label;
    label.resize(16, 16);
    QVERIFY(WidgetEvents::dragEnter(&label, QPoint(1, 1), &mime, Qt::CopyAction));
    WidgetEvents::drop(&label, QPoint(1, 1), &mime, Qt::CopyAction);
    QTRY_VERIFY(!label.isReading());
    QCOMPARE(!label.newImage().isNull(), taken);
    QCOMPARE(label.notice(), notice);
    QCOMPARE(mime.decodes, 0);
}

void TestImageLabel::svgPicturesLoadNothing_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("asFile");
    for (const bool asFile : {true, false}) {
        const char *way = asFile ? "dropped file" : "another program's drag";
        QTest::addRow("%s: a PNG in a data: URL", way) << "png" << asFile;
        QTest::addRow("%s: an SVG declaring 23000 x 23000 in a data: URL", way) << "huge" << asFile;
        QTest::addRow("%s: a FIFO by its path", way) << "fifo" << asFile;
    }
}

// An SVG dropped as a file or as another program's picture is read without the pictures it
// holds or names: the label shows its own blue, not the red they would draw over it, and a FIFO
// it names does not block the drop.
void TestImageLabel::svgPicturesLoadNothing()
{
    QFETCH(QString, form);
    QFETCH(bool, asFile);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray svg;
    if (form == QLatin1String("png"))
        svg = HostileSvg::blueUnder(
            HostileSvg::image(HostileSvg::dataUrl("image/png", HostileSvg::red(QSize(4, 3), "PNG"))));
    else if (form == QLatin1String("huge"))
        svg = HostileSvg::embeddingHugeSvg();
    else
        svg = HostileSvg::blueUnder(HostileSvg::image(fifo.toUtf8()));
    ImageLabel label;
    label.resize(40, 30);
    QVERIFY(dropSvg(label, dir, svg, asFile));
    QCOMPARE(label.newImage().size(), QSize(40, 30));
    QCOMPARE(label.newImage().toImage().pixelColor(20, 15), QColor(Qt::blue));
}

void TestImageLabel::undrawnSvgSaysWhy_data()
{
    // "missing", "hanging" (past its deadline), "ended" (by a signal from outside), "spinning"
    // (the real one, past its CPU time limit) or the real one.
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<QString>("notice");
    // Dropped again with the drawing program as it usually is, the picture is drawn.
    QTest::addColumn<bool>("drawnAgain");
    for (const bool asFile : {true, false}) {
        const char *way = asFile ? "dropped file" : "another program's drag";
        const QString what = asFile ? QStringLiteral("picture.svg is") : QStringLiteral("The picture dropped is");
        const QString again = asFile ? QStringLiteral("drop or choose it again") : QStringLiteral("drop it again");
        const QString thisTime = what + " an SVG picture that could not be drawn this time: " + again + " to draw it.";
        QTest::addRow("%s: no drawing program", way)
            << "missing" << asFile
            << what + " an SVG picture, and the program that draws SVG pictures is missing or does not start." << true;
        QTest::addRow("%s: past its deadline", way) << "hanging" << asFile << thisTime << true;
        QTest::addRow("%s: ended from outside", way) << "ended" << asFile << thisTime << true;
        QTest::addRow("%s: past the drawing program's limits", way)
            << "spinning" << asFile << what + " an SVG picture that takes more to draw than a picture is allowed."
            << false;
        QTest::addRow("%s: a document refused", way) << "" << asFile
                                                     << (asFile ? QStringLiteral("picture.svg was refused: ")
                                                                : QStringLiteral("The picture dropped was refused: "))
                + "The XML document is too deeply nested (more than 256 levels)."
                                                     << false;
    }
}

// An SVG the drawing program leaves undrawn is told as such: its program missing, its limits
// reached, or stopped this time by what says nothing of the document, which a later drop draws;
// not as a file that holds no picture. One it refuses says why, and is refused again.
void TestImageLabel::undrawnSvgSaysWhy()
{
    QFETCH(QString, program);
    QFETCH(bool, asFile);
    QFETCH(QString, notice);
    QFETCH(bool, drawnAgain);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const SvgChild::Limits usual = SvgChild::limits();
    const auto restored = qScopeGuard([usual] {
        SvgChild::setProgram(QString());
        SvgChild::setLimits(usual);
    });
    const auto childScript = [&dir](const QByteArray &body) {
        const QString path = dir.filePath(QStringLiteral("child.sh"));
        if (!writeFile(path, "#!/bin/sh\n" + body + "\n"))
            return false;
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SvgChild::setProgram(path);
        return true;
    };
    SvgChild::Limits limits = usual;
    QByteArray svg = HostileSvg::blueUnder(QByteArray());
    if (program == QLatin1String("missing")) {
        SvgChild::setProgram(dir.filePath(QStringLiteral("missing")));
    } else if (program == QLatin1String("hanging")) {
        QVERIFY(childScript("exec sleep 120"));
        limits.deadlineMs = 200;
    } else if (program == QLatin1String("ended")) {
        QVERIFY(childScript("exec perl -e '$SIG{TERM} = \"DEFAULT\"; kill \"TERM\", $$; sleep 60'"));
    } else if (program == QLatin1String("spinning")) {
        svg = HostileSvg::spinning();
        limits.cpuSeconds = 1;
    } else {
        // Nested past the bounds.
        svg = HostilePictures::svgNested(1000);
    }
    SvgChild::setLimits(limits);
    ImageLabel label;
    label.resize(40, 30);
    QVERIFY(dropSvg(label, dir, svg, asFile));
    QVERIFY(label.newImage().isNull());
    QCOMPARE(label.notice(), notice);

    // The program back and its deadline as usual; the CPU time a document spins past stays its own.
    SvgChild::setProgram(QString());
    limits.deadlineMs = usual.deadlineMs;
    SvgChild::setLimits(limits);
    QVERIFY(dropSvg(label, dir, svg, asFile));
    if (drawnAgain) {
        QCOMPARE(label.notice(), QString());
        QCOMPARE(label.newImage().toImage().pixelColor(20, 15), QColor(Qt::blue));
    } else {
        QVERIFY(label.newImage().isNull());
        QCOMPARE(label.notice(), notice);
    }
}

void TestImageLabel::refusedSvgSaysWhy_data()
{
    QTest::addColumn<QString>("way"); // "drop", "drag" (another program's) or "chooser"
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QString>("notice"); // empty: the picture is taken
    const QByteArray written = HostileSvg::blueDeclaringUtf8();
    for (const char *way : {"drop", "drag", "chooser"}) {
        const QString what = qstrcmp(way, "drag") == 0 ? QStringLiteral("The picture dropped was refused: ")
                                                       : QStringLiteral("picture.svg was refused: ");
        QTest::addRow("%s, as written", way) << way << written << QString();
        for (const HostileXml::Form &form : HostileXml::refusedWhole(written, "svg"))
            QTest::addRow("%s, %s", way, qPrintable(form.name)) << way << form.bytes << what + form.refusal;
    }
}

// The user's picture, an SVG the XML bounds refuse, given as a file dropped, a picture another
// program drags, or a file chosen: the label tells the bounds' sentence and takes no picture; the
// picture it held stays. As written, the same SVG is taken.
void TestImageLabel::refusedSvgSaysWhy()
{
    QFETCH(QString, way);
    QFETCH(QByteArray, svg);
    QFETCH(QString, notice);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ScriptedModalCalls calls;
    ImageLabel label;
    label.resize(40, 30);
    label.setImage(QPixmap::fromImage(picture(QSize(40, 30), Qt::green)));
    if (way == QLatin1String("chooser")) {
        const QString path = dir.filePath(QStringLiteral("picture.svg"));
        QVERIFY(writeFile(path, svg));
        calls.fileNext(path);
        label.setModalCalls(&calls);
        QVERIFY(WidgetEvents::press(&label, QPoint(3, 3)));
        QVERIFY(QTest::qWaitFor([&label] { return !label.isReading(); }, 30000));
    } else {
        QVERIFY(dropSvg(label, dir, svg, way == QLatin1String("drop")));
    }
    QCOMPARE(label.notice(), notice);
    if (notice.isEmpty()) {
        QCOMPARE(label.newImage().toImage().pixelColor(20, 15), QColor(Qt::blue));
        return;
    }
    QVERIFY(label.newImage().isNull());
    QCOMPARE(label.image().toImage().pixelColor(20, 15), QColor(Qt::green));
}

void TestImageLabel::longNoticeDrawnWhole_data()
{
    QTest::addColumn<bool>("fits");
    QTest::newRow("fits the label") << true;
    QTest::newRow("larger than the label") << false;
}

// A notice longer than two lines (a refusal and its reason) is drawn on as many lines as it
// takes, up to the whole label; one that does not fit even so is the label's tool tip.
void TestImageLabel::longNoticeDrawnWhole()
{
    QFETCH(bool, fits);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QVector<HostileXml::Form> refused = HostileXml::refusedWhole(HostileSvg::blueDeclaringUtf8(), "svg");
    QVERIFY(!refused.isEmpty());
    ImageLabel label;
    const QString notice = "picture.svg was refused: " + refused.constFirst().refusal;
    const int width = 160;
    const QRect text
        = label.fontMetrics().boundingRect(QRect(0, 0, width - 4, 100000), Qt::AlignHCenter | Qt::TextWordWrap, notice);
    QVERIFY2(text.height() > 2 * (label.fontMetrics().height() + 4), "the notice fits two lines");
    label.resize(width, fits ? text.height() + 20 : text.height() / 2);
    label.setText(QStringLiteral("(drop image here or click to set)"));
    label.setWordWrap(true);
    QVERIFY(dropSvg(label, dir, refused.constFirst().bytes, true));
    QCOMPARE(label.notice(), notice);
    const QImage drawn = render(label);
    // The band is the window's colour from the foot up, at the left edge where no text reaches.
    const QColor band = label.palette().color(QPalette::Window);
    int high = 0;
    while (high < drawn.height() && drawn.pixelColor(0, drawn.height() - 1 - high) == band)
        ++high;
    QVERIFY2(high >= qMin(text.height(), label.height()),
        qPrintable(QStringLiteral("%1 of %2").arg(high).arg(text.height())));
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&label, &help);
    QCOMPARE(QToolTip::text(), fits ? QString() : notice);
    QToolTip::hideText();
}

void TestImageLabel::disabledRefuses()
{
    ImageLabel label;
    label.resize(40, 40);
    label.setEnabled(false);
    QMimeData mime;
    mime.setImageData(picture(QSize(20, 20), Qt::red));
    QVERIFY(!WidgetEvents::dragEnter(&label, QPoint(1, 1), &mime, Qt::CopyAction));
    WidgetEvents::drop(&label, QPoint(1, 1), &mime, Qt::CopyAction);
    QVERIFY(label.newImage().isNull());
}

void TestImageLabel::clickChooses_data()
{
    QTest::addColumn<QString>("file"); // empty: cancelled
    QTest::addColumn<bool>("taken");
    QTest::newRow("picture") << "green.png" << true;
    QTest::newRow("cancelled") << "" << false;
    QTest::newRow("no picture") << "notes.txt" << false;
    QTest::newRow("declares gigabytes") << "huge.jpg" << false;
}

// Any press opens the file dialog on the desktop folder.
void TestImageLabel::clickChooses()
{
    QFETCH(QString, file);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(!savePicture(dir, QStringLiteral("green.png"), QSize(200, 100), Qt::green).isEmpty());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "not a picture"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("huge.jpg")), HostilePictures::jpegDeclaring(QSize(40000, 40000))));
    ScriptedModalCalls calls;
    calls.fileNext(file.isEmpty() ? QString() : dir.filePath(file));
    ImageLabel label;
    label.setModalCalls(&calls);
    label.resize(50, 50);
    label.setImage(QPixmap::fromImage(picture(QSize(10, 10), Qt::blue)));
    QVERIFY(WidgetEvents::press(&label, QPoint(3, 3)));
    QCOMPARE(calls.fileDialogs(),
        QList<QStringList>({{"Open File", QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
            "Images (*.png *.jpg *.jpeg)"}}));
    QTRY_VERIFY(!label.isReading());
    QCOMPARE(!label.newImage().isNull(), taken);
    QCOMPARE(label.image().size(), taken ? QSize(50, 25) : QSize(10, 10));
}

// A picture is drawn centred at its own size, cut evenly when larger; without one the label
// draws as a plain label.
void TestImageLabel::painting()
{
    ImageLabel label;
    label.resize(100, 100);
    QImage quarters(200, 200, QImage::Format_RGB32);
    quarters.fill(Qt::red);
    for (int y = 50; y < 150; ++y) {
        for (int x = 50; x < 150; ++x)
            quarters.setPixelColor(x, y, Qt::green);
    }
    label.setImage(QPixmap::fromImage(quarters));
    const QImage image = render(label);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(image.pixelColor(99, 99), QColor(Qt::green));

    ImageLabel empty;
    QLabel plain;
    for (QLabel *each : {static_cast<QLabel *>(&empty), &plain}) {
        each->setText(QStringLiteral("(drop image here or click to set)"));
        each->resize(220, 40);
    }
    QCOMPARE(render(empty), render(plain));
}

void TestImageLabel::readInTheBackground_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("dropped file") << "file";
    QTest::newRow("another program's drag") << "drag";
    QTest::newRow("chosen in the file dialog") << "click";
}

// While the picture is read, the drop has returned and the label says that one is on its way;
// it shows the picture when it comes.
void TestImageLabel::readInTheBackground()
{
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString path = savePicture(dir, QStringLiteral("green.png"), QSize(20, 20), Qt::green);
    QVERIFY(!path.isEmpty());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    ForeignDrag foreign(HostilePictures::encoded(QSize(20, 20), "PNG", Qt::green));
    ScriptedModalCalls calls;
    calls.fileNext(path);

    HeldReads held;
    ImageLabel label;
    label.setModalCalls(&calls);
    label.resize(40, 40);
    label.setImage(QPixmap::fromImage(picture(QSize(10, 10), Qt::blue)));
    QSignalSpy finished(&label, &ImageLabel::readFinished);
    if (way == QLatin1String("click")) {
        QVERIFY(WidgetEvents::press(&label, QPoint(3, 3)));
    } else {
        QMimeData *mime = way == QLatin1String("file") ? &files : static_cast<QMimeData *>(&foreign);
        QVERIFY(WidgetEvents::dragEnter(&label, QPoint(1, 1), mime, Qt::CopyAction));
        WidgetEvents::drop(&label, QPoint(1, 1), mime, Qt::CopyAction);
    }
    QTRY_COMPARE(held.started(), 1);
    QVERIFY(label.isReading());
    QCOMPARE(label.notice(), QStringLiteral("Reading the picture…"));
    QVERIFY(label.newImage().isNull());
    QCOMPARE(label.image().size(), QSize(10, 10));
    QCOMPARE(finished.count(), 0);

    held.release();
    QVERIFY(finished.wait());
    QVERIFY(!label.isReading());
    QVERIFY(label.notice().isEmpty());
    QCOMPARE(label.newImage().size(), QSize(40, 40));
    QCOMPARE(label.newImage().toImage().pixelColor(20, 20), QColor(Qt::green));
    QCOMPARE(finished.count(), 1);
}

void TestImageLabel::laterPictureSupersedes_data()
{
    QTest::addColumn<QString>("later");
    QTest::addColumn<QColor>("shown"); // invalid: none
    QTest::newRow("a later file") << "file" << QColor(Qt::green);
    QTest::newRow("a later picture from inside the program") << "inside" << QColor(Qt::red);
    QTest::newRow("a later file that is no picture") << "no picture" << QColor();
}

// A drop while an earlier one is read supersedes it: the earlier picture, when it comes, is not
// shown, nor is its refusal told.
void TestImageLabel::laterPictureSupersedes()
{
    QFETCH(QString, later);
    QFETCH(QColor, shown);
    QTemporaryDir dir;
    const QString blue = savePicture(dir, QStringLiteral("blue.png"), QSize(20, 20), Qt::blue);
    const QString green = savePicture(dir, QStringLiteral("green.png"), QSize(20, 20), Qt::green);
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    QVERIFY(!blue.isEmpty() && !green.isEmpty() && writeFile(notes, "not a picture"));

    HeldReads held;
    ImageLabel label;
    label.resize(40, 40);
    QSignalSpy finished(&label, &ImageLabel::readFinished);
    QMimeData first;
    first.setUrls({QUrl::fromLocalFile(blue)});
    QVERIFY(WidgetEvents::dragEnter(&label, QPoint(1, 1), &first, Qt::CopyAction));
    WidgetEvents::drop(&label, QPoint(1, 1), &first, Qt::CopyAction);
    QTRY_COMPARE(held.started(), 1);

    QMimeData second;
    if (later == QLatin1String("inside"))
        second.setImageData(picture(QSize(20, 20), Qt::red));
    else
        second.setUrls({QUrl::fromLocalFile(later == QLatin1String("file") ? green : notes)});
    QVERIFY(WidgetEvents::dragEnter(&label, QPoint(1, 1), &second, Qt::CopyAction));
    WidgetEvents::drop(&label, QPoint(1, 1), &second, Qt::CopyAction);
    if (later != QLatin1String("inside"))
        QVERIFY(finished.wait());
    QVERIFY(!label.isReading());
    const auto check = [&] {
        if (!shown.isValid()) {
            QVERIFY(label.newImage().isNull());
            QCOMPARE(label.notice(), QStringLiteral("notes.txt holds no picture that can be shown."));
        } else {
            QCOMPARE(label.newImage().toImage().pixelColor(20, 20), shown);
            QVERIFY(label.notice().isEmpty());
        }
    };
    check();
    const int finishedBefore = finished.count();
    // The first read ends now; its picture goes unseen.
    held.release();
    QVERIFY(Thread::backgroundPool()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), finishedBefore);
    QVERIFY(!label.isReading());
    check();
}

// A label closed while its picture is read is not called back when the read ends.
void TestImageLabel::destroyedWhileReading()
{
    QTemporaryDir dir;
    const QString path = savePicture(dir, QStringLiteral("green.png"), QSize(20, 20), Qt::green);
    QVERIFY(!path.isEmpty());
    HeldReads held;
    auto label = std::make_unique<ImageLabel>();
    label->resize(40, 40);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(WidgetEvents::dragEnter(label.get(), QPoint(1, 1), &mime, Qt::CopyAction));
    WidgetEvents::drop(label.get(), QPoint(1, 1), &mime, Qt::CopyAction);
    QTRY_COMPARE(held.started(), 1);
    label.reset();
    held.release();
    QVERIFY(Thread::backgroundPool()->waitForDone(30000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QTEST_MAIN(TestImageLabel)
#include "tst_image_label.moc"
