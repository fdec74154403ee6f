// Every resource the kit's widgets load is in the program's set, of the kind and size they
// expect (style sheets that Qt parses): a missing one would only leave a widget without its
// picture, font or look.
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "ui/resources/KitResources.h"
#include "util/images/UtilPixmap.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest>

class TestKitResources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void resources_data();
    void resources();
    void tintedPicturesTakeTheColour_data();
    void tintedPicturesTakeTheColour();

private:
    // The manifest's lines: path, kind and (for pictures) size.
    QList<QStringList> m_entries;
};

void TestKitResources::initTestCase()
{
    KitResources::install();
    QFile manifest(TestFixtures::sourceDataPath(QStringLiteral("support/ui/kit-resources.txt")));
    QVERIFY2(manifest.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(manifest.fileName()));
    while (!manifest.atEnd()) {
        const QString line = QString::fromUtf8(manifest.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        m_entries << line.split(QRegularExpression(QStringLiteral("\\s+")));
    }
    QVERIFY(!m_entries.isEmpty());
}

void TestKitResources::resources_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("size");
    for (const QStringList &entry : qAsConst(m_entries))
        QTest::newRow(qPrintable(entry.value(0))) << entry.value(0) << entry.value(1) << entry.value(2);
}

void TestKitResources::resources()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    QFETCH(QString, size);
    QVERIFY2(path.startsWith(QLatin1String(":/")), "paths are resource paths");
    QVERIFY2(QFile::exists(path), "missing from src/ui/resources");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(!bytes.isEmpty());

    if (kind == QLatin1String("picture")) {
        // Read by content, as QPixmap(path) does: the paths carry no extension.
        QImageReader reader(path);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        const QStringList wh = size.split(QLatin1Char('x'));
        QCOMPARE(image.size(), QSize(wh.value(0).toInt(), wh.value(1).toInt()));
        // Our own pictures are drawn, not blank.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y) {
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        }
        QVERIFY(drawn);
    } else if (kind == QLatin1String("font")) {
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        QVERIFY(id >= 0);
        QVERIFY(!QFontDatabase::applicationFontFamilies(id).isEmpty());
        QFontDatabase::removeApplicationFont(id);
    } else if (kind == QLatin1String("text")) {
        QVERIFY(!QString::fromUtf8(bytes).trimmed().isEmpty());
        if (path.endsWith(QLatin1String("/style"))) {
            // A style sheet Qt cannot parse is dropped with no more than a warning.
            MessageCapture capture;
            QWidget widget;
            widget.setStyleSheet(QString::fromLatin1(bytes));
            widget.ensurePolished();
            QVERIFY2(capture.warnings().filter(QStringLiteral("Could not parse")).isEmpty(),
                qPrintable(capture.warnings().join(QLatin1Char('\n'))));
        }
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown kind %1").arg(kind)));
    }
}

void TestKitResources::tintedPicturesTakeTheColour_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QColor>("colour");
    for (const char *path : {":/style/marker-handle", ":/style/marker-handle-big"}) {
        for (const QColor &colour : {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 160, 0), QColor(255, 165, 0)})
            QTest::addRow("%s %s", path, qPrintable(colour.name())) << QString::fromLatin1(path) << colour;
    }
}

// The marker handles are tinted with each marker's colour (as the log table's colour cells, the
// timeline and the thumbnails paint them): their drawn pixels take that colour, so no two colours
// look alike.
void TestKitResources::tintedPicturesTakeTheColour()
{
    QFETCH(QString, path);
    QFETCH(QColor, colour);
    const QImage tinted
        = UtilPixmap::colorize(QPixmap(path), colour, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < tinted.height(); ++y) {
        for (int x = 0; x < tinted.width(); ++x) {
            const QRgb pixel = tinted.pixel(x, y);
            if (qAlpha(pixel) < 255)
                continue;
            ++drawn;
            const QColor seen(pixel);
            QVERIFY2(qAbs(seen.red() - colour.red()) <= 24 && qAbs(seen.green() - colour.green()) <= 24
                    && qAbs(seen.blue() - colour.blue()) <= 24,
                qPrintable(QStringLiteral("%1 at %2,%3").arg(seen.name()).arg(x).arg(y)));
        }
    }
    QVERIFY(drawn > 0);
}

QTEST_MAIN(TestKitResources)
#include "tst_manifest.moc"
