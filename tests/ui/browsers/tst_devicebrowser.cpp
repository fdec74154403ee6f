// The device browser over fake cards in temporary folders: each card's row text and tool tip,
// rows sorted as they come and go, a device reported twice, activation of several rows, full and
// partial searches kept on each device, the context menu, select-all and setDevice.
#include "MarkupNames.h"
#include "MessageCapture.h"

#include "interchange/devices/Device.h"
#include "interchange/devices/DevicesMonitor.h"
#include "interchange/devices/LeafStructure.h"
#include "interchange/devices/Structure.h"
#include "ui/browsers/DeviceBrowser.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(QList<QDir>)

namespace {

// A card kind that tells what the test wants it to.
class FakeCard : public LeafStructure
{
public:
    FakeCard(const QDir &root, const DeviceInfo &info)
        : LeafStructure(root, DirTreeWalker::NoRecursion)
        , m_info(info)
    {
    }
    DeviceInfo deviceInfo() const override { return m_info; }
    StructureAssetPtr assetForLocation(const StructureLocation &) const override { return StructureAssetPtr(); }

private:
    DeviceInfo m_info;
};

DeviceInfo info(const QString &name, int number = 1, int count = 1, const QString &model = QString(),
    const QString &serial = QString(), const QString &disc = QString())
{
    DeviceInfo made;
    made.name = name;
    made.cardNumber = number;
    made.cardCount = count;
    made.model = model;
    made.serial = serial;
    made.disc = disc;
    return made;
}

} // namespace

class TestDeviceBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void rowText_data();
    void rowText();
    void followsTheMonitor();
    void cardTextsAsWritten_data();
    void cardTextsAsWritten();
    void activationAndSearches();
    void menuAndSelectAll();

private:
    Device *addCard(const QString &folder, const DeviceInfo &cardInfo);

    QTemporaryDir m_cards;
};

void TestDeviceBrowser::initTestCase()
{
    qRegisterMetaType<QList<QDir>>();
    QVERIFY(m_cards.isValid());
}

void TestDeviceBrowser::cleanup()
{
    DevicesMonitor *monitor = DevicesMonitor::instance();
    while (!monitor->devices().isEmpty())
        monitor->removeDevice(monitor->devices().first());
}

Device *TestDeviceBrowser::addCard(const QString &folder, const DeviceInfo &cardInfo)
{
    const QDir root(m_cards.filePath(folder));
    QDir(m_cards.path()).mkpath(folder);
    auto *device = new Device(root, StructurePtr(new FakeCard(root, cardInfo)));
    device->setUserName(folder);
    DevicesMonitor::instance()->addDevice(device);
    return device;
}

void TestDeviceBrowser::rowText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");

    QTest::newRow("no count") << 0 << ""
                              << ""
                              << ""
                              << "P2 - CARD [2 of ?] "
                              << "";
    QTest::newRow("one card") << 1 << ""
                              << "S1"
                              << ""
                              << "P2 - CARD"
                              << "Serial: S1.";
    QTest::newRow("three cards") << 3 << "AJ-PX"
                                 << "S1"
                                 << "D9"
                                 << "P2 - CARD [2 of 3] "
                                 << "Model: AJ-PX. Serial: S1. Disc: D9.";
    QTest::newRow("below zero") << -1 << "<b>m</b>"
                                << ""
                                << ""
                                << "P2 - CARD"
                                << "Model: <b>m</b>.";
}

void TestDeviceBrowser::rowText()
{
    QFETCH(int, count);
    QFETCH(QString, model);
    QFETCH(QString, serial);
    QFETCH(QString, disc);
    const QDir root(m_cards.filePath(QStringLiteral("CARD")));
    Device device(root, StructurePtr(new FakeCard(root, info(QStringLiteral("P2"), 2, count, model, serial, disc))));
    device.setUserName(QStringLiteral("CARD"));
    QTEST(DeviceBrowser::displayText(device), "text");
    QTEST(DeviceBrowser::toolTipText(device), "tip");
}

void TestDeviceBrowser::followsTheMonitor()
{
    addCard(QStringLiteral("B-CARD"), info(QStringLiteral("XDCam")));
    DeviceBrowser browser;
    QVERIFY(!browser.accessibleName().isEmpty());
    QTRY_COMPARE(browser.topLevelItemCount(), 1);
    Device *a = addCard(QStringLiteral("A-CARD"), info(QStringLiteral("P2"), 1, 1, QStringLiteral("M")));
    QCOMPARE(browser.topLevelItemCount(), 2);
    QCOMPARE(browser.topLevelItem(0)->text(0), QStringLiteral("P2 - A-CARD"));
    VERIFY_SHOWN_AS_WRITTEN(browser.topLevelItem(0)->toolTip(0), QStringLiteral("Model: M."));
    QCOMPARE(browser.topLevelItem(1)->text(0), QStringLiteral("XDCam - B-CARD"));
    QVERIFY(browser.topLevelItem(1)->toolTip(0).isEmpty());

    // Reported twice: one row, one warning.
    MessageCapture capture;
    emit DevicesMonitor::instance()->deviceAdded(a);
    QCOMPARE(browser.topLevelItemCount(), 2);
    QVERIFY(capture.warnings().join(QLatin1Char('\n')).contains(QLatin1String("already have device")));
    DevicesMonitor::instance()->removeDevice(a);
    QCOMPARE(browser.topLevelItemCount(), 1);
    QVERIFY(!browser.itemForDevice(a));
    QVERIFY(browser.refresh());
}

void TestDeviceBrowser::cardTextsAsWritten_data()
{
    MarkupNames::addRows();
}

// The card writes its model, serial and disc: the row's tooltip shows them as written.
void TestDeviceBrowser::cardTextsAsWritten()
{
    QFETCH(QString, name);
    addCard(QStringLiteral("CARD"), info(QStringLiteral("P2"), 1, 1, name, name));
    DeviceBrowser browser;
    QTRY_COMPARE(browser.topLevelItemCount(), 1);
    VERIFY_SHOWN_AS_WRITTEN(
        browser.topLevelItem(0)->toolTip(0), QStringLiteral("Model: %1. Serial: %2.").arg(name, name));
}

void TestDeviceBrowser::activationAndSearches()
{
    Device *a = addCard(QStringLiteral("A"), info(QStringLiteral("P2")));
    Device *b = addCard(QStringLiteral("B"), info(QStringLiteral("P2")));
    Device *c = addCard(QStringLiteral("C"), info(QStringLiteral("P2")));
    DeviceBrowser browser;
    QTRY_COMPARE(browser.topLevelItemCount(), 3);
    QSignalSpy chosen(&browser, &DeviceBrowser::devicesChosen);
    for (Device *device : {a, b, c})
        browser.itemForDevice(device)->setSelected(true);
    emit browser.itemActivated(browser.itemForDevice(b), 0);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().value<QList<QDir>>().size(), 3);

    chosen.clear();
    browser.itemForDevice(c)->setSelected(false);
    browser.doSearch(true);
    QCOMPARE(chosen.count(), 2);
    QVERIFY(chosen.at(0).first().value<QList<QDir>>().isEmpty());
    const QList<QDir> both = chosen.at(1).first().value<QList<QDir>>();
    QCOMPARE(both.size(), 2);
    QVERIFY(both.contains(a->rootDir()) && both.contains(b->rootDir()));
    QVERIFY(a->isFullSearchAllowed() && b->isFullSearchAllowed());
    browser.clearSelection();
    browser.itemForDevice(b)->setSelected(true);
    browser.doSearch(false);
    QVERIFY(a->isFullSearchAllowed());
    QVERIFY(!b->isFullSearchAllowed());

    browser.setDevice(c->rootDir().absolutePath() + QStringLiteral("/"));
    QCOMPARE(browser.currentItem(), browser.itemForDevice(c));
}

void TestDeviceBrowser::menuAndSelectAll()
{
    addCard(QStringLiteral("A"), info(QStringLiteral("P2")));
    addCard(QStringLiteral("B"), info(QStringLiteral("P2")));
    DeviceBrowser browser;
    QTRY_COMPARE(browser.topLevelItemCount(), 2);
    QVERIFY(!browser.contextMenu());
    browser.onSelectAll();
    QCOMPARE(browser.selectedItems().size(), 2);
    std::unique_ptr<QMenu> menu(browser.contextMenu());
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Full Search..."));
    QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Partial Search..."));
    QSignalSpy chosen(&browser, &DeviceBrowser::devicesChosen);
    menu->actions().at(1)->trigger();
    QCOMPARE(chosen.count(), 2);
}

QTEST_MAIN(TestDeviceBrowser)
#include "tst_devicebrowser.moc"
