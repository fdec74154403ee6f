// The asset collections panel on the asset database: the blocks it lists for an asset, the
// removal of a member in one transaction with the collection message on the bus, failures that
// leave the collection as it was, activation and the context menu.
#include "CollectionsFixture.h"
#include "FakeLauncher.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "ReleaseGate.h"
#include "ScriptedModalCalls.h"

#include "model/entries/DesktopLauncher.h"
#include "util/images/UtilImage.h"
#include "util/thread/BackgroundCall.h"
#include "util/thread/GuiThreadCheck.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using AssetCollections::ClickableLabel;
using AssetCollections::Panel;
using CollectionsTest::Fixture;
using CollectionsTest::ownAsset;

// Stores asset collections in a test database, shows them in a real panel and checks what the
// panel lists, writes, sends on the bus and opens. Most panel tests store rows with addCollections
// first and then call makePanel, because the panel reads its list when it is given an asset. That
// read runs on a worker, so a test waits with waitForPanel or the rebuilt signal before it
// compares blocks. The fixture, the scripted modal calls, the fake launcher and the URL catcher
// are shared by the tests, so init clears them and opens a new bus each time.
Q_DECLARE_METATYPE(Qorm::AssetDataType)

namespace {

using Members = QList<QPair<int, Qorm::AssetDataType>>;

// "id|name|member,member" with members "101c": asset id and kind (c clip, i image, f file,
// s sequence).
bool addCollections(const QStringList &collections)
{
    // "11|Kinds|100c,201i" becomes collection 11 named "Kinds" with (100, clip) and (201, image).
    // The outer split keeps empty parts, so "11||100c" has an empty name and its members are still
    // the third part. Both bars are required, as parts.at(2) is read unchecked. The member split
    // skips empty parts, so "11|Alone|" gives a collection without members. A letter other than c,
    // i or f counts as a sequence.
    for (const QString &text : collections) {
        const QStringList parts = text.split(QLatin1Char('|'));
        Members members;
        for (const QString &member : parts.at(2).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QChar kind = member.back();
            const Qorm::AssetDataType type = kind == QLatin1Char('c') ? Qorm::ClipAssetType
                : kind == QLatin1Char('i')                            ? Qorm::ImageAssetType
                : kind == QLatin1Char('f')                            ? Qorm::FileAssetType
                                                                      : Qorm::SequenceAssetType;
            members << qMakePair(member.chopped(1).toInt(), type);
        }
        // Stops at the first collection that cannot be stored; the ones before it stay in the
        // database until the fixture is reset.
        if (!Fixture::addCollection(parts.at(0).toInt(), parts.at(1), members))
            return false;
    }
    return true;
}

// Builds the one-element list that addCollections takes: id 11, "Day one" and {100, 101} give
// "11|Day one|100c,101c". Every asset is written as a clip. Name and members go into one arg call,
// so a percent sign in the name is not taken for the next placeholder.
QStringList clipMembers(int id, const QString &name, const QList<int> &assets)
{
    QStringList members;
    for (const int asset : assets)
        members << QStringLiteral("%1c").arg(asset);
    return {QStringLiteral("%1|%2|%3").arg(id).arg(name, members.join(QLatin1Char(',')))};
}

// Deletes the link row over a connection of its own without calling the panel, so a panel that is
// already built goes on listing the member. The removal test uses this to make the list and the
// database disagree.
bool removeStoredMember(int collectionId, int assetId)
{
    DatabaseTest::DirectConnection direct;
    return direct.exec(QStringLiteral("DELETE FROM velmorant.asset_collection_links WHERE linked_collection_id = ? "
                                      "AND linked_asset_id = ?"),
        {collectionId, assetId});
}

// Makes a statement fail while it lives, by a trigger on the table.
class Refusal
{
public:
    // Creates a BEFORE trigger that signals SQLSTATE 45000, which aborts the statement and hands
    // the error to whoever ran it. It fires per row, so a statement that touches no row is not
    // refused. The trigger has one fixed name: keep only one Refusal alive at a time, since a
    // second could not create its own and would drop the first one's when it ends.
    Refusal(const QString &event, const QString &table)
    {
        m_valid = m_direct.exec(QStringLiteral("CREATE TRIGGER velmorant.refused_by_test BEFORE %1 ON %2 FOR EACH "
                                               "ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused by the test'")
                                    .arg(event, table));
    }
    // The trigger belongs to the schema and not to the connection, so without this drop it would
    // go on refusing statements in later tests. IF EXISTS covers the case where the constructor
    // failed to create it.
    ~Refusal() { m_direct.exec(QStringLiteral("DROP TRIGGER IF EXISTS velmorant.refused_by_test")); }
    bool isValid() const { return m_valid; }
    QString error() const { return m_direct.lastError(); }

private:
    DatabaseTest::DirectConnection m_direct;
    bool m_valid = false;
};

} // namespace

// Stands in for the desktop's handling of file URLs: once registered, QDesktopServices::openUrl
// calls handle instead of starting a program. Qt finds the slot by its name, so it must stay a
// slot that takes a QUrl, and renaming it means changing the string in initTestCase too.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void handle(const QUrl &url) { urls << url; }
};

// Qt Test runs the private slots in the order of their declaration, with init and cleanup around
// each data row. A slot ending in _data supplies the rows of the test it is named after. Helpers
// such as makePanel are therefore declared outside the slots section, or they would be run as
// tests.
class TestAssetCollectionsPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void form();
    void blocks_data();
    void blocks();
    void memberRows();
    void readOnlyFromNextRebuild();
    void removal_data();
    void removal();
    void failureLeavesCollection_data();
    void failureLeavesCollection();
    void activation_data();
    void activation();
    void activationMayRebuildThePanel();
    void contextMenu_data();
    void contextMenu();
    void assetChangesRebuild();
    void databaseOffTheGuiThread();
    void picturesOffTheGuiThread();
    void entryForAsset_data();
    void entryForAsset();
    void clearLayout();
    void removeButton();

private:
    // A panel on the own asset, with the test's bus and modal calls.
    std::unique_ptr<Panel> makePanel();

    Fixture m_fixture;
    // Made anew for each test, so sent() holds only that test's messages. Panels are given its
    // handler, so it must outlive them: they are locals of the test functions and are gone before
    // cleanup resets it.
    std::unique_ptr<CollectionsTest::Bus> m_bus;
    ScriptedModalCalls m_calls;
    FakeLauncher m_launcher;
    UrlCatcher m_catcher;
    QTemporaryDir m_dir;
};

// Sets up what lasts for the whole run. A failed check here makes Qt Test skip the tests, and the
// reason string carries the fixture's own explanation into the log. The launcher and the URL
// handler are registered as pointers to members of this object, so cleanupTestCase has to take
// them back.
void TestAssetCollectionsPanel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    FixtureResources::install();
    QString reason;
    QVERIFY2(m_fixture.start(&reason), qPrintable(reason));
    DesktopLauncher::install(&m_launcher);
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_catcher, "handle");
}

void TestAssetCollectionsPanel::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    DesktopLauncher::install(nullptr);
    m_fixture.stop();
}

// Runs before each data row, so rows cannot see each other's collections, messages, menus or
// opened URLs. The checks on exact counts and on empty lists rely on this.
void TestAssetCollectionsPanel::init()
{
    QVERIFY(m_fixture.reset());
    m_bus = std::make_unique<CollectionsTest::Bus>();
    QVERIFY(m_bus->open());
    m_calls.clear();
    m_launcher.shown.clear();
    m_catcher.urls.clear();
}

// The test's local panels are already destroyed here. Events still queued are handled before the
// bus goes, so that the bus is there for them.
void TestAssetCollectionsPanel::cleanup()
{
    CollectionsTest::settle();
    m_bus.reset();
}

// The bus and the modal calls are set before the asset, because setAsset starts the read and
// everything must be in place by then. Returns null when the list does not arrive in time, so each
// caller checks the pointer before using it. The caller owns the panel.
std::unique_ptr<Panel> TestAssetCollectionsPanel::makePanel()
{
    auto panel = std::make_unique<Panel>();
    panel->setMessageBus(m_bus->handler());
    panel->setModalCalls(&m_calls);
    panel->show();
    panel->setAsset(m_fixture.ownClipAsset());
    // The list is read on a worker; widgets added to a shown panel show themselves from the event loop.
    if (!CollectionsTest::waitForPanel(*panel))
        return nullptr;
    CollectionsTest::settle();
    return panel;
}

void TestAssetCollectionsPanel::form()
{
    Panel panel;
    QCOMPARE(panel.objectName(), QStringLiteral("AssetCollectionsTray"));
    QCOMPARE(panel.size(), QSize(759, 26));
    QCOMPARE(panel.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(panel.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    auto *outer = panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout_2"));
    QVERIFY(outer);
    QCOMPARE(outer->contentsMargins(), QMargins(11, 0, 11, 0));
    QCOMPARE(outer->sizeConstraint(), QLayout::SetMinimumSize);
    auto *file = panel.findChild<QVBoxLayout *>(QStringLiteral("vBoxLayout_file"));
    QVERIFY(file);
    QCOMPARE(outer->stretch(0), 10);
    auto *label = panel.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Associated Assets"));
    QCOMPARE(label->alignment(), Qt::Alignment(0x84));
    auto *inner = panel.findChild<QVBoxLayout *>(QStringLiteral("innerLayout"));
    QVERIFY(inner);
    QCOMPARE(inner->spacing(), 12);
    QCOMPARE(file->stretch(0), 0);
    QCOMPARE(file->stretch(1), 1);
    // The panel is its own zoom target, which is why a larger font shows up as a font-size rule in
    // the panel's own style sheet.
    QCOMPARE(panel.textZoomTarget(), &panel);
    QVERIFY(panel.increaseFontSize());
    QVERIFY(panel.styleSheet().contains(QLatin1String("font-size:")));
    // Without an asset it hides itself.
    QVERIFY(panel.isHidden());
    QVERIFY(!panel.asset());

    Panel named;
    named.setObjectName(QStringLiteral("mine"));
    // The temporary child dies at the end of this statement, before its parent, and takes itself
    // off the parent's child list, so nothing is deleted twice.
    QCOMPARE(Panel(&named).parentWidget(), &named);
}

// Each expected block is the header text followed by one "id@row" for each listed member, the row
// being the one in the block's grid. {"Day one", "101@1"} means a header in row 0 and asset 101 in
// row 1. Asset 100 is the panel's own, so a collection without it gives no block.
void TestAssetCollectionsPanel::blocks_data()
{
    QTest::addColumn<QStringList>("collections");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QList<QStringList>>("expected");

    QTest::newRow("in no collection") << QStringList {"11|Other|101c,102c"} << false << QList<QStringList> {};
    QTest::newRow("two collections in the database's order") << QStringList {"11|Day one|100c,101c",
        "12|Night|102c,100c,103c"} << true << QList<QStringList> {{"Day one", "101@1"}, {"Night", "102@1", "103@2"}};
    // The own asset takes no row either: with 100 stored between 101 and 102, these two still sit
    // in rows 1 and 2 without a gap.
    QTest::newRow("own asset never listed")
        << QStringList {"11|A|101c,100c,102c"} << true << QList<QStringList> {{"A", "101@1", "102@2"}};
    QTest::newRow("no name: no header, first member in row 0")
        << QStringList {"11||100c,101c"} << true << QList<QStringList> {{"", "101@0"}};
    // Of the seven members only 201 and 301 remain. 100 is the own asset, 105 has no clip, 106 has
    // one that does not load, 401 is a sequence, and 102 is a clip asset stored here as an image.
    // Rows count listed members only, hence 1 and 2.
    QTest::newRow("images and files shown, others left out")
        << QStringList {"11|Kinds|100c,201i,105c,301f,401s,106c,102i"} << true
        << QList<QStringList> {{"Kinds", "201@1", "301@2"}};
    // Being in a collection is enough for a block, so the panel stays visible with a bare header.
    // It hides only when there is no block at all.
    QTest::newRow("only the own asset: an empty block")
        << QStringList {"11|Alone|100c"} << true << QList<QStringList> {{"Alone"}};
}

void TestAssetCollectionsPanel::blocks()
{
    QFETCH(QStringList, collections);
    QFETCH(bool, shown);
    QFETCH(QList<QStringList>, expected);

    QVERIFY(addCollections(collections));
    auto panel = makePanel();
    QVERIFY(panel);
    QCOMPARE(panel->isVisible(), shown);
    QCOMPARE(CollectionsTest::blocks(*panel), expected);
}

// Each row: the thumbnail and the name (clickable), the remove button and a filler that takes
// the spare width.
void TestAssetCollectionsPanel::memberRows()
{
    QVERIFY(addCollections({"11|Day one|100c,101c,102c"}));
    auto panel = makePanel();
    QVERIFY(panel);
    auto *inner = panel->findChild<QVBoxLayout *>(QStringLiteral("innerLayout"));
    auto *grid = qobject_cast<QGridLayout *>(inner->itemAt(0)->layout());
    QVERIFY(grid);
    QCOMPARE(grid->spacing(), 6);
    QCOMPARE(grid->columnStretch(3), 1);
    // The fourth column is the only one that stretches, so spare width goes to the filler and the
    // thumbnail, name and button stay together on the left.
    QCOMPARE(grid->columnStretch(0) + grid->columnStretch(1) + grid->columnStretch(2), 0);
    auto *header = qobject_cast<QLabel *>(grid->itemAtPosition(0, 0)->widget());
    QCOMPARE(header->objectName(), QStringLiteral("group_header"));
    int headerRow = -1, headerColumn = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(header), &headerRow, &headerColumn, &rowSpan, &columnSpan);
    QCOMPARE(columnSpan, 2);

    auto *thumbnail = qobject_cast<ClickableLabel *>(grid->itemAtPosition(1, 0)->widget());
    auto *name = qobject_cast<ClickableLabel *>(grid->itemAtPosition(1, 1)->widget());
    auto *button = qobject_cast<AssetCollections::AssetRemoveButton *>(grid->itemAtPosition(1, 2)->widget());
    auto *filler = qobject_cast<QLabel *>(grid->itemAtPosition(1, 3)->widget());
    QVERIFY(thumbnail && name && button && filler);
    QVERIFY(!thumbnail->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(name->text(), CollectionsTest::clipName(101));
    QCOMPARE(thumbnail->assetId(), 101);
    QVERIFY(thumbnail->entry().hasValidClip());
    // Asset ids and clip ids are different numbers: the entry of asset 101 holds clip 11. A label
    // keeps the asset id and the loaded entry side by side.
    QCOMPARE(thumbnail->entry().clip->clipID(), CollectionsTest::clipOfAsset(101));
    QCOMPARE(button->collectionId(), 11);
    QCOMPARE(button->assetId(), 101);
    QVERIFY(filler->text().isEmpty());
    // Three members are stored but there are two buttons, as the own asset is not listed and so
    // cannot be removed from here.
    QCOMPARE(CollectionsTest::shownWidgets<AssetCollections::AssetRemoveButton>(*panel).size(), 2);
}

// setReadOnly leaves the rows on screen alone: both buttons are still there until refresh builds
// the list again. After that the buttons are gone while the members keep their rows, and switching
// back works the same way.
void TestAssetCollectionsPanel::readOnlyFromNextRebuild()
{
    QVERIFY(addCollections({"11|Day one|100c,101c,102c"}));
    auto panel = makePanel();
    QVERIFY(panel);
    panel->setReadOnly(true);
    QCOMPARE(CollectionsTest::shownWidgets<AssetCollections::AssetRemoveButton>(*panel).size(), 2);
    panel->refresh();
    QVERIFY(CollectionsTest::waitForPanel(*panel));
    QVERIFY(CollectionsTest::shownWidgets<AssetCollections::AssetRemoveButton>(*panel).isEmpty());
    QCOMPARE(CollectionsTest::blocks(*panel), (QList<QStringList> {{"Day one", "101@1", "102@2"}}));
    panel->setReadOnly(false);
    panel->refresh();
    QVERIFY(CollectionsTest::waitForPanel(*panel));
    // New widgets in a shown panel become visible from the event loop, so without this
    // shownWidgets could count too few buttons.
    CollectionsTest::settle();
    QCOMPARE(CollectionsTest::shownWidgets<AssetCollections::AssetRemoveButton>(*panel).size(), 2);
}

void TestAssetCollectionsPanel::removal_data()
{
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<int>("goneMeanwhile"); // removed behind the panel's back after it was built; 0 none
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<QList<int>>("messageMembers");
    QTest::addColumn<QList<QStringList>>("blocksAfter");

    using Ids = QList<int>;
    QTest::newRow("one of three: updated") << Ids {100, 101, 102} << 0 << 101 << "updated" << true << Ids {100, 102}
                                           << Ids {100, 102} << QList<QStringList> {{"Day one", "102@1"}};
    // Taking 101 out of {100, 101} would leave one member, so the whole collection is deleted. The
    // message then says "deleted" with no members and, with no block left, the panel hides.
    QTest::newRow("one of two: the other goes too, deleted")
        << Ids {100, 101} << 0 << 101 << "deleted" << false << Ids {} << Ids {} << QList<QStringList> {};
    // The panel was built with two members, but 100 has gone from the database since. The stored
    // state decides: only 101 is there, so its removal leaves an empty collection that is kept and
    // reported as "updated". The panel has no block for it, because 100 no longer belongs to it.
    QTest::newRow("the only member: updated, left empty")
        << Ids {100, 101} << 100 << 101 << "updated" << true << Ids {} << Ids {} << QList<QStringList> {};
    // 101 is gone before the click, leaving {100, 102}. Nothing more is taken out, so the two
    // remaining members do not lead to a deletion; the collection is written back and announced as
    // "updated".
    QTest::newRow("member already gone: written back")
        << Ids {100, 101, 102} << 101 << 101 << "updated" << true << Ids {100, 102} << Ids {100, 102}
        << QList<QStringList> {{"Day one", "102@1"}};
}

void TestAssetCollectionsPanel::removal()
{
    QFETCH(QList<int>, members);
    QFETCH(int, goneMeanwhile);
    QFETCH(int, removed);
    QFETCH(QString, action);
    QFETCH(bool, exists);
    QFETCH(QList<int>, stored);
    QFETCH(QList<int>, messageMembers);
    QFETCH(QList<QStringList>, blocksAfter);

    QVERIFY(addCollections(clipMembers(11, QStringLiteral("Day one"), members)));
    // A collection without the own asset, which the panel never lists. Its members are compared
    // after the click to show that the removal touches collection 11 only.
    QVERIFY(addCollections({"12|Other|103c,104c"}));
    auto panel = makePanel();
    QVERIFY(panel);
    if (goneMeanwhile)
        QVERIFY(removeStoredMember(11, goneMeanwhile));
    // Guarded, because the rebuild after the removal destroys the button; the last check needs to
    // see the pointer become null.
    QPointer<AssetCollections::AssetRemoveButton> button = CollectionsTest::removeButton(*panel, 11, removed);
    QVERIFY(button);

    // Created after makePanel, so the first build is not counted, and before the click, so the
    // rebuild cannot be missed. One removal must give exactly one rebuild.
    QSignalSpy rebuilt(panel.get(), &Panel::rebuilt);
    button->click();
    // Disabled while the removal is written and the list read again.
    QVERIFY(!panel->isEnabled());
    QTRY_COMPARE(rebuilt.count(), 1);
    QVERIFY(panel->isEnabled());

    QCOMPARE(Fixture::collectionExists(11), exists);
    QCOMPARE(Fixture::storedMembers(11), stored);
    QCOMPARE(Fixture::storedMembers(12), (QList<int> {103, 104}));
    const QList<QJsonObject> sent = m_bus->sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value(QStringLiteral("key")).toString(), QStringLiteral("asset:collection:") + action);
    const QJsonObject value = sent.first().value(QStringLiteral("value")).toObject();
    QCOMPARE(value.value(QStringLiteral("asset_collection_id")).toInt(), 11);
    QCOMPARE(value.value(QStringLiteral("asset_collection_uuid")).toString(), Fixture::collectionUuid(11));
    QCOMPARE(value.value(QStringLiteral("name")).toString(), QStringLiteral("Day one"));
    // Checked apart from the ids: when nobody is left, the message must still carry an empty array
    // and not leave the key out.
    QVERIFY(value.value(QStringLiteral("members")).isArray());
    QCOMPARE(CollectionsTest::messageMembers(sent.first()), messageMembers);

    // Rebuilt; the clicked button is gone.
    QCOMPARE(CollectionsTest::blocks(*panel), blocksAfter);
    QCOMPARE(panel->isVisible(), !blocksAfter.isEmpty());
    CollectionsTest::settle();
    QVERIFY(!button);
}

// A refused statement rolls the whole removal back: the collection stays as it was, nothing is
// sent and the panel keeps its list.
void TestAssetCollectionsPanel::failureLeavesCollection_data()
{
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("table");

    // Removing 101 from three members writes the remaining ones with INSERT. The refusal hits in
    // the middle of the transaction, so finding all three members afterwards proves the rollback.
    QTest::newRow("member insert refused") << QList<int> {100, 101, 102} << "INSERT"
                                           << "velmorant.asset_collection_links";
    // With two members the removal takes the other path and deletes the collection itself, so the
    // refusal sits on the collections table.
    QTest::newRow("collection delete refused") << QList<int> {100, 101} << "DELETE"
                                               << "velmorant.asset_collections";
}

void TestAssetCollectionsPanel::failureLeavesCollection()
{
    QFETCH(QList<int>, members);
    QFETCH(QString, event);
    QFETCH(QString, table);

    QVERIFY(addCollections(clipMembers(11, QStringLiteral("Day one"), members)));
    auto panel = makePanel();
    QVERIFY(panel);
    const QList<QStringList> before = CollectionsTest::blocks(*panel);
    // Must come after addCollections, whose own inserts the trigger would refuse as well, and
    // after the panel has been built. As a local it is dropped on each way out, failed checks
    // included.
    Refusal refusal(event, table);
    QVERIFY2(refusal.isValid(), qPrintable(refusal.error()));

    CollectionsTest::removeButton(*panel, 11, 101)->click();
    QVERIFY(CollectionsTest::waitForPanel(*panel));
    QVERIFY(panel->isEnabled());

    QVERIFY(Fixture::collectionExists(11));
    // The expected list is the one stored at the start, 101 included.
    QCOMPARE(Fixture::storedMembers(11), members);
    QVERIFY(m_bus->sent().isEmpty());
    QCOMPARE(CollectionsTest::blocks(*panel), before);
    QVERIFY(CollectionsTest::removeButton(*panel, 11, 101));
}

void TestAssetCollectionsPanel::activation_data()
{
    QTest::addColumn<bool>("onName");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("activated");

    QTest::newRow("left on the name") << true << int(Qt::LeftButton) << true;
    QTest::newRow("left on the thumbnail") << false << int(Qt::LeftButton) << true;
    QTest::newRow("right on the name") << true << int(Qt::RightButton) << false;
    QTest::newRow("middle on the thumbnail") << false << int(Qt::MiddleButton) << false;
}

void TestAssetCollectionsPanel::activation()
{
    QFETCH(bool, onName);
    QFETCH(int, button);
    QFETCH(bool, activated);

    QVERIFY(addCollections({"11|Day one|100c,101c,102c"}));
    auto panel = makePanel();
    QVERIFY(panel);
    QList<AssetEntry> activatedEntries;
    connect(panel.get(), &Panel::assetActivated, this, [&](const AssetEntry &entry) { activatedEntries << entry; });
    ClickableLabel *target = CollectionsTest::memberLabel(*panel, 102, onName);
    QVERIFY(target);
    // Only a press is sent, so activation is expected at the press and not at the release. The
    // button travels through the data table as an int and is turned back into the enum here.
    QTest::mousePress(target, Qt::MouseButton(button));
    QCOMPARE(activatedEntries.size(), activated ? 1 : 0);
    if (activated) {
        QVERIFY(activatedEntries.first().hasValidClip());
        QCOMPARE(activatedEntries.first().clip->clipID(), CollectionsTest::clipOfAsset(102));
    }
    // A right press alone opens no menu; the menu belongs to the context menu event, which the
    // contextMenu test sends itself.
    QVERIFY(m_calls.menus().isEmpty());
}

// An owner that shows the activated member in the panel rebuilds it under the clicked label.
void TestAssetCollectionsPanel::activationMayRebuildThePanel()
{
    QVERIFY(addCollections({"11|Day one|100c,101c,102c"}));
    auto panel = makePanel();
    QVERIFY(panel);
    // The connection is direct, so setAsset runs while the label is still handling its mouse
    // press. The label must survive that call.
    connect(panel.get(), &Panel::assetActivated, panel.get(),
        [&panel](const AssetEntry &entry) { panel->setAsset(entry.asset()); });
    QPointer<ClickableLabel> name = CollectionsTest::nameLabel(*panel, 101);
    // Sends a press and then a release to the same label. If the rebuild deleted the label during
    // the press, the release would go to a destroyed widget.
    QTest::mouseClick(name, Qt::LeftButton);
    QCOMPARE(panel->asset()->assetData().assetID(), 101);
    QVERIFY(CollectionsTest::waitForPanel(*panel));
    // 101 is now the own asset and drops out of the list, while 100 appears in its place. The old
    // label is gone only once the event loop has run.
    QCOMPARE(CollectionsTest::blocks(*panel), (QList<QStringList> {{"Day one", "100@1", "102@2"}}));
    CollectionsTest::settle();
    QVERIFY(!name);
}

void TestAssetCollectionsPanel::contextMenu_data()
{
    QTest::addColumn<int>("member"); // 0: outside the labels
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("menu");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("revealed");

    // Only 103 has a local file, so only its label offers a menu. An empty choice closes the menu
    // without picking anything, and then neither the URL handler nor the launcher may be called.
    QTest::newRow("local member: explore") << 103 << false << "Explore to..." << true << false << true;
    QTest::newRow("local member: open") << 103 << false << "Open..." << true << true << false;
    QTest::newRow("local member: closed") << 103 << false << "" << true << false << false;
    QTest::newRow("member not on this machine") << 101 << false << "" << false << false << false;
    QTest::newRow("read-only") << 103 << true << "" << false << false << false;
    QTest::newRow("outside the members") << 0 << false << "" << false << false << false;
}

void TestAssetCollectionsPanel::contextMenu()
{
    QFETCH(int, member);
    QFETCH(bool, readOnly);
    QFETCH(QString, choice);
    QFETCH(bool, menu);
    QFETCH(bool, opened);
    QFETCH(bool, revealed);

    // Clip 13 has a copy on this machine.
    const QString local = QDir(m_dir.path()).filePath(QStringLiteral("local.mov"));
    const Qorm::ClipPtr localClip = CollectionsTest::localClipOfAsset103(local);
    QVERIFY(localClip);

    QVERIFY(addCollections({"11|Day one|100c,101c,103c"}));
    auto panel = makePanel();
    QVERIFY(panel);
    // Set without a refresh: unlike the remove buttons, the menu follows the flag at once, on rows
    // that were built before it changed.
    panel->setReadOnly(readOnly);
    int activations = 0;
    connect(panel.get(), &Panel::assetActivated, this, [&activations] { ++activations; });
    // A point near the corner, outside the labels, used when the row names no member.
    QPoint position(1, 1);
    if (member) {
        ClickableLabel *label = CollectionsTest::nameLabel(*panel, member);
        QVERIFY(label);
        position = label->mapTo(panel.get(), label->rect().center());
    }
    // An answer is scripted only where a menu is due. In the other rows no menu may open, which
    // the menu count and the list of unexpected calls both check.
    if (menu)
        m_calls.chooseNext(choice);
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, panel->mapToGlobal(position));
    QApplication::sendEvent(panel.get(), &event);

    QCOMPARE(m_calls.menus().size(), menu ? 1 : 0);
    if (menu) {
        QCOMPARE(m_calls.menus().first(), (QStringList {"Explore to...", "Open..."}));
        QCOMPARE(m_calls.menuPositions().first(), panel->mapToGlobal(position));
    }
    QVERIFY(m_calls.unexpected().isEmpty());
    // The two choices take different routes: "Open..." goes through QDesktopServices to the
    // catcher, "Explore to..." through the installed launcher. Comparing both lists in each row
    // shows that one choice never triggers the other.
    QCOMPARE(m_catcher.urls, opened ? QList<QUrl> {QUrl::fromLocalFile(local)} : QList<QUrl> {});
    QCOMPARE(m_launcher.shown, revealed ? QList<QUrl> {QUrl::fromLocalFile(local)} : QList<QUrl> {});
    QCOMPARE(activations, 0);
}

void TestAssetCollectionsPanel::assetChangesRebuild()
{
    QVERIFY(addCollections({"11|Day one|100c,101c"}));
    auto panel = makePanel();
    QVERIFY(panel);
    QCOMPARE(CollectionsTest::blocks(*panel).size(), 1);
    // Storing a collection does not notify the panel. The new block can appear only because of the
    // change signal that follows.
    QVERIFY(addCollections({"12|Night|102c,100c"}));
    // Any change of the asset rebuilds the list.
    panel->asset()->emitValueChanged(Qorm::FieldValid);
    QVERIFY(CollectionsTest::waitForPanel(*panel));
    QCOMPARE(CollectionsTest::blocks(*panel), (QList<QStringList> {{"Day one", "101@1"}, {"Night", "102@1"}}));

    // A previous asset's changes no longer reach the panel.
    const Qorm::AssetPtr previous = panel->asset();
    // Clearing the asset takes effect at once, with no read to wait for: the panel hides and its
    // blocks are gone by the next line. The old asset is kept alive in a local so that it can
    // still emit afterwards.
    panel->setAsset(Qorm::AssetPtr());
    QVERIFY(panel->isHidden());
    QVERIFY(CollectionsTest::blocks(*panel).isEmpty());
    previous->emitValueChanged(Qorm::FieldValid);
    QVERIFY(panel->isHidden());
    QVERIFY(panel->findChildren<ClickableLabel *>().isEmpty());
}

// Reading the list (the database and the members' loads) and writing a removal make no blocking
// call on the GUI thread; the panel is disabled meanwhile and the results arrive.
void TestAssetCollectionsPanel::databaseOffTheGuiThread()
{
    QVERIFY(addCollections({"11|Day one|100c,101c,102c"}));
    // Fetched before the check is reset, so that work done to load the asset does not count
    // against the panel.
    const Qorm::AssetPtr own = m_fixture.ownClipAsset();
    // Built by hand and not with makePanel, because the check must be reset just before setAsset
    // and the disabled state looked at before the list arrives.
    Panel panel;
    panel.setMessageBus(m_bus->handler());
    panel.show();
    Thread::GuiThreadCheck::reset();
    panel.setAsset(own);
    QVERIFY(!panel.isEnabled());
    QVERIFY(CollectionsTest::waitForPanel(panel));
    QVERIFY(panel.isEnabled());
    QCOMPARE(CollectionsTest::blocks(panel), (QList<QStringList> {{"Day one", "101@1", "102@2"}}));

    CollectionsTest::removeButton(panel, 11, 101)->click();
    QVERIFY(!panel.isEnabled());
    QVERIFY(CollectionsTest::waitForPanel(panel));
    QCOMPARE(CollectionsTest::blocks(panel), (QList<QStringList> {{"Day one", "102@1"}}));
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
    // The test's own look at the database comes after the check.
    QCOMPARE(Fixture::storedMembers(11), (QList<int> {100, 102}));
    QCOMPARE(m_bus->sent().size(), 1);
}

// A member whose picture is on a files service that answers late and fails mid-reply: the list
// is read without asking that service anything, the member shows its placeholder, and its
// picture is asked for once, off the GUI thread, which never waits on the service.
void TestAssetCollectionsPanel::picturesOffTheGuiThread()
{
    const int lateMs = 400;
    QImage green(16, 9, QImage::Format_ARGB32);
    green.fill(Qt::green);
    m_fixture.files().putFile(
        ResourceLocation::ResourceTypeImages, QStringLiteral("member-101.png"), UtilImage::imageToByteArray(green));
    Qorm::ClipData member
        = CollectionsTest::clipRecord(CollectionsTest::clipOfAsset(101), 101, CollectionsTest::clipName(101));
    member.assetData().setThumbnailID(QStringLiteral("member-101.png"));
    member.clearDirty();
    // Replaces the stored record of the clip with one that names a thumbnail, so that loading the
    // member gives the panel a picture to ask for.
    m_fixture.service().put(QStringLiteral("clips"), CollectionsTest::clipOfAsset(101), member.toJSON(0).toMap());
    QVERIFY(addCollections({"11|Day one|100c,101c"}));
    m_fixture.files().setReplyDelay(lateMs);
    m_fixture.files().setMode(TestFilesService::Mode::Cut);
    // Runs on each way out, including a failed check, as the files service is shared with the
    // tests that follow.
    const auto normal = qScopeGuard([this] { m_fixture.files().setMode(TestFilesService::Mode::Normal); });

    // The pictures' reads wait until the list has come.
    ReleaseGate pictures;
    // Closed before the hook is installed, so no picture read can slip past it.
    pictures.hold();
    Thread::setPictureReadHookForTesting([&pictures] { pictures.pass(); });
    // The order matters: a read waiting at the gate would never finish unless it is released
    // first, and the hook refers to the gate, so it is taken away only after the pool is idle.
    // Being declared after the gate, this guard runs before the gate is destroyed.
    const auto letGo = qScopeGuard([&pictures] {
        pictures.release();
        Thread::picturePool()->waitForDone();
        Thread::setPictureReadHookForTesting(nullptr);
    });

    // Starts after the preparations so that they are not measured, and takes the same 400 ms as
    // the reply delay: waiting for a single reply on the GUI thread would block it that long.
    GuiGapProbe probe(lateMs);
    Panel panel;
    panel.setMessageBus(m_bus->handler());
    panel.show();
    panel.setAsset(m_fixture.ownClipAsset());
    QVERIFY(CollectionsTest::waitForPanel(panel));
    // The list came without asking the files service anything.
    QCOMPARE(m_fixture.files().server().requestCount(), 0);
    ClickableLabel *thumbnail = CollectionsTest::memberLabel(panel, 101, false);
    QVERIFY(thumbnail);
    // Taken while the reads are still held back, so it can only be the placeholder and not the
    // picture.
    const QImage placeholder = thumbnail->pixmap(Qt::ReturnByValue).toImage();
    QVERIFY(!placeholder.isNull());
    pictures.release();
    // The member's picture, once.
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.files().server().requestCount(), 1, 30000);
    // The request is counted when it arrives, while its reply is still being delayed. Only an idle
    // pool means that the read has ended, and the event processing after it delivers what the read
    // passed to the GUI thread. The cut reply must leave the placeholder in place.
    QTRY_COMPARE(Thread::picturePool()->activeThreadCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(thumbnail->pixmap(Qt::ReturnByValue).toImage(), placeholder);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
}

void TestAssetCollectionsPanel::entryForAsset_data()
{
    QTest::addColumn<int>("assetId");
    // A column of this type needs the metatype declaration at the top of the file.
    QTest::addColumn<Qorm::AssetDataType>("type");
    QTest::addColumn<QString>("expected"); // "kind id", or "" for an invalid entry

    QTest::newRow("clip") << 101 << Qorm::ClipAssetType << "clip 11";
    QTest::newRow("image") << 201 << Qorm::ImageAssetType << "image 21";
    QTest::newRow("file") << 301 << Qorm::FileAssetType << "file 31";
    QTest::newRow("clip asset without clip") << 105 << Qorm::ClipAssetType << "";
    QTest::newRow("clip that does not load") << 106 << Qorm::ClipAssetType << "";
    QTest::newRow("image asset without image") << 202 << Qorm::ImageAssetType << "";
    QTest::newRow("file asset without file") << 302 << Qorm::FileAssetType << "";
    // The type passed in decides where to look. Asset 101 has a valid clip, but asked for as an
    // image, a sequence or an unknown kind it gives an invalid entry and does not fall back to the
    // clip.
    QTest::newRow("clip asset asked as an image") << 101 << Qorm::ImageAssetType << "";
    QTest::newRow("sequence") << 101 << Qorm::SequenceAssetType << "";
    QTest::newRow("unknown") << 101 << Qorm::UnknownAssetType << "";
}

void TestAssetCollectionsPanel::entryForAsset()
{
    QFETCH(int, assetId);
    QFETCH(Qorm::AssetDataType, type);
    QFETCH(QString, expected);

    const AssetEntry entry = AssetCollections::getEntryForAsset(assetId, type);
    // Stays null when the entry holds nothing, and a null QString compares equal to the empty text
    // of the invalid rows.
    QString found;
    if (entry.hasValidClip())
        found = QStringLiteral("clip %1").arg(entry.clip->clipID());
    else if (entry.hasValidImage())
        found = QStringLiteral("image %1").arg(entry.image->imageID());
    else if (entry.hasValidFile())
        found = QStringLiteral("file %1").arg(entry.file->fileID());
    QCOMPARE(found, expected);
    QCOMPARE(entry.isValid(), !expected.isEmpty());
}

// Nests a grid in a row in the outer layout to show that clearing goes all the way down. The
// guards are checked with no event loop in between, so the inner layouts must be deleted
// immediately, while the layout passed in survives and stays installed on its widget.
void TestAssetCollectionsPanel::clearLayout()
{
    QWidget host;
    auto *outer = new QVBoxLayout(&host);
    auto *row = new QHBoxLayout();
    QPointer<QGridLayout> grid = new QGridLayout();
    row->addLayout(grid);
    outer->addLayout(row);
    outer->addLayout(new QVBoxLayout());
    QPointer<QHBoxLayout> rowGuard = row;

    AssetCollections::clearLayout(outer);
    QCOMPARE(outer->count(), 0);
    QVERIFY(!rowGuard);
    QVERIFY(!grid);
    QCOMPARE(host.layout(), outer);

    // An item that is no layout is left alone.
    QLabel label;
    // A widget item does not own its widget, so both can live on the stack here. Clearing must
    // neither delete the label nor detach it.
    QWidgetItem item(&label);
    AssetCollections::clearLayout(&item);
    QCOMPARE(item.widget(), &label);
}

void TestAssetCollectionsPanel::removeButton()
{
    // The button comes without a parent, so the caller owns it until it is put into a layout or
    // given one.
    std::unique_ptr<AssetCollections::AssetRemoveButton> button(AssetCollections::createRemoveButton(11, 101));
    QVERIFY(!button->parent());
    QCOMPARE(button->collectionId(), 11);
    QCOMPARE(button->assetId(), 101);
    QVERIFY(!button->isCheckable());
    QVERIFY(!button->isChecked());
    QVERIFY(button->autoExclusive());
    // The fixture's pictures are told apart by colour, so one pixel is enough to show which
    // resource was loaded for each of the three button states.
    const auto colourOf = [](const QPixmap &pixmap) { return pixmap.toImage().pixelColor(0, 0); };
    QCOMPARE(colourOf(button->image()), FixtureResources::colour(QStringLiteral(":/buttons/remove")));
    QCOMPARE(colourOf(button->hoverImage()), FixtureResources::colour(QStringLiteral(":/buttons/remove_hover")));
    QCOMPARE(colourOf(button->pressedImage()), FixtureResources::colour(QStringLiteral(":/buttons/remove_on")));
}

// Supplies a main with a QApplication, which the widgets need. The include after it brings in the
// meta-object code of the Q_OBJECT classes defined in this source file.
QTEST_MAIN(TestAssetCollectionsPanel)
#include "tst_asset_collections_panel.moc"
