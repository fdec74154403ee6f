// The collections panel's road in a real window: the user right-clicks a member and opens it from
// the menu, clicks a member to activate it, and removes a member with its button; the collection
// is written, the message goes out on the bus and the panel shows what is left.
#include "CollectionsFixture.h"
#include "FixtureResources.h"

#include "model/entries/DesktopLauncher.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using AssetCollections::Panel;
using CollectionsTest::Fixture;

class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void handle(const QUrl &url) { urls << url; }
};

class TestAssetCollectionsPanelWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void road();

private:
    Fixture m_fixture;
    UrlCatcher m_catcher;
    QTemporaryDir m_dir;
};

void TestAssetCollectionsPanelWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    FixtureResources::install();
    QString reason;
    QVERIFY2(m_fixture.start(&reason), qPrintable(reason));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "handle");
}

void TestAssetCollectionsPanelWindow::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    m_fixture.stop();
}

void TestAssetCollectionsPanelWindow::road()
{
    QVERIFY(m_fixture.reset());
    CollectionsTest::Bus bus;
    QVERIFY(bus.open());

    // Clip 13 has a copy on this machine, so its menu offers to open it.
    const QString local = QDir(m_dir.path()).filePath(QStringLiteral("take.mov"));
    const Qorm::ClipPtr localClip = CollectionsTest::localClipOfAsset103(local);
    QVERIFY(localClip);
    QVERIFY(Fixture::addCollection(11, QStringLiteral("Day one"),
        {{100, Qorm::ClipAssetType}, {101, Qorm::ClipAssetType}, {102, Qorm::ClipAssetType},
            {103, Qorm::ClipAssetType}}));

    Panel panel;
    panel.setMessageBus(bus.handler());
    QList<int> activated;
    connect(&panel, &Panel::assetActivated, this,
        [&activated](const AssetEntry &entry) { activated << entry.asset()->assetData().assetID(); });
    panel.setAsset(m_fixture.ownClipAsset());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QTRY_VERIFY(CollectionsTest::nameLabel(panel, 103) && CollectionsTest::nameLabel(panel, 103)->isVisible());
    QCOMPARE(CollectionsTest::blocks(panel), (QList<QStringList> {{"Day one", "101@1", "102@2", "103@3"}}));

    // A right click on a member opens the menu; the user picks "Open...".
    QStringList menuTexts;
    std::function<void()> pick;
    pick = [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(10, pick);
            return;
        }
        for (const QAction *action : menu->actions())
            menuTexts << action->text();
        menu->setActiveAction(menu->actions().at(1));
        QTest::keyClick(menu, Qt::Key_Return);
    };
    QTimer::singleShot(0, pick);
    QWidget *label = CollectionsTest::nameLabel(panel, 103);
    QTest::mouseClick(
        panel.windowHandle(), Qt::RightButton, Qt::NoModifier, label->mapTo(&panel, label->rect().center()));
    QTRY_COMPARE(m_catcher.urls, QList<QUrl> {QUrl::fromLocalFile(local)});
    QCOMPARE(menuTexts, (QStringList {"Explore to...", "Open..."}));
    QVERIFY(activated.isEmpty());

    // A left click activates the member.
    QTest::mouseClick(CollectionsTest::nameLabel(panel, 102), Qt::LeftButton);
    QCOMPARE(activated, QList<int> {102});

    // Its remove button takes the member out of the collection.
    QPointer<AssetCollections::AssetRemoveButton> button = CollectionsTest::removeButton(panel, 11, 101);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // Written on a worker; the list is read again.
    QVERIFY(CollectionsTest::waitForPanel(panel));
    QCOMPARE(Fixture::storedMembers(11), (QList<int> {100, 102, 103}));
    const QList<QJsonObject> sent = bus.sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value(QStringLiteral("key")).toString(), QStringLiteral("asset:collection:updated"));
    QCOMPARE(CollectionsTest::messageMembers(sent.first()), (QList<int> {100, 102, 103}));
    QCOMPARE(CollectionsTest::blocks(panel), (QList<QStringList> {{"Day one", "102@1", "103@2"}}));
    QTRY_VERIFY(!button);
    QTRY_VERIFY(CollectionsTest::nameLabel(panel, 102)->isVisible());
    QVERIFY(panel.isVisible());
}

QTEST_MAIN(TestAssetCollectionsPanelWindow)
#include "tst_asset_collections_panel_window.moc"
