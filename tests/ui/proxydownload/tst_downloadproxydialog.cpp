/*
 * Drives the proxy download dialog through its buttons, model and settings, with downloads served
 * by a local file service instead of the real server. A test loads files into the service, builds
 * a dialog over made-up clips with makeDialog(), usually runs it with runToEnd(), then checks the
 * row texts, the run state and what lies in the temporary folder. The service, the settings store
 * and the event list are shared by the tests; init() resets the store, the events and the
 * service's mode, but not its files or slow rate. The static hooks of the dialog are set once
 * before the first test and cleared after the last.
 */
#include "MapSettingsStore.h"
#include "metadata/TestFilesService.h"

#include "FakeLauncher.h"
#include "model/assets/Clip.h"
#include "model/entries/AssetEntry.h"
#include "model/entries/DesktopLauncher.h"
#include "records/assets/AssetCollectionData.h"
#include "ui/proxydownload/DownloadProxyDialog.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using Qorm::Clip;
using Qorm::ClipData;
using Qorm::ClipPtr;

namespace {

// The ids derive from one number: id 1 gives clip 1, asset 1001 and proxy file 501. An empty proxy
// name sets no proxy file, which is how a test gets a "No Proxy" row.
ClipPtr makeClip(int id, const QString &name, const QString &proxy)
{
    ClipData data;
    data.setClipID(id);
    data.assetData().setAssetID(1000 + id);
    data.metaData().setClipName(name);
    if (!proxy.isEmpty())
        data.setProxyFile(500 + id, proxy, Media::ProxyTypeStreaming);
    return ClipPtr(new Clip(data, false));
}

// Column 2 holds the state, next to the name with its tick box in column 0 and the size in column
// 1. The row must exist, since item() returns null for a missing one.
QString stateOf(DownloadProxyDialog &dialog, int row)
{
    return dialog.model()->item(row, 2)->text();
}

} // namespace

// Qt Test runs the slots in the order declared here, with init() and cleanup() around each one and
// around each data row.
class TestDownloadProxyDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void entriesAreDistinctClips();
    void rowsShowSizeAndProxy();
    void runEnds_data();
    void runEnds();
    void sameNamesAreNumbered();
    void rowThatCannotStartFailsAlone();
    void folderRefused_data();
    void folderRefused();
    void stopCancelsAndResumes();
    void closingMidRunRemovesFile();
    void contextMenuOnlyForOneCompletedRow();
    void optionsAreSavedWhenRunStarts();
    void rowClicks_data();
    void rowClicks();
    void optionChangeRebuildsAfterRun();

private:
    // A dialog over the clips, its folder the temporary one.
    std::unique_ptr<DownloadProxyDialog> makeDialog(const QList<ClipPtr> &clips);
    // Clicks the OK button and waits up to 20 seconds for Finished; false means the wait ran out.
    // Finished covers failed rows too, so callers check the row states themselves. Call it only
    // while no run is going on, because the same button then reads "Stop" and the click would
    // cancel.
    bool runToEnd(DownloadProxyDialog &dialog);

    TestFilesService m_files;
    // Registered with Settings in initTestCase(), and kept here so that tests can seed and read
    // the values directly.
    MapSettingsStore *m_store = nullptr;
    // New for each test; resetting it deletes the folder and whatever was downloaded into it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Guards m_events, which the event sender hook appends to while a test reads it.
    QMutex m_eventsMutex;
    QList<Qorm::AssetEventData> m_events;
};

void TestDownloadProxyDialog::initTestCase()
{
    QVERIFY(m_files.start());
    // The prefix contains the service's port, so the service has to be started first.
    DownloadProxyDialog::setPrefixForTesting(QStringLiteral("http://127.0.0.1:%1").arg(m_files.port()));
    // Events land in m_events instead of being sent. The hook captures this, so cleanupTestCase()
    // has to remove it before the test object goes away.
    DownloadProxyDialog::setEventSenderForTesting([this](Qorm::AssetEventData event) {
        QMutexLocker lock(&m_eventsMutex);
        m_events.append(event);
    });
    m_store = new MapSettingsStore;
    Settings::instance()->setStore(Settings::DatabaseStore, m_store);
    Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
}

void TestDownloadProxyDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store->values.clear();
    // Put in after the clear, which also drops the options an earlier run saved. A dialog built
    // from here on starts with this folder.
    m_store->values.insert(QStringLiteral("downloadproxy/folder"), m_dir->path());
    m_files.setMode(TestFilesService::Mode::Normal);
    QMutexLocker lock(&m_eventsMutex);
    m_events.clear();
}

void TestDownloadProxyDialog::cleanup()
{
    m_dir.reset();
}

void TestDownloadProxyDialog::cleanupTestCase()
{
    DownloadProxyDialog::setPrefixForTesting(QString());
    DownloadProxyDialog::setEventSenderForTesting(nullptr);
    m_files.server().stop();
}

// Whatever the dialog is to pick up from the settings must be in the store before this call.
// Building it already sends a size query for a clip with a proxy, so the service's files and mode
// should be set beforehand as well.
std::unique_ptr<DownloadProxyDialog> TestDownloadProxyDialog::makeDialog(const QList<ClipPtr> &clips)
{
    QList<AssetEntry> entries;
    for (const ClipPtr &clip : clips)
        entries << AssetEntry(clip);
    auto dialog = std::make_unique<DownloadProxyDialog>();
    dialog->setEntries(entries);
    dialog->init();
    return dialog;
}

bool TestDownloadProxyDialog::runToEnd(DownloadProxyDialog &dialog)
{
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    return QTest::qWaitFor([&] { return dialog.runState() == DownloadProxyDialog::Finished; }, 20000);
}

void TestDownloadProxyDialog::entriesAreDistinctClips()
{
    const ClipPtr a = makeClip(1, QStringLiteral("A"), QStringLiteral("a.mp4"));
    const ClipPtr b = makeClip(2, QStringLiteral("B"), QStringLiteral("b.mp4"));
    DownloadProxyDialog dialog;
    // Four entries go in and two come out: the repeated clip and the entry without a clip are
    // dropped, and the order of first appearance is kept.
    dialog.setEntries({AssetEntry(a), AssetEntry(b), AssetEntry(a), AssetEntry()});
    QCOMPARE(dialog.entries().size(), 2);
    QCOMPARE(dialog.entries().at(0).clip->clipID(), 1);
    QCOMPARE(dialog.entries().at(1).clip->clipID(), 2);
}

void TestDownloadProxyDialog::rowsShowSizeAndProxy()
{
    m_files.putFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("abc.mp4"), QByteArray(2048, 'x'));
    auto dialog = makeDialog({makeClip(1, QStringLiteral("Interview 3"), QStringLiteral("abc.mp4")),
        makeClip(2, QStringLiteral("No proxy here"), QString())});
    QCOMPARE(dialog->model()->rowCount(), 2);
    QCOMPARE(dialog->model()->item(0, 0)->text(), QStringLiteral("Interview 3.mp4"));
    QCOMPARE(dialog->model()->item(0, 0)->checkState(), Qt::Checked);
    QCOMPARE(stateOf(*dialog, 0), QStringLiteral("Pending"));
    // The size comes from the service after the dialog is built, hence the wait. 2048 bytes are
    // shown as 2048 / 1024 = 2.00 KB.
    QTRY_COMPARE(dialog->model()->item(0, 1)->text(), QStringLiteral("2.00 KB"));
    // Without a proxy the name gets no extension, and the row has no tick box and no size.
    QCOMPARE(dialog->model()->item(1, 0)->text(), QStringLiteral("No proxy here"));
    QVERIFY(!dialog->model()->item(1, 0)->isCheckable());
    QCOMPARE(stateOf(*dialog, 1), QStringLiteral("No Proxy"));
    QCOMPARE(dialog->model()->item(1, 1)->text(), QString());
    QCOMPARE(dialog->okButton()->text(), QStringLiteral("Download"));
}

void TestDownloadProxyDialog::runEnds_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("fileKept");
    QTest::addColumn<int>("events");

    // One event is expected for each row that was tried, failed or not, and none when nothing was
    // ticked.
    QTest::newRow("whole file") << int(TestFilesService::Mode::Normal) << true << "Completed" << true << 1;
    // An error page is no proxy.
    QTest::newRow("404") << int(TestFilesService::Mode::NotFound) << true << "Failed" << false << 1;
    QTest::newRow("cut mid-body") << int(TestFilesService::Mode::Cut) << true << "Failed" << false << 1;
    QTest::newRow("no ticked row") << int(TestFilesService::Mode::Normal) << false << "" << false << 0;
}

void TestDownloadProxyDialog::runEnds()
{
    QFETCH(int, mode);
    QFETCH(bool, ticked);
    QFETCH(QString, state);
    QFETCH(bool, fileKept);
    QFETCH(int, events);

    const QByteArray content = TestFilesService::streamedBytes(0, 100000);
    m_files.putFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("p1.mp4"), content);
    m_files.setMode(TestFilesService::Mode(mode));
    auto dialog = makeDialog({makeClip(1, QStringLiteral("Take"), QStringLiteral("p1.mp4"))});
    if (!ticked) {
        // Changing the item directly is not a click on the table, so the state text is blanked by
        // hand to match what rowClicks() expects of an unticked row.
        dialog->model()->item(0, 0)->setCheckState(Qt::Unchecked);
        dialog->model()->item(0, 2)->setText(QString());
    }
    QVERIFY(runToEnd(*dialog));
    QCOMPARE(stateOf(*dialog, 0), state);
    QCOMPARE(dialog->okButton()->text(), QStringLiteral("Done"));
    QVERIFY(dialog->closeButton()->isEnabled());
    const QString path = m_dir->filePath(QStringLiteral("Take.mp4"));
    QCOMPARE(QFile::exists(path), fileKept);
    if (fileKept) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
    // Counts the files in the folder, so a partial download left under some other name fails the
    // test too.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), fileKept ? 1 : 0);
    // The event may arrive after the run has ended, so the count is polled, taking the lock afresh
    // for each look.
    QTRY_COMPARE(
        [&] {
            QMutexLocker lock(&m_eventsMutex);
            return m_events.size();
        }(),
        events);
    if (events) {
        QMutexLocker lock(&m_eventsMutex);
        // 1000 + clip id 1: the event must carry the asset's id, not the clip's.
        QCOMPARE(m_events.first().assetID(), 1001);
    }
}

void TestDownloadProxyDialog::sameNamesAreNumbered()
{
    // Each file's content is its own name, so reading a download back tells which proxy ended up
    // under which local name.
    for (const char *name : {"p1.mp4", "p2.mp4", "p3.mp4"})
        m_files.putFile(ResourceLocation::ResourceTypeProxy, QLatin1String(name), QByteArray(name));
    auto dialog = makeDialog({makeClip(1, QStringLiteral("n"), QStringLiteral("p1.mp4")),
        makeClip(2, QStringLiteral("n"), QStringLiteral("p2.mp4")),
        makeClip(3, QStringLiteral("n"), QStringLiteral("p3.mp4"))});
    QVERIFY(runToEnd(*dialog));
    QCOMPARE(dialog->outputPath(0), m_dir->filePath(QStringLiteral("n.mp4")));
    QCOMPARE(dialog->outputPath(1), m_dir->filePath(QStringLiteral("n-1.mp4")));
    QCOMPARE(dialog->outputPath(2), m_dir->filePath(QStringLiteral("n-2.mp4")));
    QFile second(m_dir->filePath(QStringLiteral("n-1.mp4")));
    QVERIFY(second.open(QIODevice::ReadOnly));
    QCOMPARE(second.readAll(), QByteArray("p2.mp4"));
}

void TestDownloadProxyDialog::rowThatCannotStartFailsAlone()
{
    m_files.putFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("p1.mp4"), QByteArray("one"));
    m_files.putFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("p2.mp4"), QByteArray("two"));
    // A server name of dots only leaves no usable local name.
    auto dialog = makeDialog({makeClip(1, QStringLiteral(".."), QStringLiteral("p1.mp4")),
        makeClip(2, QStringLiteral("ok"), QStringLiteral("p2.mp4"))});
    QVERIFY(runToEnd(*dialog));
    QCOMPARE(stateOf(*dialog, 0), QStringLiteral("No usable file name"));
    QCOMPARE(stateOf(*dialog, 1), QStringLiteral("Completed"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList {QStringLiteral("ok.mp4")});
}

void TestDownloadProxyDialog::folderRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    // Two spaces, so a folder of blanks only has to count as empty.
    QTest::newRow("empty") << "  "
                           << "No download folder chosen";
    QTest::newRow("relative") << "downloads"
                              << "The download folder must be a full path";
}

void TestDownloadProxyDialog::folderRefused()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    m_files.server().clearRequests();
    auto dialog = makeDialog({makeClip(1, QStringLiteral("x"), QStringLiteral("p1.mp4"))});
    QTRY_VERIFY(m_files.server().requestCount() >= 1); // the size query
    // Taken once the size query is in, so that any further request could only come from a download
    // that should not have started.
    const int before = m_files.server().requestCount();
    dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_folder"))->setText(folder);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(dialog->runState(), int(DownloadProxyDialog::Ready));
    QCOMPARE(dialog->message(), message);
    QCOMPARE(m_files.server().requestCount(), before);
    QVERIFY(!QFile::exists(QStringLiteral("/x.mp4")));
}

void TestDownloadProxyDialog::stopCancelsAndResumes()
{
    m_files.putStreamedFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("slow.mp4"), 400000);
    // 400000 bytes at 40000 a second take about 10 seconds, which leaves time to press Stop
    // mid-download.
    m_files.setSlowBytesPerSecond(40000);
    m_files.setMode(TestFilesService::Mode::Slow);
    auto dialog = makeDialog({makeClip(1, QStringLiteral("s"), QStringLiteral("slow.mp4"))});
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(dialog->runState(), int(DownloadProxyDialog::Downloading));
    QCOMPARE(dialog->okButton()->text(), QStringLiteral("Stop"));
    QVERIFY(!dialog->closeButton()->isEnabled());
    const QString path = m_dir->filePath(QStringLiteral("s.mp4"));
    QTRY_VERIFY(stateOf(*dialog, 0).startsWith(QStringLiteral("In Progress")));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QCOMPARE(dialog->runState(), int(DownloadProxyDialog::Stopped));
    // The run state changes with the click itself, while the row may report its cancellation
    // later.
    QTRY_VERIFY(stateOf(*dialog, 0).startsWith(QStringLiteral("Cancelled")));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(dialog->okButton()->text(), QStringLiteral("Download"));

    m_files.setMode(TestFilesService::Mode::Normal);
    // The cancelled row is taken up again without being ticked anew, and is written to the same
    // s.mp4 from which the partial file was removed.
    QVERIFY(runToEnd(*dialog));
    QCOMPARE(stateOf(*dialog, 0), QStringLiteral("Completed"));
    QCOMPARE(QFileInfo(path).size(), 400000);
}

void TestDownloadProxyDialog::closingMidRunRemovesFile()
{
    m_files.putStreamedFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("slow.mp4"), 400000);
    m_files.setSlowBytesPerSecond(40000);
    m_files.setMode(TestFilesService::Mode::Slow);
    auto dialog = makeDialog({makeClip(1, QStringLiteral("s"), QStringLiteral("slow.mp4"))});
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_VERIFY(stateOf(*dialog, 0).startsWith(QStringLiteral("In Progress")));
    QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("s.mp4"))));
    // Destroys the dialog while it is downloading. The next check does not wait, so the partial
    // file must be gone by the time the destructor returns.
    dialog.reset();
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void TestDownloadProxyDialog::contextMenuOnlyForOneCompletedRow()
{
    m_files.putFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("p1.mp4"), QByteArray("one"));
    auto dialog = makeDialog(
        {makeClip(1, QStringLiteral("a"), QStringLiteral("p1.mp4")), makeClip(2, QStringLiteral("b"), QString())});
    dialog->tableView()->selectRow(0);
    QVERIFY(!dialog->contextMenu());
    QVERIFY(runToEnd(*dialog));
    dialog->tableView()->selectRow(0);
    // The caller owns the menu; null means that the selection offers none.
    std::unique_ptr<QMenu> menu(dialog->contextMenu());
    QVERIFY(menu);
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << action->text();
    QCOMPARE(texts, (QStringList {QStringLiteral("Explore to..."), QStringLiteral("Open...")}));
    // "Explore to..." has the file manager show the file; without one, the folder opens.
    FakeLauncher launcher;
    DesktopLauncher::install(&launcher);
    const QString path = dialog->outputPath(0);
    menu->actions().first()->trigger();
    // The first trigger is answered by the file manager. The second is not, so it falls back to
    // xdg-open on the folder: two show requests, but one started program.
    launcher.fileManagerAnswers = false;
    menu->actions().first()->trigger();
    // Uninstalled before the comparisons, since a failing QCOMPARE returns at once and would leave
    // a pointer to the destroyed local launcher.
    DesktopLauncher::install(nullptr);
    QCOMPARE(launcher.shown, (QList<QUrl> {QUrl::fromLocalFile(path), QUrl::fromLocalFile(path)}));
    QCOMPARE(launcher.started.size(), 1);
    QCOMPARE(launcher.started.first().first, QStringLiteral("xdg-open"));
    QCOMPARE(launcher.started.first().second, QStringList {QFileInfo(path).absolutePath()});
    dialog->tableView()->selectRow(1);
    QVERIFY(!dialog->contextMenu());
    dialog->tableView()->selectAll();
    QVERIFY(!dialog->contextMenu());
}

void TestDownloadProxyDialog::optionsAreSavedWhenRunStarts()
{
    // With 1 the name comes from the proxy file instead of the clip; with the two options below,
    // abc.mp4 becomes abc.MOV rather than a name based on "Interview 3".
    m_store->values.insert(QStringLiteral("downloadproxy/name"), 1);
    m_store->values.insert(QStringLiteral("downloadproxy/mov"), true);
    m_store->values.insert(QStringLiteral("downloadproxy/upercase"), true);
    auto dialog = makeDialog({makeClip(1, QStringLiteral("Interview 3"), QStringLiteral("abc.mp4"))});
    QCOMPARE(dialog->model()->item(0, 0)->text(), QStringLiteral("abc.MOV"));
    // Emptied after the dialog has read its options, so the values found below can only have been
    // written by the run.
    m_store->values.clear();
    QVERIFY(runToEnd(*dialog));
    QCOMPARE(m_store->values.value(QStringLiteral("downloadproxy/name")).toInt(), 1);
    QCOMPARE(m_store->values.value(QStringLiteral("downloadproxy/folder")).toString(), m_dir->path());
    QCOMPARE(m_store->values.value(QStringLiteral("downloadproxy/mov")).toBool(), true);
    QCOMPARE(m_store->values.value(QStringLiteral("downloadproxy/upercase")).toBool(), true);
}

void TestDownloadProxyDialog::rowClicks_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("after");
    QTest::newRow("untick pending") << "Pending" << false << "";
    QTest::newRow("tick empty") << "" << true << "Pending";
    // A finished row keeps what it ended as.
    QTest::newRow("untick completed") << "Completed" << false << "Completed";
    QTest::newRow("tick failed") << "Failed" << true << "Failed";
}

void TestDownloadProxyDialog::rowClicks()
{
    QFETCH(QString, before);
    QFETCH(bool, ticked);
    QFETCH(QString, after);
    auto dialog = makeDialog({makeClip(1, QStringLiteral("a"), QStringLiteral("p1.mp4"))});
    QStandardItem *name = dialog->model()->item(0, 0);
    dialog->model()->item(0, 2)->setText(before);
    name->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    // The tick is changed first and the signal sent after it, so the handler sees the new check
    // state, as it would after a real click.
    emit dialog->tableView()->clicked(name->index());
    QCOMPARE(stateOf(*dialog, 0), after);
    QCOMPARE(dialog->runState(), int(DownloadProxyDialog::Ready));
}

void TestDownloadProxyDialog::optionChangeRebuildsAfterRun()
{
    m_files.putFile(ResourceLocation::ResourceTypeProxy, QStringLiteral("p1.mp4"), QByteArray("one"));
    auto dialog = makeDialog({makeClip(1, QStringLiteral("Take.2"), QStringLiteral("p1.mp4"))});
    // The ".2" belongs to the clip's name and is not taken for an extension to replace.
    QCOMPARE(dialog->model()->item(0, 0)->text(), QStringLiteral("Take.2.mp4"));
    QVERIFY(runToEnd(*dialog));
    QCOMPARE(stateOf(*dialog, 0), QStringLiteral("Completed"));
    // Toggling the option after a run starts the list over: the name ends in .mov, Completed goes
    // back to Pending, and the button and run state are ready for another download.
    QTest::mouseClick(dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_mov")), Qt::LeftButton);
    QCOMPARE(dialog->model()->item(0, 0)->text(), QStringLiteral("Take.2.mov"));
    QCOMPARE(dialog->model()->item(0, 0)->checkState(), Qt::Checked);
    QCOMPARE(stateOf(*dialog, 0), QStringLiteral("Pending"));
    QCOMPARE(dialog->okButton()->text(), QStringLiteral("Download"));
    QCOMPARE(dialog->runState(), int(DownloadProxyDialog::Ready));
}

QTEST_MAIN(TestDownloadProxyDialog)
#include "tst_downloadproxydialog.moc"
