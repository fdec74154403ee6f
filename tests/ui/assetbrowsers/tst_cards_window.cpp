// The road of a camera-card folder in a real window: "fakedevices" names a folder of sample
// clips when the device monitor is first asked for; the folder tree of the media browser shows
// it as a device, and choosing it lists its clips in an asset browser over the device store, each
// described by the start-up's card-metadata scan. No window of the program hosts the device
// browser yet, so the test's window stands in for it: a click on a device folder opens its page.
#include "AssetPanelTestSupport.h"
#include "CardTrees.h"
#include "ReleaseGate.h"
#include "StandInTemplates.h"

#include "app/assets/AssetMetaDataPanel.h"
#include "app/assets/CustomMetaDataPanel.h"
#include "interchange/assetio/MetaDataFileImport.h"
#include "ui/assetmetadata/AssetMetaDataModel.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "media/registration/MediaReading.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/sequences/Sequence.h"
#include "model/stores/DeviceStore.h"
#include "ui/assetbrowsers/AssetBrowser.h"
#include "ui/assetbrowsers/AssetView.h"
#include "ui/browsers/DeviceBrowser.h"
#include "ui/customui/CustomUIStackedWidget.h"
#include "ui/resources/KitResources.h"
#include "ui/shared/MediaDirModel.h"
#include "ui/style/VelmorantStyle.h"
#include "util/app/CommandLineParser.h"
#include "util/thread/BackgroundCall.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <memory>

// The asset view's item view of its current mode; null before one shows a model.
QAbstractItemView *shownItemView(AssetBrowser *browser)
{
    for (QAbstractItemView *each : browser->view()->findChildren<QAbstractItemView *>()) {
        if (each->isVisible() && each->model())
            return each;
    }
    return nullptr;
}

class TestCardsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fakeDeviceFolderIsListedAndShowsItsClips();
    void p2CardsJoinAndListTheSpan();
    void goProAndCanonXFInTheDeviceBrowser();
    void xdcamSidecarValuesInTheListAndThePanels();

private:
    StandInTemplates::Service m_service;
    QTemporaryDir m_dir;
    QString m_samples;
    QString m_goPro;
    QString m_canonXF;
    QString m_xdcam;
    Devices::ScanFile m_scan;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    std::unique_ptr<Qorm::AssetDataGenerator> m_generator;
    // Holds the XDCAM card's sidecar reads, as a slow card would.
    ReleaseGate m_gate;
};

void TestCardsWindow::initTestCase()
{
    // The program's pictures and style, which draws the folder tree's pictures with them.
    KitResources::install();
    QApplication::setStyle(new VelmorantStyle);
    // The containers and decoders the start-up registers.
    Media::registerMediaReading();
    // The service's mapping for XDCAM cards: the scene from the clip XML's description, and the
    // asset field Reporter (of the template the XDCAM test uses) from its title.
    Qorm::MetadataFieldMapping scene;
    scene.setMatch(QStringLiteral("Description"));
    scene.setFixedField(Search::SCENE);
    Qorm::MetadataFieldMapping reporter;
    reporter.setMatch(QStringLiteral("Title:usAscii"));
    reporter.setCustomField(QStringLiteral("Reporter"));
    Qorm::MetadataMapping xdcamMapping;
    xdcamMapping.setName(QStringLiteral("XDCAM cards"));
    xdcamMapping.setBaseFormat(AssetIO::ImportExportXDCAMDevice);
    xdcamMapping.setFieldMappingList({scene, reporter});
    m_service.addMapping(xdcamMapping);
    QVERIFY(m_service.start());
    QVERIFY(CustomUI::instance()->metadataMappingForFormat(AssetIO::ImportExportXDCAMDevice).isPresent());
    // Custom values are stored under keys that begin with "field_", as the service names them.
    Qorm::CustomMetaDataFieldData reporterField
        = StandInTemplates::field(8, QStringLiteral("field_reporter"), QVariant::String);
    reporterField.setName(QStringLiteral("Reporter"));
    m_service.putTemplate(7, {reporterField});
    QVERIFY(m_dir.isValid());
    m_samples = m_dir.filePath(QStringLiteral("SAMPLES"));
    // Clips the probe can describe: each must be read before the browser shows it.
    if (!CardTrees::makeOpAtomClip(QDir(m_samples).filePath("A001.MXF"), {})
        || !CardTrees::makeOpAtomClip(QDir(m_samples).filePath("DAY2/B001.MXF"), {}))
        QSKIP("ffmpeg cannot make the sample clips");
    QVERIFY(CardTrees::writeFiles(m_samples, {"notes.txt"}));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("PLAIN")));
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_generator = std::make_unique<Qorm::AssetDataGenerator>();
    m_generator->setFileDataProvider(&m_scan);

    // A GoPro card that names its camera, and a Canon XF card whose one recording is in two parts.
    m_goPro = m_dir.filePath(QStringLiteral("GOPRO"));
    QVERIFY(CardTrees::dcfCard(m_goPro, {{"100GOPRO", {"GOPR0001.MP4"}}}));
    QVERIFY(CardTrees::writeFile(m_goPro, "MISC/version.txt", CardTrees::goProVersion("HERO4 Black")));
    m_canonXF = m_dir.filePath(QStringLiteral("CANON_XF"));
    const QString clip = QDir(m_canonXF).filePath("CONTENTS/CLIPS001/AA0012/");
    if (!CardTrees::makeOp1aClip(clip + "AA001201.MXF") || !CardTrees::makeOp1aClip(clip + "AA001202.MXF"))
        QSKIP("ffmpeg cannot make the Canon XF parts");
    QVERIFY(CardTrees::writeFile(clip, "AA0012M01.XML", "<?xml version=\"1.0\"?><ClipInfo/>\n"));

    // An XDCAM card of two clips, each with the clip XML the camera writes beside it.
    m_xdcam = m_dir.filePath(QStringLiteral("XDCAM"));
    QVERIFY(CardTrees::writeFiles(m_xdcam, {"INDEX.XML"}));
    const QList<QPair<QString, CardTrees::XDCamClip>> xdcamClips = [] {
        CardTrees::XDCamClip first;
        first.title = QStringLiteral("Interview");
        first.description = QStringLiteral("Scene 12");
        CardTrees::XDCamClip second;
        second.title = QStringLiteral("Vox pop");
        second.description = QStringLiteral("Scene 14");
        return QList<QPair<QString, CardTrees::XDCamClip>> {{"C0001", first}, {"C0002", second}};
    }();
    for (const auto &clip : xdcamClips) {
        if (!CardTrees::makeOp1aClip(QDir(m_xdcam).filePath("Clip/" + clip.first + ".MXF")))
            QSKIP("ffmpeg cannot make the XDCAM clips");
        QVERIFY(CardTrees::writeFile(m_xdcam, "Clip/" + clip.first + "M01.XML", CardTrees::xdcamClipXml(clip.second)));
    }

    CommandLineParser::addOption(DevicesMonitor::fakeDevicesOption(), QStringLiteral("Paths to treat as devices"),
        QVariant::StringList, QStringList());
    CommandLineParser::instance()->parse(
        {QStringLiteral("zuredi"), QStringLiteral("-fakedevices"), m_samples, m_goPro, m_canonXF, m_xdcam});
}

void TestCardsWindow::cleanupTestCase()
{
    m_gate.release();
    Thread::backgroundPool()->waitForDone();
    for (Device *device : DevicesMonitor::instance()->devices())
        DevicesMonitor::instance()->removeDevice(device);
    m_generator.reset();
    m_register.reset();
    m_service.stop();
}

void TestCardsWindow::fakeDeviceFolderIsListedAndShowsItsClips()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *tree = new QTreeView(&window);
    auto *model = new MediaDirModel(&window);
    model->setRootPath(m_dir.path());
    tree->setModel(model);
    tree->setRootIndex(model->index(m_dir.path()));
    auto *browser = new AssetBrowser(&window);
    browser->setStoreMakers(
        [](const Qorm::MediaSpaceData &page, QObject *parent) -> AssetDataStore * {
            return new DeviceStore({QDir(page.name())}, parent);
        },
        nullptr);
    layout->addWidget(tree);
    layout->addWidget(browser);
    QObject::connect(tree, &QTreeView::clicked, browser, [&](const QModelIndex &index) {
        const QString path = model->filePath(index);
        if (!DevicesMonitor::instance()->dirIsDeviceRoot(QDir(path)))
            return;
        Qorm::MediaSpaceData page;
        page.setMediaSpaceID(1);
        page.setMediaSpaceUUID(QUuid::createUuid());
        page.setName(path);
        browser->setMediaSpace(page);
    });
    window.resize(900, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The named folder is a device from the monitor's first use, of unknown format.
    Device *device = DevicesMonitor::instance()->deviceWithRootDir(QDir(m_samples));
    QVERIFY(device);
    QVERIFY(device->isUnknownStructure());
    QCOMPARE(device->info().name, QStringLiteral("[unknown format]"));

    QTRY_VERIFY(model->index(m_samples).isValid());
    const QModelIndex samples = model->index(m_samples);
    const QModelIndex plain = model->index(m_dir.filePath(QStringLiteral("PLAIN")));
    QTRY_VERIFY(plain.isValid());
    // The device folder wears another picture than a plain folder.
    const QPixmap devicePicture = qvariant_cast<QPixmap>(model->data(samples, Qt::DecorationRole));
    const QPixmap folderPicture = qvariant_cast<QPixmap>(model->data(plain, Qt::DecorationRole));
    QVERIFY(!devicePicture.isNull());
    QVERIFY(devicePicture.toImage() != folderPicture.toImage());

    const auto shown = [browser] { return shownItemView(browser); };
    // A plain folder opens nothing; the device opens its page.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(plain).center());
    QVERIFY(!shown() || shown()->model()->rowCount() == 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(samples).center());
    QTRY_VERIFY(shown() && shown()->model()->rowCount() == 2);
    QStringList files;
    for (int row = 0; row < 2; ++row) {
        shown()->setCurrentIndex(shown()->model()->index(row, 0));
        files << QFileInfo(browser->currentEntry().clip->files().primary().toLocalFile()).fileName();
    }
    files.sort();
    QCOMPARE(files, (QStringList {"A001.MXF", "B001.MXF"}));
    window.grab().save(QStringLiteral(SCREENSHOT_DIR "/cards-window.png"));
}

// Two P2 cards whose recording runs from one onto the other: the user opens each card folder in
// the tree, which makes it a device; the second joins the first, and the first card's page lists
// the recording's three clips, named from the clip XML and tied to one sequence. The clips are
// described from the card's XML alone (their media files are stubs no reader could open).
void TestCardsWindow::p2CardsJoinAndListTheSpan()
{
    const QString cardA = m_dir.filePath(QStringLiteral("CARD_A"));
    const QString cardB = m_dir.filePath(QStringLiteral("CARD_B"));
    auto chain = CardTrees::p2Chain("A", "A", "B");
    for (int i = 0; i < chain.size(); ++i) {
        chain[i].second.userClipName = QStringLiteral("Goal %1").arg(i + 1);
        // Not empty, or the clip is taken for a file still being written.
        chain[i].second.mediaBytes = "P2 essence stub";
        QVERIFY(CardTrees::writeP2Clip(chain.at(i).first == "A" ? cardA : cardB, chain.at(i).second));
    }

    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *tree = new QTreeView(&window);
    auto *model = new MediaDirModel(&window);
    model->setRootPath(m_dir.path());
    tree->setModel(model);
    tree->setRootIndex(model->index(m_dir.path()));
    auto *browser = new AssetBrowser(&window);
    QPointer<DeviceStore> store;
    browser->setStoreMakers(
        [&](const Qorm::MediaSpaceData &page, QObject *parent) -> AssetDataStore * {
            store = new DeviceStore({QDir(page.name())}, parent);
            return store.data();
        },
        nullptr);
    layout->addWidget(tree);
    layout->addWidget(browser);
    // Opening a folder asks whether it is a card, as the folder browser does; a click on a device
    // opens its page.
    QObject::connect(
        tree, &QTreeView::doubleClicked, model, [&](const QModelIndex &index) { model->checkForDevice(index); });
    QObject::connect(tree, &QTreeView::clicked, browser, [&](const QModelIndex &index) {
        const QString path = model->filePath(index);
        if (!DevicesMonitor::instance()->dirIsDeviceRoot(QDir(path)))
            return;
        Qorm::MediaSpaceData page;
        page.setMediaSpaceID(2);
        page.setMediaSpaceUUID(QUuid::createUuid());
        page.setName(path);
        browser->setMediaSpace(page);
    });
    window.resize(900, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTRY_VERIFY(model->index(cardB).isValid() && model->index(cardA).isValid());
    for (const QString &card : {cardA, cardB}) {
        const QRect row = tree->visualRect(model->index(card));
        // A double click as the window system gives it: a click, then the second press.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        QTRY_VERIFY(DevicesMonitor::instance()->dirIsDeviceRoot(QDir(card)));
    }
    const DeviceInfo a = DevicesMonitor::instance()->deviceWithRootDir(QDir(cardA))->info();
    const DeviceInfo b = DevicesMonitor::instance()->deviceWithRootDir(QDir(cardB))->info();
    QCOMPARE(a.name, QStringLiteral("P2"));
    QCOMPARE(a.model, QStringLiteral("AJ-PX270"));
    QCOMPARE((QList<int> {a.cardNumber, a.cardCount, b.cardNumber, b.cardCount}), (QList<int> {1, 2, 2, 2}));

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(model->index(cardA)).center());
    QTRY_VERIFY(shownItemView(browser) && shownItemView(browser)->model()->rowCount() == 3);
    QVERIFY(store);
    QStringList names;
    QExplicitlySharedDataPointer<Qorm::Sequence> sequence;
    for (AssetEntry *entry : store->entries()) {
        names << entry->clip->clipName();
        QVERIFY(entry->spannedSequence);
        if (!sequence)
            sequence = entry->spannedSequence;
        QCOMPARE(entry->spannedSequence.data(), sequence.data());
    }
    names.sort();
    QCOMPARE(names, (QStringList {"Goal 1", "Goal 2", "Goal 3"}));
    window.grab().save(QStringLiteral(SCREENSHOT_DIR "/cards-window-p2.png"));
}

// Two cards named with "fakedevices": the device browser lists each by its kind, the GoPro card
// with the camera its version file names. A double click on the Canon XF row opens its page,
// which lists the split recording as its two parts, tied to one sequence.
void TestCardsWindow::goProAndCanonXFInTheDeviceBrowser()
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *devices = new DeviceBrowser(&window);
    auto *browser = new AssetBrowser(&window);
    QPointer<DeviceStore> store;
    browser->setStoreMakers(
        [&](const Qorm::MediaSpaceData &page, QObject *parent) -> AssetDataStore * {
            store = new DeviceStore({QDir(page.name())}, parent);
            return store.data();
        },
        nullptr);
    layout->addWidget(devices);
    layout->addWidget(browser);
    QObject::connect(devices, &DeviceBrowser::devicesChosen, browser, [&](const QList<QDir> &roots) {
        if (roots.size() != 1)
            return;
        Qorm::MediaSpaceData page;
        page.setMediaSpaceID(3);
        page.setMediaSpaceUUID(QUuid::createUuid());
        page.setName(roots.first().absolutePath());
        browser->setMediaSpace(page);
    });
    window.resize(900, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Device *goPro = DevicesMonitor::instance()->deviceWithRootDir(QDir(m_goPro));
    Device *canonXF = DevicesMonitor::instance()->deviceWithRootDir(QDir(m_canonXF));
    QVERIFY(goPro && canonXF);
    QTRY_VERIFY(devices->itemForDevice(goPro) && devices->itemForDevice(canonXF));
    QCOMPARE(devices->itemForDevice(goPro)->text(0), DeviceBrowser::displayText(*goPro));
    QVERIFY2(devices->itemForDevice(goPro)->text(0).startsWith("GoPro HERO4 Black - "),
        qPrintable(devices->itemForDevice(goPro)->text(0)));
    QVERIFY2(devices->itemForDevice(canonXF)->text(0).startsWith("Canon XF - "),
        qPrintable(devices->itemForDevice(canonXF)->text(0)));

    const QRect row = devices->visualItemRect(devices->itemForDevice(canonXF));
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(devices->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTRY_VERIFY(shownItemView(browser) && shownItemView(browser)->model()->rowCount() == 2);
    QVERIFY(store);
    QStringList parts;
    QExplicitlySharedDataPointer<Qorm::Sequence> sequence;
    for (AssetEntry *entry : store->entries()) {
        parts << QFileInfo(entry->clip->files().primary().toLocalFile()).fileName();
        QVERIFY(entry->spannedSequence);
        if (!sequence)
            sequence = entry->spannedSequence;
        QCOMPARE(entry->spannedSequence.data(), sequence.data());
    }
    parts.sort();
    QCOMPARE(parts, (QStringList {"AA001201.MXF", "AA001202.MXF"}));
    window.grab().save(QStringLiteral(SCREENSHOT_DIR "/cards-window-devices.png"));
}

// An XDCAM card named with "fakedevices", whose format the service's mapping reads: the user
// opens the card from the device browser; while the card holds the sidecar reads, the page lists
// the clips without their values and the window goes on answering; once the reads go on, each
// clip carries the scene and the custom value of its own clip XML, and a click on a clip shows
// them in the asset metadata panel and the custom metadata panel beside the list.
void TestCardsWindow::xdcamSidecarValuesInTheListAndThePanels()
{
    QVERIFY(StandInTemplates::Service::use(7));
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *devices = new DeviceBrowser(&window);
    auto *browser = new AssetBrowser(&window);
    auto *panel = new AssetMetaData::Panel(&window);
    auto *custom = new CustomMetaData::Panel(&window);
    QPointer<DeviceStore> store;
    browser->setStoreMakers(
        [&](const Qorm::MediaSpaceData &page, QObject *parent) -> AssetDataStore * {
            store = new DeviceStore({QDir(page.name())}, parent);
            store->setImportFunction(
                [this](const QString &path, AssetIO::AssetMetaData &data, QList<Qorm::CustomMetaDataFieldData> &fields,
                    const Qorm::MetadataMapping &mapping) {
                    m_gate.pass();
                    return AssetIO::importAssetMetaData(path, data, fields, mapping);
                });
            return store.data();
        },
        nullptr);
    layout->addWidget(devices);
    layout->addWidget(browser, 2);
    layout->addWidget(panel);
    layout->addWidget(custom);
    QObject::connect(devices, &DeviceBrowser::devicesChosen, browser, [&](const QList<QDir> &roots) {
        if (roots.size() != 1)
            return;
        Qorm::MediaSpaceData page;
        page.setMediaSpaceID(4);
        page.setMediaSpaceUUID(QUuid::createUuid());
        page.setName(roots.first().absolutePath());
        browser->setMediaSpace(page);
    });
    window.resize(1400, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Device *xdcam = DevicesMonitor::instance()->deviceWithRootDir(QDir(m_xdcam));
    QVERIFY(xdcam);
    QTRY_VERIFY(devices->itemForDevice(xdcam));
    const QRect row = devices->visualItemRect(devices->itemForDevice(xdcam));
    m_gate.hold();
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTest::mouseDClick(devices->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    QTRY_VERIFY(shownItemView(browser) && shownItemView(browser)->model()->rowCount() == 2);
    QVERIFY(store);
    QTRY_COMPARE(m_gate.waiting(), 1);

    // Each clip's values come from its own sidecar.
    const QMap<QString, QPair<QString, QString>> expected {
        {"C0001.MXF", {"Scene 12", "Interview"}}, {"C0002.MXF", {"Scene 14", "Vox pop"}}};
    const auto valuesOf = [](const AssetEntry *entry) {
        return qMakePair(entry->clip->clipData().metaData().scene(),
            entry->clip->clipData().assetData().customData(QStringLiteral("field_reporter")).toString());
    };
    const auto carried = [&] {
        QMap<QString, QPair<QString, QString>> found;
        for (const AssetEntry *entry : store->entries())
            found.insert(QFileInfo(entry->clip->files().primary().toLocalFile()).fileName(), valuesOf(entry));
        return found;
    };
    // The first read is held: the event loop runs on, and the listed clips have no values yet.
    QTimer probe;
    QSignalSpy ticks(&probe, &QTimer::timeout);
    probe.start(0);
    QTRY_VERIFY(ticks.count() >= 3);
    QVERIFY(store->isReadingSidecars());
    const QPair<QString, QString> none;
    QCOMPARE(carried(), (QMap<QString, QPair<QString, QString>> {{"C0001.MXF", none}, {"C0002.MXF", none}}));
    QSignalSpy rowsChanged(shownItemView(browser)->model(), &QAbstractItemModel::dataChanged);
    m_gate.release();
    QTRY_COMPARE(carried(), expected);
    QTRY_VERIFY(rowsChanged.count() >= 2);

    // The user picks the second clip: both panels show its values.
    QAbstractItemView *view = shownItemView(browser);
    QObject::connect(view, &QAbstractItemView::clicked, &window, [&] {
        panel->setAsset(browser->currentEntry());
        custom->setAsset(browser->currentEntry().asset());
    });
    QModelIndex second;
    for (int i = 0; i < view->model()->rowCount(); ++i) {
        view->setCurrentIndex(view->model()->index(i, 0));
        if (browser->currentEntry().clip->files().primary().toLocalFile().endsWith(QLatin1String("C0002.MXF")))
            second = view->model()->index(i, 0);
    }
    QVERIFY(second.isValid());
    view->scrollTo(second);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(second).center());
    QTRY_VERIFY(panel->asset().clip && panel->asset().clip->files().primary().toLocalFile().endsWith("C0002.MXF"));
    const auto sceneShown = [panel] {
        for (QTableView *table : PanelTest::tables(*panel)) {
            const QModelIndex cell = PanelTest::cellOf(table, AssetMetaData::Model::FieldScene);
            if (cell.isValid())
                return cell.data().toString();
        }
        return QString();
    };
    QTRY_COMPARE(sceneShown(), QStringLiteral("Scene 14"));
    QVERIFY(custom->asset());
    const auto reporterShown = [custom] {
        for (CustomUIStackedWidget *editor : custom->findChildren<CustomUIStackedWidget *>()) {
            if (editor->isVisible() && editor->field().name() == QLatin1String("Reporter"))
                return editor->value().toString();
        }
        return QString();
    };
    QTRY_COMPARE(reporterShown(), QStringLiteral("Vox pop"));
    window.grab().save(QStringLiteral(SCREENSHOT_DIR "/cards-window-xdcam.png"));
}

QTEST_MAIN(TestCardsWindow)
#include "tst_cards_window.moc"
