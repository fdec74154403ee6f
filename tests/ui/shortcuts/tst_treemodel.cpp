// The shortcut tree model over a sandbox: groups and commands, what each role gives, and the
// reset after every change of the sandbox.
#include "FixtureResources.h"
#include "ShortCutsTestSupport.h"

#include "ui/shortcuts/ShortCutTreeModel.h"
#include "ui/shortcuts/ShortCuts.h"
#include "ui/shortcuts/ShortCutsSandbox.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QtTest>

namespace {

// Reads column 0 of the direct children, one level deep; an invalid parent means the top level. A
// row without a value for the role still adds an entry, since toString() turns it into an empty
// string, so the list is always as long as the row count.
QStringList childTexts(const QAbstractItemModel &model, const QModelIndex &parent, int role = Qt::DisplayRole)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts << model.index(row, 0, parent).data(role).toString();
    return texts;
}

} // namespace

class TestShortCutTreeModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void unbound();
    void groupsAndCommands();
    void rolesAndFlags_data();
    void rolesAndFlags();
    void commandWithoutPicture();
    void indexFromId_data();
    void indexFromId();
    void resetAfterEveryChange();
    void deeperIds();

private:
    LocalSettings m_settings;
    std::unique_ptr<ShortCutsSandbox> m_sandbox;
    // Declared after the sandbox and before the tester, because members are destroyed in reverse:
    // first the tester that watches the model, then the model, then the sandbox the model is bound
    // to.
    std::unique_ptr<ShortCutTreeModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestShortCutTreeModel::initTestCase()
{
    QVERIFY(m_settings.isValid());
    FixtureResources::install();
}

void TestShortCutTreeModel::init()
{
    // The tester watches the model of the previous test, so it has to go before the next line
    // replaces that model.
    m_tester.reset();
    // The previous model dies here, while the sandbox it was bound to still exists. That sandbox
    // is replaced further down, when the model at hand is not bound yet.
    m_model = std::make_unique<ShortCutTreeModel>();
    // Attached before the model gets its sandbox, so the tester also follows the reset that the
    // binding causes. Broken model rules then count as failures of the running test.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    m_sandbox = std::make_unique<ShortCutsSandbox>(nullptr);
    m_model->setShortCuts(m_sandbox.get());
}

void TestShortCutTreeModel::unbound()
{
    // A model of its own, since init() has already bound the member one.
    ShortCutTreeModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 1);
    QVERIFY(!model.index(0, 0).isValid());
    QVERIFY(!model.indexFromId(QStringLiteral("misc/undo")).isValid());
    // Null is an accepted argument and leaves the model as empty as it was before any binding.
    model.setShortCuts(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void TestShortCutTreeModel::groupsAndCommands()
{
    // The groups in id order, then "settings", a command without a group.
    QCOMPARE(childTexts(*m_model, {}), (QStringList {"logging", "markers", "marks", "misc", "playback", "Settings"}));
    QCOMPARE(childTexts(*m_model, {}, Qt::UserRole),
        (QStringList {"logging", "markers", "marks", "misc", "playback", "settings"}));
    // Row 3 follows from the order checked above: logging 0, markers 1, marks 2, misc 3.
    const QModelIndex misc = m_model->index(3, 0);
    QCOMPARE(childTexts(*m_model, misc, Qt::UserRole),
        (QStringList {"misc/decrease_icon_size", "misc/increase_icon_size", "misc/quit", "misc/redo", "misc/refresh",
            "misc/search", "misc/toggle_full_screen", "misc/undo"}));
    QCOMPARE(childTexts(*m_model, misc),
        (QStringList {"Decrease Icon Size", "Increase Icon Size", "Quit", "Redo", "Refresh", "Search",
            "Toggle Full Screen", "Undo"}));
    // Sizes of logging (row 0) and playback (row 4). They are tied to the application's own
    // command list, so a command added to either group changes them. Row 5 is the command
    // "settings", which has no children.
    QCOMPARE(m_model->rowCount(m_model->index(0, 0)), 15);
    QCOMPARE(m_model->rowCount(m_model->index(4, 0)), 11);
    QCOMPARE(m_model->rowCount(m_model->index(5, 0)), 0);
    // The last of the eight rows listed above, misc/undo. Comparing its parent with misc also
    // compares the internal data of the two indexes, so parent() and index() have to build a
    // group's index the same way.
    const QModelIndex undo = m_model->index(7, 0, misc);
    QCOMPARE(m_model->parent(undo), misc);
    QVERIFY(!m_model->parent(misc).isValid());
    QCOMPARE(m_model->columnCount(misc), 1);
}

void TestShortCutTreeModel::rolesAndFlags_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("leaf");
    // Resource path whose colour the icon must show. The group's row leaves it empty, as the test
    // then expects no decoration at all.
    QTest::addColumn<QString>("picture");
    QTest::newRow("command") << "misc/undo"
                             << "Undo" << true << ":/icons/icon_undo";
    QTest::newRow("command without group") << "settings"
                                           << "Settings" << true << ":/icons/cogs";
    QTest::newRow("group") << "playback"
                           << "playback" << false << "";
}

void TestShortCutTreeModel::rolesAndFlags()
{
    QFETCH(QString, id);
    QFETCH(QString, display);
    QFETCH(bool, leaf);
    QFETCH(QString, picture);
    const QModelIndex index = m_model->indexFromId(id);
    QVERIFY(index.isValid());
    QCOMPARE(index.data(Qt::DisplayRole).toString(), display);
    // The user role gives back the full id, the same string indexFromId() took, whereas the
    // display text differs for commands: "misc/undo" shows as "Undo".
    QCOMPARE(index.data(Qt::UserRole).toString(), id);
    QVERIFY(!index.data(Qt::ToolTipRole).isValid());
    QVERIFY(!index.data(Qt::EditRole).isValid());
    if (leaf) {
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        // The middle pixel of a 16 x 16 rendering stands for the whole picture, compared with the
        // colour the fixture names for that path.
        const QImage image = icon.pixmap(QSize(16, 16)).toImage();
        QCOMPARE(image.pixelColor(8, 8), FixtureResources::colour(picture));
        QCOMPARE(m_model->flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    } else {
        QVERIFY(!index.data(Qt::DecorationRole).isValid());
        // Groups can be neither selected nor used.
        QCOMPARE(m_model->flags(index), Qt::NoItemFlags);
    }
    // The invalid index is checked for each data row, as it must give neither a value nor flags.
    QVERIFY(!m_model->data(QModelIndex(), Qt::DisplayRole).isValid());
    QCOMPARE(m_model->flags(QModelIndex()), Qt::NoItemFlags);
}

// A command without a picture shows a transparent one of 20 x 20, so its text lines up.
void TestShortCutTreeModel::commandWithoutPicture()
{
    ShortCut added(keyList("F7"), nullptr);
    added.commandId = QStringLiteral("misc/plain");
    added.commandName = QStringLiteral("Plain");
    m_sandbox->setShortCut(added);
    // Looked up after setShortCut(), because that call resets the model and indexes taken earlier
    // would no longer hold.
    const QModelIndex index = m_model->indexFromId(QStringLiteral("misc/plain"));
    QCOMPARE(index.data().toString(), QStringLiteral("Plain"));
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    // The icon has to exist although nothing can be seen in it: a null icon would reserve no space
    // in front of the text.
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize> {QSize(20, 20)});
    const QImage image = icon.pixmap(QSize(20, 20)).toImage();
    QCOMPARE(qAlpha(image.pixel(10, 10)), 0);
}

void TestShortCutTreeModel::indexFromId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("valid");
    // The -1 of the invalid rows is never compared, as the test returns before it looks at the
    // row.
    QTest::addColumn<int>("row");
    // Empty for the top level: the parent is then an invalid index, whose data converts to an
    // empty string.
    QTest::addColumn<QString>("parentId");
    QTest::newRow("command") << "misc/undo" << true << 7 << "misc";
    QTest::newRow("group") << "misc" << true << 3 << "";
    QTest::newRow("command without group") << "settings" << true << 5 << "";
    // The root: an index that stands for no row.
    QTest::newRow("empty") << "" << true << 0 << "";
    QTest::newRow("unknown") << "misc/nothing" << false << -1 << "";
    // Ids are matched with their case, so "MISC/undo" finds nothing although "misc/undo" exists.
    QTest::newRow("other case") << "MISC/undo" << false << -1 << "";
}

void TestShortCutTreeModel::indexFromId()
{
    QFETCH(QString, id);
    QFETCH(bool, valid);
    QFETCH(int, row);
    QFETCH(QString, parentId);
    const QModelIndex index = m_model->indexFromId(id);
    QCOMPARE(index.isValid(), valid);
    if (!valid)
        return;
    QCOMPARE(index.row(), row);
    QCOMPARE(index.column(), 0);
    QCOMPARE(index.data(Qt::UserRole).toString(), id);
    QCOMPARE(m_model->parent(index).data(Qt::UserRole).toString(), parentId);
}

void TestShortCutTreeModel::resetAfterEveryChange()
{
    // Created after init() has bound the model, so the reset of that first binding is not in the
    // counts below.
    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    // This record is used twice: to rename the command now, and to bring it back after its
    // removal.
    ShortCut undo = m_sandbox->getShortCut(QStringLiteral("misc/undo"));
    undo.commandName = QStringLiteral("Take back");
    m_sandbox->setShortCut(undo);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m_model->indexFromId(QStringLiteral("misc/undo")).data().toString(), QStringLiteral("Take back"));
    m_sandbox->removeShortCut(QStringLiteral("misc/undo"));
    QCOMPARE(resets.count(), 2);
    QVERIFY(!m_model->indexFromId(QStringLiteral("misc/undo")).isValid());
    // Binding again rebuilds once and stays connected once.
    m_model->setShortCuts(m_sandbox.get());
    QCOMPARE(resets.count(), 3);
    m_sandbox->setShortCut(undo);
    // One more than after the second binding. Had that binding added a second connection, this
    // single change would have made it 5.
    QCOMPARE(resets.count(), 4);
    // Changes in place through the map are not followed.
    m_sandbox->getShortCutMap()[QStringLiteral("misc/redo")].commandName = QStringLiteral("Again");
    QCOMPARE(resets.count(), 4);
}

void TestShortCutTreeModel::deeperIds()
{
    // The first two share the group a/b inside a, "a/e" puts a command beside that group, and the
    // last has empty parts at the start, in the middle and at the end.
    for (const char *id : {"a/b/c", "a/b/d", "a/e", "/f//g/"}) {
        ShortCut added(keyList("F7"), nullptr);
        added.commandId = QString::fromLatin1(id);
        // The upper-case name tells commands from groups in the lists below, where a group shows
        // its path in lower case.
        added.commandName = QString::fromLatin1(id).toUpper();
        m_sandbox->setShortCut(added);
    }
    const QModelIndex a = m_model->indexFromId(QStringLiteral("a"));
    // A nested group shows its whole path, "a/b" and not "b", while the command beside it shows
    // its name.
    QCOMPARE(childTexts(*m_model, a), (QStringList {"a/b", "A/E"}));
    QCOMPARE(childTexts(*m_model, m_model->indexFromId(QStringLiteral("a/b"))), (QStringList {"A/B/C", "A/B/D"}));
    // Empty parts are left out of the path.
    QVERIFY(m_model->indexFromId(QStringLiteral("f/g")).isValid());
    // "f" stands before "a" because the order follows the ids as given, and the slash that
    // "/f//g/" starts with sorts before letters.
    QCOMPARE(childTexts(*m_model, {}).first(), QStringLiteral("f"));
}

QTEST_MAIN(TestShortCutTreeModel)
#include "tst_treemodel.moc"
