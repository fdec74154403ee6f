// The data of a drag whose files are still to come: the file list is offered from the start with
// no bytes, taken away when no file comes; a drop that takes it before the files are written is
// told in the window's notice once the drag ends, and the next drag forgets it.
#include "model/dragexport/DragExportAccess.h"

#include <QSignalSpy>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

const QString UriList = QStringLiteral("text/uri-list");

} // namespace

class TestPendingDragData : public QObject
{
    Q_OBJECT

private slots:
    void formatsFromTheStart_data();
    void formatsFromTheStart();
    void dropBeforeTheFiles_data();
    void dropBeforeTheFiles();
    void nextDragForgetsTheNotice();
};

void TestPendingDragData::formatsFromTheStart_data()
{
    QTest::addColumn<bool>("files");
    QTest::newRow("files come") << true;
    QTest::newRow("none comes") << false;
}

void TestPendingDragData::formatsFromTheStart()
{
    QFETCH(bool, files);
    PendingDragData data;
    data.setData(QStringLiteral("application/clip.id.list"), QByteArray("\0\0\0\1", 4));
    data.offerPending(UriList);
    QCOMPARE(data.formats(), (QStringList {QStringLiteral("application/clip.id.list"), UriList}));
    QVERIFY(!data.isComplete());

    QSignalSpy completed(&data, &PendingDragData::completed);
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/clip.fcpxml"));
    if (files)
        data.setUrls({file});
    data.setComplete();
    QCOMPARE(completed.count(), 1);
    QVERIFY(data.isComplete());
    if (files) {
        QCOMPARE(data.formats(), (QStringList {QStringLiteral("application/clip.id.list"), UriList}));
        QCOMPARE(data.urls(), QList<QUrl> {file});
    } else {
        QCOMPARE(data.formats(), QStringList {QStringLiteral("application/clip.id.list")});
    }
}

void TestPendingDragData::dropBeforeTheFiles_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("told");

    // What happens before the drag ends: "take" a drop takes the file list, "files" the files are
    // written, "none" the drag is complete without files.
    QTest::newRow("dropped before the files: nothing came") << "take" << true;
    QTest::newRow("dropped before the files, which came after") << "take files" << true;
    QTest::newRow("dropped once the files came") << "files take" << false;
    QTest::newRow("looked at early, dropped once the files came") << "take files take" << false;
    QTest::newRow("not dropped") << "files" << false;
    QTest::newRow("ended without any take") << "" << false;
    QTest::newRow("dropped early, but no file was ever to come") << "take none" << false;
}

void TestPendingDragData::dropBeforeTheFiles()
{
    QFETCH(QString, road);
    QFETCH(bool, told);
    DragNotices *notices = DragNotices::instance();
    auto data = std::make_unique<PendingDragData>();
    QVERIFY(notices->text().isEmpty());
    QSignalSpy changed(notices, &DragNotices::changed);
    data->offerPending(UriList);
    data->setData(QStringLiteral("application/clip.id.list"), QByteArray("\0\0\0\1", 4));
    for (const QString &step : road.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("take")) {
            // What a drop target reads: the addresses, by their format.
            (void)data->urls();
            (void)data->data(QStringLiteral("application/clip.id.list"));
        } else if (step == QLatin1String("files")) {
            data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/clip.fcpxml"))});
            data->setComplete();
        } else {
            data->setComplete();
        }
    }
    // Told only once the drag has ended: a drop may look before the files come, and take them
    // whole later.
    QVERIFY(changed.isEmpty());
    data.reset();
    QCOMPARE(notices->text().isEmpty(), !told);
    QCOMPARE(changed.count(), told ? 1 : 0);
    if (told)
        QVERIFY2(
            notices->text().contains(QLatin1String("before the dragged files were made")), qPrintable(notices->text()));
    // The next drag starts without it.
    PendingDragData next;
    QVERIFY(notices->text().isEmpty());
}

void TestPendingDragData::nextDragForgetsTheNotice()
{
    DragNotices *notices = DragNotices::instance();
    {
        PendingDragData early;
        early.offerPending(UriList);
        (void)early.urls();
    }
    QVERIFY(!notices->text().isEmpty());
    QSignalSpy changed(notices, &DragNotices::changed);
    PendingDragData next;
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QString());
    QVERIFY(notices->text().isEmpty());
}

QTEST_GUILESS_MAIN(TestPendingDragData)
#include "tst_pendingdragdata.moc"
