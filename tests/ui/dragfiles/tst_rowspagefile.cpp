// The drag export's page of rows in its pending form: made from the model on the GUI thread
// without writing a file, the page and its pictures written by the reading half on another
// thread, after the model has gone, and given by the writing half.
#include "ui/dragfiles/DragExport.h"
#include "util/locations/DragFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

QImage drawn(int seed)
{
    QImage image(40 + seed, 30, QImage::Format_RGB32);
    image.fill(qRgb(60 * seed, 100, 200));
    return image;
}

// Three named rows with a picture each.
std::unique_ptr<QStandardItemModel> rows()
{
    auto model = std::make_unique<QStandardItemModel>(3, 2);
    model->setHorizontalHeaderLabels({QStringLiteral("Picture"), QStringLiteral("Name")});
    for (int row = 0; row < 3; ++row) {
        model->setData(model->index(row, 0), drawn(row), Qt::DecorationRole);
        model->setData(model->index(row, 1), QStringLiteral("Take %1").arg(row));
    }
    return model;
}

} // namespace

class TestRowsPageFile : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DragFolder::remove(); }

    void writtenByTheReadingHalf_data()
    {
        QTest::addColumn<int>("option");
        QTest::newRow("with pictures") << int(DragExportAccess::ExportThumbnails);
        QTest::newRow("text only") << int(DragExportAccess::NoExportOption);
    }

    void writtenByTheReadingHalf()
    {
        QFETCH(int, option);
        const bool pictures = option == DragExportAccess::ExportThumbnails;
        const QString folder = DragFolder::path();
        QVERIFY(!folder.isEmpty());
        DragExport exporter;
        auto model = rows();
        QList<QModelIndex> selected;
        for (int row = 0; row < 3; ++row)
            selected << model->index(row, 0) << model->index(row, 1);
        const std::shared_ptr<PendingDragFile> file = exporter.pendingHTMLFile(
            model.get(), selected, QStringLiteral("Promo"), DragExportAccess::ExportOption(option));
        QVERIFY(file);
        QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
        model.reset();

        std::thread reader([&file] { file->read(); });
        reader.join();
        // The page and its pictures are there before the writing half, on the GUI thread, runs.
        const int written = QDir(folder).entryList(QDir::Files).size();
        QCOMPARE(written, pictures ? 4 : 1);
        const QFileInfo page = file->write();
        QVERIFY(page.exists());
        QCOMPARE(page.absolutePath(), folder);
        QFile html(page.absoluteFilePath());
        QVERIFY(html.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(html.readAll());
        QVERIFY(text.contains(QLatin1String("<title>Promo</title>")));
        for (int row = 0; row < 3; ++row)
            QVERIFY(text.contains(QStringLiteral("Take %1").arg(row)));
        QList<QImage> shown;
        const QRegularExpression source(QStringLiteral("file://([^\"]+\\.png)"));
        for (auto match = source.globalMatch(text); match.hasNext();)
            shown << QImage(match.next().captured(1)).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), pictures ? 3 : 0);
        for (int row = 0; row < shown.size(); ++row)
            QCOMPARE(shown.at(row), drawn(row));
        // The page and its pictures, nothing else.
        QCOMPARE(written, 1 + shown.size());
    }
};

QTEST_MAIN(TestRowsPageFile)
#include "tst_rowspagefile.moc"
