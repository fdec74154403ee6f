#include "DeleteFixtures.h"
#include "ScriptedModalCalls.h"
#include "ui/assetdelete/DeleteDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QMutex>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTreeView>
#include <QtTest>

namespace {

// A runner the test lets through one record at a time: each call waits for a permit, so the
// dialog's state can be read while a record is being deleted.
struct GatedRunner
{
    QSemaphore permits;
    QSemaphore entered;
    QMutex mutex;
    QStringList names;
    QString failName;

    DeleteRunner make()
    {
        return [this](const AssetDeleteConfig &config) {
            const QString name = config.entry.getName();
            {
                QMutexLocker locker(&mutex);
                names << name;
            }
            entered.release();
            permits.acquire();
            DeleteOutcome outcome;
            if (name == failName) {
                outcome.ok = false;
                outcome.errors << QStringLiteral(
                    "Delete online file failed. File id : 1 .not allowed to delete this file");
            } else {
                outcome.onlineFiles = int(config.files.size());
                if (config.metadata)
                    outcome.actions << QStringLiteral("metadata");
            }
            return outcome;
        };
    }
    // Lets the event loop run until the next record has reached the runner.
    void waitForEntry()
    {
        QTRY_VERIFY(entered.available() > 0);
        entered.acquire();
    }
    QStringList seen()
    {
        QMutexLocker locker(&mutex);
        return names;
    }
};

QList<AssetEntry> manyEntries(int count)
{
    QList<AssetEntry> entries;
    for (int i = 1; i <= count; ++i)
        entries << fileAsset(i, 1024, {location(i, 10 * i, "A", "me", QStringLiteral("clip%1").arg(i))});
    return entries;
}

template<typename T>
T *child(QWidget *dialog, const char *name)
{
    T *widget = dialog->findChild<T *>(QLatin1String(name));
    Q_ASSERT(widget);
    return widget;
}

DeleteGatherLoader::ContextMaker fixedContext(int *calls)
{
    return [calls](std::function<void(DeleteGatherContext)> ready) {
        ++*calls;
        ready(context());
    };
}

} // namespace

class TestDeleteDialogs : public QObject
{
    Q_OBJECT

private slots:
    void quickWithNothingToDelete();
    void quickProgressCountsFinishedRecords();
    void quickCancelBetweenRecords();
    void quickReportsFailures();
    void runReport_data();
    void runReport();
    void advancedWidgetSet();
    void advancedNothingTicked();
    void advancedQuestionCancelled();
    void advancedRunAndRebuild();
    void advancedCancelBetweenRecords();
    void advancedArrangementAndCheckAll();
};

void TestDeleteDialogs::quickWithNothingToDelete()
{
    QuickDeleteDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("quick_delete_dialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Delete Assets"));
    dialog.setAssetsToDelete(manyEntries(2), DeleteProxyFlag);
    GatedRunner runner;
    dialog.setDeleteRunner(runner.make());
    dialog.show();
    auto *summary = child<QLabel>(&dialog, "label_summaary");
    QVERIFY(summary->text().contains(QLatin1String("0")));
    auto *cancel = child<QPushButton>(&dialog, "cancel_button");
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(child<QPushButton>(&dialog, "ok_button"), Qt::LeftButton);
    QCOMPARE(cancel->text(), QStringLiteral("Done"));
    QVERIFY(!child<QProgressBar>(&dialog, "progressBar")->isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QVERIFY(runner.seen().isEmpty());
}

void TestDeleteDialogs::quickProgressCountsFinishedRecords()
{
    QuickDeleteDialog dialog;
    dialog.setAssetsToDelete(manyEntries(3), DeleteMetadataFlag);
    GatedRunner runner;
    dialog.setDeleteRunner(runner.make());
    dialog.show();
    auto *ok = child<QPushButton>(&dialog, "ok_button");
    auto *cancel = child<QPushButton>(&dialog, "cancel_button");
    auto *progress = child<QProgressBar>(&dialog, "progressBar");
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!ok->isEnabled());
    QVERIFY(progress->isVisible());
    QCOMPARE(progress->maximum(), 3);
    for (int record = 0; record < 3; ++record) {
        runner.waitForEntry();
        // The GUI thread goes on while a record is deleted.
        QCOMPARE(progress->value(), record);
        QVERIFY(progress->isVisible());
        runner.permits.release();
    }
    QTRY_COMPARE(cancel->text(), QStringLiteral("Done"));
    QCOMPARE(progress->value(), 3);
    QVERIFY(!progress->isVisible());
    QVERIFY(!ok->isEnabled());
    QCOMPARE(runner.seen(), (QStringList {"clip1", "clip2", "clip3"}));
    QVERIFY(child<QLabel>(&dialog, "label_summaary")->text().contains(QLatin1String("clip3: deleted metadata")));
}

void TestDeleteDialogs::quickCancelBetweenRecords()
{
    QuickDeleteDialog dialog;
    dialog.setAssetsToDelete(manyEntries(5), DeleteMetadataFlag);
    GatedRunner runner;
    dialog.setDeleteRunner(runner.make());
    dialog.show();
    auto *cancel = child<QPushButton>(&dialog, "cancel_button");
    QTest::mouseClick(child<QPushButton>(&dialog, "ok_button"), Qt::LeftButton);
    runner.waitForEntry();
    runner.permits.release();
    runner.waitForEntry();
    // While the second record is deleted: a click drops the records not yet started.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    runner.permits.release();
    QTRY_COMPARE(cancel->text(), QStringLiteral("Done"));
    QCOMPARE(runner.seen(), (QStringList {"clip1", "clip2"}));
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestDeleteDialogs::quickReportsFailures()
{
    QuickDeleteDialog dialog;
    dialog.setAssetsToDelete(manyEntries(2), DeleteOnlineFlag);
    GatedRunner runner;
    runner.failName = QStringLiteral("clip1");
    runner.permits.release(2);
    dialog.setDeleteRunner(runner.make());
    dialog.show();
    QTest::mouseClick(child<QPushButton>(&dialog, "ok_button"), Qt::LeftButton);
    auto *cancel = child<QPushButton>(&dialog, "cancel_button");
    QTRY_COMPARE(cancel->text(), QStringLiteral("Done"));
    // The failure of one record does not stop the next; the summary says which went.
    QCOMPARE(child<QLabel>(&dialog, "label_summaary")->text(),
        QStringLiteral("clip1: nothing deleted\n  Delete online file failed. File id : 1 .not allowed to delete this "
                       "file\nclip2: deleted 1 online file"));
}

void TestDeleteDialogs::runReport_data()
{
    QTest::addColumn<int>("onlineFiles");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QString>("report");
    QTest::newRow("online files only") << 2 << QStringList() << QStringList() << "clip: deleted 2 online files";
    QTest::newRow("one online file") << 1 << QStringList() << QStringList() << "clip: deleted 1 online file";
    QTest::newRow("online files and parts") << 2 << QStringList {"proxy", "disk_backups"} << QStringList()
                                            << "clip: deleted 2 online files, disk backups, proxy";
    QTest::newRow("every part") << 0 << QStringList {"aaf", "metadata", "proxy", "tape_backups", "disk_backups"}
                                << QStringList()
                                << "clip: deleted disk backups, tape backups, proxy, metadata, AAF data";
    QTest::newRow("nothing") << 0 << QStringList() << QStringList {"Delete proxy file failed. busy"}
                             << "clip: nothing deleted\n  Delete proxy file failed. busy";
    QTest::newRow("online files, then a failure")
        << 3 << QStringList() << QStringList {"Delete metadata failednot allowed to delete this file"}
        << "clip: deleted 3 online files\n  Delete metadata failednot allowed to delete this file";
}

void TestDeleteDialogs::runReport()
{
    QFETCH(int, onlineFiles);
    QFETCH(QStringList, actions);
    QFETCH(QStringList, errors);
    QFETCH(QString, report);
    DeleteOutcome outcome;
    outcome.onlineFiles = onlineFiles;
    outcome.actions = actions;
    outcome.errors = errors;
    outcome.ok = errors.isEmpty();
    QCOMPARE(deleteRunReport({{QStringLiteral("clip"), outcome}}), report);
}

void TestDeleteDialogs::advancedWidgetSet()
{
    AssetDeleteDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("advanced_delete_dialog"));
    QCOMPARE(dialog.size(), QSize(660, 720));
    auto *tree = child<QTreeView>(&dialog, "treeView");
    QCOMPARE(child<QCheckBox>(&dialog, "selectAll_checkBox")->parentWidget(), tree->header());
    QVERIFY(!child<QCheckBox>(&dialog, "selectAll_checkBox")->accessibleName().isEmpty());
    for (const char *name : {"type_button", "location_button", "NLE_button", "clip_button"})
        QVERIFY(child<QPushButton>(&dialog, name)->isCheckable());
    QCOMPARE(child<QPushButton>(&dialog, "ok_button")->text(), QStringLiteral("Delete"));
    QVERIFY(!child<QPushButton>(&dialog, "ok_button")->autoDefault());
}

void TestDeleteDialogs::advancedNothingTicked()
{
    ScriptedModalCalls calls;
    int gathered = 0;
    AssetDeleteDialog dialog;
    dialog.setModalCalls(&calls);
    dialog.setGatherContextMaker(fixedContext(&gathered));
    dialog.setAssets(manyEntries(2), TypeView, DeleteAllFlag);
    dialog.show();
    auto *tree = child<QTreeView>(&dialog, "treeView");
    auto *ok = child<QPushButton>(&dialog, "ok_button");
    // Until the gathering comes, nothing can be deleted and work is shown under way.
    QVERIFY(!ok->isEnabled());
    QVERIFY(child<QProgressBar>(&dialog, "progressBar")->isVisible());
    QTRY_VERIFY(tree->model());
    QVERIFY(ok->isEnabled());
    auto *all = child<QCheckBox>(&dialog, "selectAll_checkBox");
    all->setCheckState(Qt::Checked);
    all->setCheckState(Qt::Unchecked);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(calls.boxes().isEmpty());
    QVERIFY(ok->isEnabled());
}

void TestDeleteDialogs::advancedQuestionCancelled()
{
    ScriptedModalCalls calls;
    int gathered = 0;
    GatedRunner runner;
    AssetDeleteDialog dialog;
    dialog.setModalCalls(&calls);
    dialog.setDeleteRunner(runner.make());
    dialog.setGatherContextMaker(fixedContext(&gathered));
    dialog.setAssets(manyEntries(2), ClipView, DeleteMetadataFlag);
    dialog.show();
    QTRY_VERIFY(child<QTreeView>(&dialog, "treeView")->model());
    auto *ok = child<QPushButton>(&dialog, "ok_button");
    calls.answerNext(QMessageBox::Cancel);
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(calls.boxes().size(), 1);
    QCOMPARE(calls.boxes().at(0).title, QStringLiteral("Delete"));
    QCOMPARE(calls.boxes().at(0).icon, QMessageBox::Question);
    QCOMPARE(calls.boxes().at(0).buttons, QMessageBox::Yes | QMessageBox::Cancel);
    QVERIFY(ok->isEnabled());
    // Nothing is pending: the cancel button closes.
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(calls.boxes().size(), 2);
    QVERIFY(runner.seen().isEmpty());
    QTest::mouseClick(child<QPushButton>(&dialog, "cancel_button"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestDeleteDialogs::advancedRunAndRebuild()
{
    ScriptedModalCalls calls;
    int gathered = 0;
    GatedRunner runner;
    runner.failName = QStringLiteral("clip2");
    AssetDeleteDialog dialog;
    dialog.setModalCalls(&calls);
    dialog.setDeleteRunner(runner.make());
    dialog.setGatherContextMaker(fixedContext(&gathered));
    dialog.setAssets(manyEntries(3), ClipView, DeleteMetadataFlag);
    dialog.show();
    auto *tree = child<QTreeView>(&dialog, "treeView");
    QTRY_VERIFY(tree->model());
    QCOMPARE(gathered, 1);
    auto *ok = child<QPushButton>(&dialog, "ok_button");
    auto *cancel = child<QPushButton>(&dialog, "cancel_button");
    auto *progress = child<QProgressBar>(&dialog, "progressBar");
    calls.answerNext(QMessageBox::Yes);
    calls.answerNext(QMessageBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QVERIFY(!ok->isEnabled());
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    for (int record = 1; record <= 3; ++record) {
        runner.waitForEntry();
        QCOMPARE(progress->value(), record);
        runner.permits.release();
    }
    // The failure is reported once the run has ended, then the tree is gathered again.
    QTRY_COMPARE(calls.boxes().size(), 2);
    QCOMPARE(calls.boxes().at(1).icon, QMessageBox::Warning);
    QVERIFY(calls.boxes().at(1).text.contains(QLatin1String("clip2: nothing deleted")));
    QCOMPARE(runner.seen(), (QStringList {"clip1", "clip2", "clip3"}));
    QTRY_COMPARE(gathered, 2);
    QTRY_VERIFY(tree->model());
    QTRY_VERIFY(ok->isEnabled());
    QCOMPARE(cancel->text(), QStringLiteral("Done"));
    QVERIFY(calls.unexpected().isEmpty());
}

void TestDeleteDialogs::advancedCancelBetweenRecords()
{
    ScriptedModalCalls calls;
    int gathered = 0;
    GatedRunner runner;
    AssetDeleteDialog dialog;
    dialog.setModalCalls(&calls);
    dialog.setDeleteRunner(runner.make());
    dialog.setGatherContextMaker(fixedContext(&gathered));
    dialog.setAssets(manyEntries(5), ClipView, DeleteMetadataFlag);
    dialog.show();
    QTRY_VERIFY(child<QTreeView>(&dialog, "treeView")->model());
    calls.answerNext(QMessageBox::Yes);
    QTest::mouseClick(child<QPushButton>(&dialog, "ok_button"), Qt::LeftButton);
    auto *cancel = child<QPushButton>(&dialog, "cancel_button");
    runner.waitForEntry();
    runner.permits.release();
    runner.waitForEntry();
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    runner.permits.release();
    QTRY_COMPARE(cancel->text(), QStringLiteral("Done"));
    QTRY_COMPARE(gathered, 2);
    QCOMPARE(runner.seen(), (QStringList {"clip1", "clip2"}));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void TestDeleteDialogs::advancedArrangementAndCheckAll()
{
    int gathered = 0;
    AssetDeleteDialog dialog;
    dialog.setGatherContextMaker(fixedContext(&gathered));
    dialog.setAssets(sampleEntries(), ClipView, DeleteAllFlag);
    dialog.show();
    auto *tree = child<QTreeView>(&dialog, "treeView");
    QTRY_VERIFY(tree->model());
    QVERIFY(child<QPushButton>(&dialog, "clip_button")->isChecked());
    auto *model = static_cast<AssetDeleteModel *>(tree->model());
    QVERIFY(model->setData(model->index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(model->deleteConfig().size(), 1);

    QTest::mouseClick(child<QPushButton>(&dialog, "location_button"), Qt::LeftButton);
    QVERIFY(child<QPushButton>(&dialog, "location_button")->isChecked());
    QVERIFY(!child<QPushButton>(&dialog, "clip_button")->isChecked());
    model = static_cast<AssetDeleteModel *>(tree->model());
    QCOMPARE(tree->model()->index(0, 0).data().toString(), QStringLiteral("Online Storage: 10.0.0.1"));
    // The new arrangement starts from its own defaults; no second gathering.
    QCOMPARE(model->deleteConfig().size(), 2);
    QCOMPARE(gathered, 1);

    auto *all = child<QCheckBox>(&dialog, "selectAll_checkBox");
    QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(all->checkState(), Qt::Checked);
    QCOMPARE(model->deleteConfig().size(), 2);
    QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(model->deleteConfig().size(), 0);
    all->setTristate(true);
    all->setCheckState(Qt::PartiallyChecked);
    QCOMPARE(model->deleteConfig().size(), 0);
    all->setCheckState(Qt::Checked);
    QVERIFY(!dump(*model).contains(QLatin1String("[0]")));
}

QTEST_MAIN(TestDeleteDialogs)
#include "tst_deletedialogs.moc"
