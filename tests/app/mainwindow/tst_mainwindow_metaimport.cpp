// The media browser's metadata import of a clip's own export back onto that clip, in the main
// window offscreen, with its logging panel over the metadata stand-in: the import waits, the
// dialog showing it, for the entries the clip holds, adds only what the clip lacks, replaces what
// the option says and tells what it left out, whether the log table showed the clip or another.
#include "BrowserRows.h"
#include "CustomUIWait.h"
#include "MainWindowFixture.h"
#include "MessageCapture.h"
#include "ScriptedModalCalls.h"
#include "StandInServices.h"

#include "app/logging/PanelPrivate.h"
#include "app/mainwindow/ZurediPrivate.h"
#include "app/mediabrowser/MediaBrowser.h"
#include "interchange/assetio/QormXMLAssets.h"
#include "model/logging/LoggingModelPrivate.h"
#include "model/logging/QormLogDataProvider.h"
#include "services/metadata/QormAPI.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetView.h"
#include "ui/metadatadialogs/MetaDataImportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

namespace {

const int ClipCapture = 70;
const int OtherCapture = 71;

// "in|out|name|comment"; entries sorted, as the service keeps them in no order of ours.
using Entries = QStringList;

QString described(const QVariantMap &record)
{
    const auto time = [](const QVariant &value) { return value.toString().section(QLatin1Char(':'), 0, 3); };
    return QStringList {time(record.value("in_time")), time(record.value("out_time")), record.value("name").toString(),
        record.value("comment").toString()}
        .join(QLatin1Char('|'));
}

QVariantMap storedEntry(const QString &entry)
{
    const QStringList parts = entry.split(QLatin1Char('|'));
    return {{"capture_id", ClipCapture}, {"in_time", parts.at(0) + ":25/1"}, {"out_time", parts.at(1) + ":25/1"},
        {"name", parts.at(2)}, {"comment", parts.at(3)}, {"rating", 3},
        {"log_entry_uuid", QUuid::createUuid().toString(QUuid::WithoutBraces)}};
}

const Entries clipsOwn {"10:01:00:00|10:01:10:00|Kick off|from the left", "10:02:00:00|10:02:20:00|Goal|header",
    "10:03:00:00|10:03:05:00|Foul|late"};

QAction *menuAction(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestMainWindowMetaImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void ownExportBackOntoTheClip_data();
    void ownExportBackOntoTheClip();

private:
    // The clip's log entries as the stand-in holds them.
    Entries stored() const;
    // The export the user made of the clip: what the export reads of it from the service,
    // written as the program's own XML.
    QString exportClip();
    // Runs "Metadata Import..." over the chosen rows with the file, as a user answers the dialog;
    // the stand-in holds the clip's read until the dialog is seen waiting for it. The boxes
    // the import asked.
    QStringList importThroughTheDialog(const QString &path, bool replace);
    void choose(int row, bool activate);
    QTableView *table() const;

    QTemporaryDir m_dir;
    TestMetadata::StandInServices m_services;
    MainWindowTest::Fixture *f = nullptr;
    ScriptedModalCalls m_calls;
    AssetView *m_view = nullptr;
    QPointer<BrowserRows::TestStore> m_store;
    Qorm::ClipPtr m_clip;
    Qorm::ClipPtr m_other;
};

void TestMainWindowMetaImport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_services.start());
    QVERIFY(CustomUIWait::settled());

    f = new MainWindowTest::Fixture;
    f->window->resize(1600, 900);
    f->panel->setLogDataProviderInterface(std::make_shared<Logging::QormLogDataProvider>());
    f->panel->setModalCalls(&m_calls);
    // The media browser opens on no space at its first turn; the clips are listed after that.
    auto *tabs = f->d->mediaBrowser->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QTRY_COMPARE(tabs->currentIndex(), int(Logging::MediaBrowser::MEDIA_SPACE_BROWSE));

    BrowserRows::ClipRecord spec;
    spec.clipId = 700;
    spec.assetId = 1700;
    spec.name = QStringLiteral("Match");
    spec.captureId = ClipCapture;
    spec.end = BrowserRows::tc(10, 9, 59, 24);
    spec.file.fileId = 700;
    spec.file.online = {BrowserRows::spaceLocation(QStringLiteral("Space A"), QStringLiteral("clips/match.mov"))};
    m_clip = BrowserRows::makeClip(spec);
    spec.clipId = 701;
    spec.assetId = 1701;
    spec.name = QStringLiteral("Warm-up");
    spec.captureId = OtherCapture;
    spec.file.fileId = 701;
    spec.file.online = {BrowserRows::spaceLocation(QStringLiteral("Space A"), QStringLiteral("clips/warmup.mov"))};
    m_other = BrowserRows::makeClip(spec);

    auto *browser = f->d->mediaBrowser->findChild<AssetBrowser *>(QStringLiteral("frame_fileView"));
    browser->setStoreMakers(
        [this](const Qorm::MediaSpaceData &, QObject *parent) {
            auto *store = new BrowserRows::TestStore(parent);
            store->add(BrowserRows::entryOf(m_clip));
            store->add(BrowserRows::entryOf(m_other));
            m_store = store;
            return store;
        },
        [](const Search::Description &, QObject *) { return nullptr; });
    m_view = browser->view();
    m_view->setViewMode(MediaMetaDataModel::DetailsViewMode);
    m_view->setModalCalls(&m_calls);
    Qorm::MediaSpaceData space;
    space.setName(QStringLiteral("Space A"));
    space.setMediaSpaceID(5);
    browser->setMediaSpace(space);
    f->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f->window));
    QTRY_COMPARE_WITH_TIMEOUT(table()->model()->rowCount(), 2, 20000);
    table()->sortByColumn(0, Qt::AscendingOrder);
}

void TestMainWindowMetaImport::cleanupTestCase()
{
    delete f;
    m_services.stop();
}

void TestMainWindowMetaImport::init()
{
    m_calls.clear();
    m_services.service.reset();
}

QTableView *TestMainWindowMetaImport::table() const
{
    return m_view->findChild<QTableView *>(QStringLiteral("tableView"));
}

Entries TestMainWindowMetaImport::stored() const
{
    Entries entries;
    const int count = m_services.service.nextId();
    for (int id = 1; id < count; ++id) {
        const QVariantMap record = m_services.service.record("log_entries", id);
        if (record.value("capture_id").toInt() == ClipCapture)
            entries << described(record);
    }
    entries.sort();
    return entries;
}

QString TestMainWindowMetaImport::exportClip()
{
    AssetIO::ClipExport clip;
    clip.clip = m_clip->clipData();
    clip.logEntries = QormAPI::getLogEntriesForCapture(ClipCapture);
    const QString path = m_dir.filePath(QStringLiteral("Match.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(AssetIO::assetsToXML({clip}, {}, {}, {}, AssetIO::ExportOptions()));
    return path;
}

// Row 0 is the clip, row 1 the other; activated as a double-click does, or only selected.
void TestMainWindowMetaImport::choose(int row, bool activate)
{
    QTableView *view = table();
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (activate)
        QTest::keyClick(view, Qt::Key_Return);
}

QStringList TestMainWindowMetaImport::importThroughTheDialog(const QString &path, bool replace)
{
    const int boxesBefore = m_calls.boxes().size();
    // A box the import asks is answered; one it should not ask stays in the list below.
    m_calls.answerNext(QMessageBox::Ok);
    bool sawWaiting = false;
    bool accepted = false;
    QString status;
    m_calls.dialogNext([&](QDialog *shown) {
        auto *dialog = qobject_cast<MetaDataImportDialog *>(shown);
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog))
            return int(QDialog::Rejected);
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_replaceExisting"))->setChecked(replace);
        dialog->setImportPath(path);
        if (!QTest::qWaitFor([dialog] { return !dialog->isRunning() && dialog->data(); }, 20000))
            return int(QDialog::Rejected);
        auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        m_services.service.holdNext("GET", QStringLiteral("/log_entries"), QStringLiteral("capture_id"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        // The clip's entries are being read: the dialog says the import is under way and takes
        // no Cancel; nothing was imported yet.
        if (QTest::qWaitFor([this] { return m_services.service.heldWaiting(); }, 20000)) {
            sawWaiting = dialog->isVisible() && dialog->isImporting()
                && !buttons->button(QDialogButtonBox::Cancel)->isEnabled()
                && !buttons->button(QDialogButtonBox::Ok)->isEnabled() && m_calls.boxes().size() == boxesBefore
                && f->panel->count() == 0;
            status = dialog->findChild<QLabel *>(QStringLiteral("label_status"))->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
            sawWaiting = sawWaiting && dialog->isVisible();
        }
        m_services.service.releaseHeld();
        if (!QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 20000))
            return int(QDialog::Rejected);
        accepted = dialog->result() == QDialog::Accepted;
        return dialog->result();
    });
    std::unique_ptr<QMenu> menu(m_view->contextMenu());
    QAction *action = menu ? menuAction(menu.get(), QStringLiteral("Metadata Import...")) : nullptr;
    if (!action)
        return {QStringLiteral("no menu entry")};
    action->trigger();
    QStringList said;
    if (!accepted)
        said << QStringLiteral("not accepted");
    if (!sawWaiting)
        said << QStringLiteral("not seen waiting: ") + status;
    else if (status != QStringLiteral("Importing into Match: the log entries it holds are read first..."))
        said << QStringLiteral("status: ") + status;
    const QList<ModalCalls::MessageBox> boxes = m_calls.boxes();
    for (int n = boxesBefore; n < boxes.size(); ++n)
        said << boxes.at(n).text;
    // The box scripted for one that did not come.
    m_calls.clear();
    return said;
}

void TestMainWindowMetaImport::ownExportBackOntoTheClip_data()
{
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Entries>("held");
    QTest::addColumn<QString>("firstTold");
    QTest::addColumn<Entries>("after");

    const QString allThere = QStringLiteral("Added 0 log entries.\nSkipped 3 already there.");
    // The clip now holds two of the three it was exported with; or its goal's comment changed.
    const Entries twoOfThree = clipsOwn.mid(0, 2);
    Entries changed = clipsOwn;
    changed[1] = QStringLiteral("10:02:00:00|10:02:20:00|Goal|own goal");
    Entries changedSorted = changed;
    changedSorted.sort();
    Entries own = clipsOwn;
    own.sort();
    for (const bool shown : {true, false}) {
        const char *where = shown ? "clip shown" : "another clip shown";
        QTest::addRow("all there, %s", where) << false << shown << clipsOwn << allThere << own;
        QTest::addRow("all there, replacing, %s", where) << true << shown << clipsOwn << QString() << own;
        QTest::addRow("one missing, %s", where)
            << false << shown << twoOfThree << QStringLiteral("Added 1 log entry.\nSkipped 2 already there.") << own;
        QTest::addRow("one missing, replacing, %s", where) << true << shown << twoOfThree << QString() << own;
        QTest::addRow("same time, other text, %s", where) << false << shown << changed << allThere << changedSorted;
        QTest::addRow("same time, other text, replacing, %s", where) << true << shown << changed << QString() << own;
    }
}

// The clip's own export imported back onto it twice: the first import adds what the clip lacks
// (and replaces what is at the same times when asked), the second nothing; the service never
// holds an entry twice.
void TestMainWindowMetaImport::ownExportBackOntoTheClip()
{
    QFETCH(bool, replace);
    QFETCH(bool, shown);
    QFETCH(Entries, held);
    QFETCH(QString, firstTold);
    QFETCH(Entries, after);
    // The provider opens its database connections on every tick; there is no database server here.
    MessageCapture quiet;

    TestMetadataService &service = m_services.service;
    for (int n = 0; n < clipsOwn.size(); ++n)
        service.put("log_entries", n + 1, storedEntry(clipsOwn.at(n)));
    const QString path = exportClip();
    QVERIFY(!path.isEmpty());
    // What the clip holds by the time the export comes back.
    service.reset();
    for (int n = 0; n < held.size(); ++n)
        service.put("log_entries", n + 1, storedEntry(held.at(n)));
    Entries heldSorted = held;
    heldSorted.sort();
    QCOMPARE(stored(), heldSorted);

    Logging::LoggingModel *model = f->panel->impl()->model;
    choose(shown ? 0 : 1, true);
    QTRY_VERIFY_WITH_TIMEOUT(f->panel->sequence() && model->hasRead({f->panel->sequence()}), 20000);
    QCOMPARE(f->panel->count(), shown ? held.size() : 0);
    if (!shown)
        choose(0, false);

    const QString allThere = QStringLiteral("Added 0 log entries.\nSkipped 3 already there.");
    for (int round = 0; round < 2; ++round) {
        const QStringList expected = round == 0 ? QStringList(firstTold) : QStringList(replace ? QString() : allThere);
        QStringList said = importThroughTheDialog(path, replace);
        said.removeAll(QString());
        QStringList wanted = expected;
        wanted.removeAll(QString());
        QCOMPARE(said, wanted);
        // The log table is back on the clip the user had chosen, its entries read.
        QTRY_VERIFY_WITH_TIMEOUT(model->hasRead({f->panel->sequence()}), 20000);
        QCOMPARE(f->panel->sequence()->logID(), shown ? ClipCapture : OtherCapture);
        // What the import changed goes to the service with the next flush.
        model->impl()->onTimeout();
        QTRY_COMPARE_WITH_TIMEOUT(stored(), after, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(model->unsent().count, 0, 20000);
        QCOMPARE(f->panel->count(), shown ? after.size() : 0);
    }
}

QTEST_MAIN(TestMainWindowMetaImport)
#include "tst_mainwindow_metaimport.moc"
