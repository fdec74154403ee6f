// The flat browser model over a store the test fills: the model (and the sort model over it)
// checked by Qt's model tester while rows come and go and the template changes; the roles, the
// tooltip, the header, the sort descriptions, row removal and drops.
#include "BrowserRows.h"
#include "PinnedTimeZone.h"
#include "StandInTemplates.h"

#include "model/browser/MediaMetaDataAssetModel.h"
#include "model/browser/MediaMetaDataSortModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace BrowserRows;

namespace {

// The asset ID is 1000 above the clip ID, so the two cannot be mistaken for each other: clip 70
// has asset 1070, which the tooltip test expects. The file shares the clip's ID.
ClipRecord clipRecord(int id, const QString &name, qint64 size = 2048)
{
    ClipRecord spec;
    spec.clipId = id;
    spec.assetId = 1000 + id;
    spec.name = name;
    spec.file.fileId = id;
    spec.file.size = size;
    return spec;
}

// clipData() sets the asset ID but leaves out the clip ID of the asset data, so it is added here
// before the clip is built.
Qorm::ClipPtr clipOf(const ClipRecord &spec)
{
    Qorm::ClipData data = clipData(spec);
    data.assetData().setClipID(spec.clipId);
    return Qorm::ClipPtr(new Qorm::Clip(data, false));
}

// The caller owns the new entry until it passes it to TestStore::add().
AssetEntry *clipEntry(int id, const QString &name, qint64 size = 2048)
{
    return entryOf(clipOf(clipRecord(id, name, size)));
}

// Reads the names through the model's indexes, whereas storeNames() asks the store's entries
// directly. Comparing both with one list shows that model and store agree.
QStringList namesOf(const MediaMetaDataModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.displayName(model.index(row, MediaMetaDataModel::NameColumn));
    return names;
}

QStringList storeNames(AssetDataStore &store)
{
    QStringList names;
    for (AssetEntry *entry : store.entries())
        names << entry->getName();
    return names;
}

// What a removal or insertion signal named: first and last.
QList<QPair<int, int>> ranges(const QSignalSpy &spy)
{
    // The row and column signals of QAbstractItemModel carry parent, first and last, so the range
    // is in arguments 1 and 2. Both ends are inclusive: two columns inserted at 22 give {22, 23}.
    QList<QPair<int, int>> result;
    for (const QList<QVariant> &arguments : spy)
        result << qMakePair(arguments.at(1).toInt(), arguments.at(2).toInt());
    return result;
}

using Ranges = QList<QPair<int, int>>;

} // namespace

// Test data columns and QFETCH need a metatype for their type. The macro has to stand at global
// scope, hence after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Ranges)

class TestAssetModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void followsStore_data();
    void followsStore();
    void templateColumns_data();
    void templateColumns();
    void roles_data();
    void roles();
    void unusableRows();
    void localTimesFollowTheAsset();
    void toolTip_data();
    void toolTip();
    void headerData_data();
    void headerData();
    void columnDescription_data();
    void columnDescription();
    void customColumnLookups();
    void entryCarriesMediaSpace();
    void removeRows_data();
    void removeRows();
    void dropMimeData_data();
    void dropMimeData();
    void setDataChangesNothing();
    void nullStoreResets();
    void dataChangedOfNegativeRow();

private:
    StandInTemplates::Service m_service;
    // Holds the real files that roles() and toolTip() create; the directory goes away with the
    // test object.
    QTemporaryDir m_files;
};

void TestAssetModel::initTestCase()
{
    QVERIFY(m_files.isValid());
    // A failure here keeps QtTest from running any of the test functions, which all count on a
    // template service.
    QVERIFY(m_service.start());
}

void TestAssetModel::cleanupTestCase()
{
    m_service.stop();
}

void TestAssetModel::init()
{
    // QtTest calls init() before each data row too, so a row that switches templates cannot affect
    // the next. Template 4 gives two custom columns, reporter and shot_date, which makes 22 + 2 =
    // 24 columns in all.
    StandInTemplates::Service::use(4);
}

void TestAssetModel::followsStore_data()
{
    // The sign carries the order: a negative number means that column, descending. Column 0 has no
    // negative, so the name column can only be sorted ascending here.
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("excludeSubclips");

    QTest::newRow("by name") << int(MediaMetaDataModel::NameColumn) << false;
    QTest::newRow("by size, descending") << -int(MediaMetaDataModel::SizeColumn) << false;
    // Column 22 is the first custom one, the reporter of template 4. It disappears during the test
    // when the template changes to 0, while the sort model is still sorting by it.
    QTest::newRow("by custom column") << 22 << false;
    QTest::newRow("by name, subclips hidden") << int(MediaMetaDataModel::NameColumn) << true;
}

// Qt's tester aborts the test at the first inconsistent signal or answer of either model.
void TestAssetModel::followsStore()
{
    QFETCH(int, sortColumn);
    QFETCH(bool, excludeSubclips);
    // Locals are destroyed in reverse order, so the testers and the sort model go before the
    // model, and the model before the store it points to.
    TestStore store;
    store.setExcludeSubclips(excludeSubclips);
    MediaMetaDataAssetModel model;
    model.setViewMode(MediaMetaDataModel::DetailsViewMode);
    // Both testers are attached while the models are still empty, so they see the store being set
    // and every later change.
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    MediaMetaDataSortModel sorted;
    sorted.setSourceModel(&model);
    QAbstractItemModelTester sortTester(&sorted, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sorted.sort(qAbs(sortColumn), sortColumn < 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    model.setStore(&store);

    const QStringList names = {"Echo", "Charlie", "Alpha", "Delta", "Bravo"};
    QList<Qorm::ClipPtr> clips;
    // The five clips get IDs 10 to 14 and sizes 1000 to 5000. The reporters are the names in
    // reverse, so Echo gets Bravo and Charlie gets Delta; sorting by reporter thus differs from
    // sorting by name.
    for (int i = 0; i < names.size(); ++i) {
        ClipRecord spec = clipRecord(10 + i, names.at(i), 1000 * (i + 1));
        spec.custom = {{"reporter", names.at(names.size() - 1 - i)}};
        // Clip 3 is not in the store; a parent ID other than -1 is enough to make a subclip.
        spec.virtualParentClipId = i == 1 ? 3 : -1; // Charlie is a subclip
        clips << clipOf(spec);
        store.add(entryOf(clips.last()));
    }
    store.add(entryOf(makeImage(30, FileRecord())));
    store.add(entryOf(makeSequence({clips.first()}, Qorm::Sequence::SEQUENCE_CAPTURE, QStringLiteral("Cut"))));
    QCOMPARE(model.rowCount(), 7);
    // The source model still has all 5 clips, the image and the sequence. Only the sort model
    // leaves the subclip out, which gives 6.
    QCOMPARE(sorted.rowCount(), excludeSubclips ? 6 : 7);

    // A change of a name re-sorts the rows.
    clips.at(2)->setClipName(QStringLiteral("Zulu"), Database::NoUpdate);
    // The test announces the change to the store itself. Entries keep the order in which they were
    // added, so entry 2 is the clip that was Alpha.
    store.onEntryChanged(store.entry(2), Qorm::FieldClipName);
    QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("Zulu"));
    if (sortColumn == MediaMetaDataModel::NameColumn) {
        QStringList shown;
        for (int row = 0; row < sorted.rowCount(); ++row)
            shown << sorted.index(row, 0).data().toString();
        QVERIFY(shown.contains(QStringLiteral("Zulu")));
        // The comparison is strict, as std::is_sorted needs, and follows the locale. Equal
        // neighbours would still count as sorted.
        QVERIFY(std::is_sorted(shown.begin(), shown.end(),
            [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; }));
    }

    // The templates change while rows are present: template 5 has one custom column, 0 has none
    // and 4 has two, so the counts are 23, 22 and 24.
    StandInTemplates::Service::use(5);
    QCOMPARE(model.columnCount(), 23);
    StandInTemplates::Service::use(0);
    QCOMPARE(model.columnCount(), 22);
    // Template 6 has as many custom columns as 4 but other fields. Nothing is compared between the
    // two switches; the testers alone watch them.
    StandInTemplates::Service::use(6);
    StandInTemplates::Service::use(4);
    QCOMPARE(model.columnCount(), 24);

    // Rows leave in three ways: by position, by entry and through the model. From 7 rows, one, one
    // and two are taken, which leaves 3.
    store.remove(0);
    store.removeEntry(store.entry(store.count() - 1));
    // By now the rows are Charlie, Zulu, Delta, Bravo and the image, so this takes Zulu and Delta
    // out of the middle.
    QVERIFY(model.removeRows(1, 2));
    QCOMPARE(model.rowCount(), 3);
    // Adding and clearing are repeated in list mode, since the view mode may change what the model
    // answers.
    model.setViewMode(MediaMetaDataModel::ListViewMode);
    store.add(clipEntry(40, QStringLiteral("Foxtrot")));
    store.clear();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(sorted.rowCount(), 0);
    // A cleared store is still connected: a new entry has to reach both models again.
    store.add(clipEntry(41, QStringLiteral("Golf")));
    QCOMPARE(sorted.rowCount(), 1);
    model.setStore(nullptr);
    QCOMPARE(sorted.rowCount(), 0);
}

void TestAssetModel::templateColumns_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("titles");
    // The ranges are first and last column, both inclusive, in the order of the signals; an empty
    // list means that no such signal may come.
    QTest::addColumn<Ranges>("inserted");
    QTest::addColumn<Ranges>("removed");

    // Template 4's map field makes no column.
    QTest::newRow("none to text, map and date")
        << 0 << 4 << QStringList {"REPORTER", "SHOT_DATE"} << Ranges {{22, 23}} << Ranges {};
    // Only the count decides what is removed: of columns 22 and 23 the last one goes, and column
    // 22 stays and takes the new title.
    QTest::newRow("two fields to one") << 4 << 5 << QStringList {"WEATHER"} << Ranges {} << Ranges {{23, 23}};
    // With two fields before and after, no column is inserted or removed although both titles
    // change.
    QTest::newRow("same count, other fields") << 4 << 6 << QStringList {"MOOD", "CREW"} << Ranges {} << Ranges {};
    QTest::newRow("to no template") << 4 << 0 << QStringList {} << Ranges {} << Ranges {{22, 23}};
    // One column grows to two, so only 23 is new; column 22 is kept under another title.
    QTest::newRow("one to two") << 5 << 6 << QStringList {"MOOD", "CREW"} << Ranges {{23, 23}} << Ranges {};
}

void TestAssetModel::templateColumns()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, titles);
    QFETCH(Ranges, inserted);
    QFETCH(Ranges, removed);
    // The first template is set before the model exists, so the model starts with its columns and
    // the spies record only the second switch.
    StandInTemplates::Service::use(from);
    MediaMetaDataAssetModel model;
    model.setViewMode(MediaMetaDataModel::DetailsViewMode);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy insertedSpy(&model, &QAbstractItemModel::columnsInserted);
    QSignalSpy removedSpy(&model, &QAbstractItemModel::columnsRemoved);
    // The checks follow without running the event loop here, so the model must have taken in the
    // new template by the time this call returns.
    StandInTemplates::Service::use(to);
    QCOMPARE(ranges(insertedSpy), inserted);
    QCOMPARE(ranges(removedSpy), removed);
    QCOMPARE(model.columnCount(), 22 + titles.size());
    QCOMPARE(model.customColumnCount(), titles.size());
    QCOMPARE(model.fixedColumnCount(), 22);
    QStringList shown;
    // Reads the titles from section 22, the first after the fixed columns, to the end. A column
    // that was kept but not retitled would show up here.
    for (int column = 22; column < model.columnCount(); ++column)
        shown << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(shown, titles);
}

void TestAssetModel::roles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<QVariant>("expected");

    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    const int centre = int(Qt::AlignHCenter | Qt::AlignVCenter);
    // LOCAL is a placeholder: the path in the temporary directory is known only at run time, and
    // roles() puts it in.
    QTest::newRow("clip local path") << "local clip" << 0 << int(LocalFilePathRole) << QVariant("LOCAL");
    QTest::newRow("image local path") << "image" << 0 << int(LocalFilePathRole) << QVariant(QString());
    QTest::newRow("clip status") << "clip" << 3 << int(StatusRole) << QVariant(uint(1));
    // A plain clip has status 1 in the row above; recording adds 0x20, which gives 0x21.
    QTest::newRow("recording status") << "recording" << 0 << int(StatusRole) << QVariant(uint(0x21));
    QTest::newRow("marker colour") << "marker" << 0 << int(ColourRole) << QVariant(QColor(Qt::red));
    QTest::newRow("log entry") << "log entry" << 0 << int(LogEntryRole) << QVariant(true);
    // A marker also lies on a clip and has an ID of its own, yet it must not be reported as a log
    // entry.
    QTest::newRow("marker is no log entry") << "marker" << 0 << int(LogEntryRole) << QVariant(false);
    QTest::newRow("clip is no log entry") << "clip" << 0 << int(LogEntryRole) << QVariant(false);
    QTest::newRow("image extension") << "image" << 5 << int(ExtensionRole) << QVariant("png");
    QTest::newRow("sequence has sequence") << "sequence" << 0 << int(HasSequenceRole) << QVariant(true);
    QTest::newRow("clip has no sequence") << "clip" << 0 << int(HasSequenceRole) << QVariant(false);
    // roles() gives its sequence the status LOCKED_BY_ME, which the role reports as 2. A clip has
    // no lock and reports 0.
    QTest::newRow("locked sequence") << "sequence" << 0 << int(SequenceLockStatusRole) << QVariant(2);
    QTest::newRow("clip lock status") << "clip" << 0 << int(SequenceLockStatusRole) << QVariant(0);
    QTest::newRow("name aligned left") << "clip" << 0 << int(Qt::TextAlignmentRole) << QVariant(left);
    QTest::newRow("size aligned right") << "clip" << 1 << int(Qt::TextAlignmentRole) << QVariant(right);
    QTest::newRow("resolution centred") << "clip" << 2 << int(Qt::TextAlignmentRole) << QVariant(centre);
    QTest::newRow("directory aligned left") << "clip" << 12 << int(Qt::TextAlignmentRole) << QVariant(left);
    QTest::newRow("file name aligned left") << "clip" << 13 << int(Qt::TextAlignmentRole) << QVariant(left);
    QTest::newRow("comment aligned left") << "clip" << 16 << int(Qt::TextAlignmentRole) << QVariant(left);
    QTest::newRow("custom centred") << "clip" << 22 << int(Qt::TextAlignmentRole) << QVariant(centre);
    // The default size of clipRecord() is 2048 bytes, and 2048 / 1024 is 2.00.
    QTest::newRow("display of size") << "clip" << 1 << int(Qt::DisplayRole) << QVariant("2.00 KB");
    QTest::newRow("display of custom") << "clip" << 22 << int(Qt::DisplayRole) << QVariant("Ann");
    // This row and the two after it expect an empty variant, which an invalid index would give as
    // well. The row count check in roles() rules that out.
    QTest::newRow("no decoration past name") << "clip" << 1 << int(Qt::DecorationRole) << QVariant();
    QTest::newRow("unknown role") << "clip" << 0 << int(Qt::UserRole + 1) << QVariant();
    QTest::newRow("edit role") << "clip" << 0 << int(Qt::EditRole) << QVariant();
}

void TestAssetModel::roles()
{
    QFETCH(QString, kind);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(QVariant, expected);
    const QString local = m_files.filePath(QStringLiteral("local.mov"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file stays empty, as only its path is compared.
    file.close();
    ClipRecord spec = clipRecord(50, QStringLiteral("Interview"));
    spec.custom = {{"reporter", "Ann"}};
    if (kind == QLatin1String("local clip"))
        spec.file.localPath = local;
    spec.recording = kind == QLatin1String("recording");
    // The clip is made for every kind; the sequence, the log entry and the marker are built on it,
    // and only the image does without.
    const Qorm::ClipPtr clip = clipOf(spec);
    AssetEntry *entry = nullptr;
    if (kind == QLatin1String("image")) {
        FileRecord image;
        image.type = Util::FileType::fromSuffix(QStringLiteral("png"));
        entry = entryOf(makeImage(51, image));
    } else if (kind == QLatin1String("sequence")) {
        const Qorm::SequencePtr sequence
            = makeSequence({clip}, Qorm::Sequence::SEQUENCE_CAPTURE, QStringLiteral("Cut"));
        sequence->setLockStatus(Qorm::Sequence::LOCKED_BY_ME);
        entry = entryOf(sequence);
    } else if (kind == QLatin1String("log entry")) {
        // An in and an out time make this a log entry, whereas the marker below has a single time
        // and a colour.
        entry = new AssetEntry(clip, 7, QStringLiteral("Goal"), tc(10, 0, 2), tc(10, 0, 4), QString(), QString());
    } else if (kind == QLatin1String("marker")) {
        entry = new AssetEntry(clip, 8, QStringLiteral("Flag"), tc(10, 0, 3), QColor(Qt::red));
    } else {
        entry = entryOf(clip);
    }
    // Puts the real path in place of the placeholder from the data row, in the absolute form that
    // the model is expected to give.
    if (expected == QVariant("LOCAL"))
        expected = QFileInfo(local).absoluteFilePath();
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    // The entry is added after the store is set, so the row has to arrive through the store's
    // signals.
    store.add(entry);
    // Without a row the index below would be invalid, and the data rows that expect nothing would
    // pass for the wrong reason.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, column).data(role), expected);
}

// A row whose asset went invalid unannounced, an index of another model and one past the rows
// give nothing and the accessors' defaults.
void TestAssetModel::unusableRows()
{
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    const Qorm::ClipPtr clip = clipOf(clipRecord(60, QStringLiteral("Gone")));
    store.add(entryOf(clip));
    // The clip becomes invalid after it was added and nobody tells the store, so the row is still
    // there and the model has to check the asset on each request.
    clip->makeInvalid();
    QStandardItemModel other(3, 3);
    // Row 0 and column 0 exist in the model under test too, so the numbers alone do not give this
    // index away; the model has to compare the index's model with itself.
    const QModelIndex foreign = other.index(0, 0);
    for (const QModelIndex &index : {model.index(0, 0), foreign, model.index(5, 0)}) {
        QCOMPARE(model.data(index, Qt::DisplayRole), QVariant());
        QCOMPARE(model.data(index, Qt::ToolTipRole), QVariant());
        QCOMPARE(model.displayName(index), QString());
        QCOMPARE(model.fileSize(index), qint64(0));
        // Width and height use -1 for unknown, while file size and status fall back to 0.
        QCOMPARE(model.frameWidth(index), -1);
        QCOMPARE(model.frameHeight(index), -1);
        QVERIFY(!model.captured(index).isValid());
        QVERIFY(model.timecodeStart(index).isNull());
        QCOMPARE(model.status(index), 0);
        QCOMPARE(model.backups(index), QStringList());
    }
    QVERIFY(!model.entry(foreign).isValid());
    QVERIFY(!model.entry(model.index(5, 0)).asset());
}

// The entry keeps its local times until its asset changes.
void TestAssetModel::localTimesFollowTheAsset()
{
    // In a POSIX zone string the sign is reversed, so -1 means one hour ahead of UTC, with no
    // summer time. The expected hours thus hold on any machine.
    PinnedTimeZone zone("ZUR-1");
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    ClipRecord spec = clipRecord(65, QStringLiteral("Times"));
    spec.captured = utc(2024, 1, 2, 10);
    spec.file.modified = utc(2024, 1, 3, 10);
    const Qorm::ClipPtr clip = clipOf(spec);
    store.add(entryOf(clip));
    const QModelIndex index = model.index(0, 0);
    // QDateTime compares instants, so a UTC value and its local form are equal. That is why the
    // time specification and the clock time are checked separately: 10:00 UTC has to read 11:00.
    QCOMPARE(model.captured(index), spec.captured);
    QCOMPARE(model.captured(index).timeSpec(), Qt::LocalTime);
    QCOMPARE(model.captured(index).time(), QTime(11, 0));
    QCOMPARE(model.modified(index).time(), QTime(11, 0));
    spec.captured = utc(2024, 3, 4, 5);
    spec.file.modified = utc(2024, 3, 5, 6);
    Qorm::ClipData changed = clipData(spec);
    // Repeats what clipOf() does, because clipData() leaves this ID out and the new record
    // replaces the old one as a whole.
    changed.assetData().setClipID(spec.clipId);
    clip->update(changed);
    // A replaced record alone keeps the asset's revision; a change through a setter moves it.
    clip->setClipName(QStringLiteral("Times 2"), Database::NoUpdate);
    QCOMPARE(model.captured(index), spec.captured);
    // Now 05:00 UTC reads 06:00, and the modified time below goes from 06:00 to 07:00. Times kept
    // from before the change would still read 11:00.
    QCOMPARE(model.captured(index).time(), QTime(6, 0));
    QCOMPARE(model.modified(index).time(), QTime(7, 0));
}

void TestAssetModel::toolTip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("lines");

    // A placeholder, as in roles_data(): toolTip() replaces the line with the path of the file it
    // creates.
    QTest::newRow("local file") << "local" << QStringList {"LOCAL"};
    // The lines come in a fixed order: online locations, then deleted ones, then the archive, the
    // last two with a suffix.
    QTest::newRow("two spaces, one deleted, one archive")
        << "spaces"
        << QStringList {"Space A/news/a.mov", "Space B/b/a.mov", "Old/c/a.mov [deleted]", "Vault/v/a.mov [archive]"};
    // The space names and paths come from outside the tooltip's markup, so they have to be
    // escaped, while the tooltip's own tags stay as they are.
    QTest::newRow("markup in names") << "markup"
                                     << QStringList {"Space &lt;i&gt;/&lt;b&gt;x&amp;y&lt;/b&gt;.mov",
                                            "Old/&quot;q&quot;.mov [deleted]"};
}

void TestAssetModel::toolTip()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, lines);
    PinnedTimeZone zone("ZUR-1");
    ClipRecord spec = clipRecord(70, QStringLiteral("Interview"));
    // In the pinned zone 23:30 UTC is 00:30 on the next day, so a tooltip that showed UTC would
    // differ in the date as well as the hour.
    spec.file.modified = utc(2024, 2, 3, 23, 30);
    if (kind == QLatin1String("local")) {
        // Angle brackets and an ampersand in a real file name check that the local path is escaped
        // too.
        const QString local = m_files.filePath(QStringLiteral("<b>tip&.mov"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        spec.file.localPath = local;
        lines = QStringList {QFileInfo(local).absoluteFilePath().toHtmlEscaped()};
    } else if (kind == QLatin1String("spaces")) {
        spec.file.online = {spaceLocation(QStringLiteral("Space A"), QStringLiteral("news/a.mov"), 11),
            spaceLocation(QStringLiteral("Space B"), QStringLiteral("b/a.mov"), 12)};
        spec.file.gone = {spaceLocation(QStringLiteral("Old"), QStringLiteral("c/a.mov"), 13)};
        spec.file.archive
            = {spaceLocation(QStringLiteral("Vault"), QStringLiteral("v/a.mov"), 14, QUuid(), spec.file.fileId, true)};
    } else {
        spec.file.online = {spaceLocation(QStringLiteral("Space <i>"), QStringLiteral("<b>x&y</b>.mov"), 11)};
        spec.file.gone = {spaceLocation(QStringLiteral("Old"), QStringLiteral("\"q\".mov"), 13)};
    }
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    store.add(entryOf(clipOf(spec)));
    // The whole text is compared, so the order of the parts and the markup count as well. The IDs
    // follow from clip 70: asset 1000 + 70 and item 70.
    const QString expected = QStringLiteral("<qt><p style='white-space:pre'>Path: ")
        + lines.join(QStringLiteral("<br>")) + QStringLiteral("<br>Last modified: ")
        + spec.file.modified.toLocalTime().toString(Qt::TextDate)
        + QStringLiteral("<br>Asset ID: 1070<br>Item Database ID: 70</p></qt>");
    // Column 3 is not the name column, so the tooltip has to work away from the name as well.
    QCOMPARE(model.index(0, 3).data(Qt::ToolTipRole).toString(), expected);
}

void TestAssetModel::headerData_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("section");
    QTest::addColumn<QVariant>("expected");

    // Only the details mode has titles; the last two rows ask for the same section in icon and
    // list mode and expect nothing.
    const int details = MediaMetaDataModel::DetailsViewMode;
    QTest::newRow("name") << details << int(Qt::Horizontal) << int(Qt::DisplayRole) << 0 << QVariant("Name");
    QTest::newRow("resolution") << details << int(Qt::Horizontal) << int(Qt::DisplayRole) << 2 << QVariant("Res.");
    QTest::newRow("backups") << details << int(Qt::Horizontal) << int(Qt::DisplayRole) << 21 << QVariant("Backups");
    QTest::newRow("first custom") << details << int(Qt::Horizontal) << int(Qt::DisplayRole) << 22
                                  << QVariant("REPORTER");
    QTest::newRow("last custom") << details << int(Qt::Horizontal) << int(Qt::DisplayRole) << 23
                                 << QVariant("SHOT_DATE");
    // Template 4 ends at section 23, so 24 is the first one past the end; with the row below it,
    // this covers both sides of the range.
    QTest::newRow("past custom") << details << int(Qt::Horizontal) << int(Qt::DisplayRole) << 24 << QVariant();
    QTest::newRow("negative") << details << int(Qt::Horizontal) << int(Qt::DisplayRole) << -1 << QVariant();
    QTest::newRow("vertical") << details << int(Qt::Vertical) << int(Qt::DisplayRole) << 0 << QVariant();
    QTest::newRow("tooltip role") << details << int(Qt::Horizontal) << int(Qt::ToolTipRole) << 0 << QVariant();
    QTest::newRow("icon mode") << int(MediaMetaDataModel::IconViewMode) << int(Qt::Horizontal) << int(Qt::DisplayRole)
                               << 0 << QVariant();
    QTest::newRow("list mode") << int(MediaMetaDataModel::ListViewMode) << int(Qt::Horizontal) << int(Qt::DisplayRole)
                               << 0 << QVariant();
}

void TestAssetModel::headerData()
{
    QFETCH(int, mode);
    QFETCH(int, orientation);
    QFETCH(int, role);
    QFETCH(int, section);
    QFETCH(QVariant, expected);
    // No store is set: the titles depend on the view mode and the template alone.
    MediaMetaDataAssetModel model;
    // The data rows keep the enums as plain integers, so they are cast back here and in the next
    // call.
    model.setViewMode(MediaMetaDataModel::ViewMode(mode));
    QCOMPARE(model.headerData(section, Qt::Orientation(orientation), role), expected);
}

void TestAssetModel::columnDescription_data()
{
    QTest::addColumn<int>("column");
    // A description names its column in one of two ways: a fixed column by its search field, a
    // custom one by the field's key with NO_FIELD beside it.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("valid");

    QTest::newRow("name") << 0 << int(Search::CLIPNAME) << QString() << true;
    QTest::newRow("size") << 1 << int(Search::FILE_SIZE) << QString() << true;
    QTest::newRow("media space") << 11 << int(Search::MEDIA_SPACES_NAMES) << QString() << true;
    QTest::newRow("project") << 20 << int(Search::PROJECT) << QString() << true;
    // With neither a search field nor a custom name the description is invalid, so this column
    // cannot be sorted by.
    QTest::newRow("backups have no field") << 21 << int(Search::NO_FIELD) << QString() << false;
    // The description holds the key in lower case, not the title REPORTER that the header shows.
    QTest::newRow("first custom") << 22 << int(Search::NO_FIELD) << "reporter" << true;
    QTest::newRow("second custom") << 23 << int(Search::NO_FIELD) << "shot_date" << true;
}

void TestAssetModel::columnDescription()
{
    QFETCH(int, column);
    QFETCH(int, field);
    QFETCH(QString, custom);
    QFETCH(bool, valid);
    MediaMetaDataAssetModel model;
    const Search::SortDescription description = model.columnDescription(column);
    QCOMPARE(int(description.fixedField), field);
    QCOMPARE(description.customFieldName, custom);
    // A description made from a column starts in ascending order, whatever column it is.
    QCOMPARE(description.order, Qt::AscendingOrder);
    QCOMPARE(description.isValid(), valid);
    // The view finds the column again from the description.
    if (column < 21)
        QCOMPARE(model.columnPosition(description), column);
}

void TestAssetModel::customColumnLookups()
{
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    store.add(clipEntry(80, QStringLiteral("One")));
    // The second field of template 4, hence 22 + 1.
    QCOMPARE(model.customColumn(QStringLiteral("shot_date")), 23);
    QCOMPARE(model.customColumn(QStringLiteral("unknown")), -1);
    QCOMPARE(model.customColumn(QStringLiteral("extra")), -1); // the map field has no column
    // Column 21 is the last fixed one and 22 the first custom one. Both the overload for a number
    // and the one for an index are checked on this border.
    QVERIFY(model.isCustomColumn(22));
    QVERIFY(!model.isCustomColumn(21));
    QVERIFY(model.isCustomColumn(model.index(0, 22)));
    QVERIFY(!model.isCustomColumn(model.index(0, 21)));
    QCOMPARE(model.customData(model.index(0, 23)).key, QStringLiteral("shot_date"));
    // A fixed column has no custom field, so the result comes back with an empty key.
    QCOMPARE(model.customData(model.index(0, 1)).key, QString());
    // An index made before the template lost a column points past the list.
    const QPersistentModelIndex stale = model.index(0, 23);
    // A persistent index is kept up to date by the model and turns invalid when its column goes. A
    // plain index is not, so this one still says column 23 after the switch.
    const QModelIndex before = model.index(0, 23);
    StandInTemplates::Service::use(5);
    QVERIFY(!stale.isValid());
    // Has to come before the call that warns; QtTest also fails the test if the message never
    // appears. The section is 23 - 22 = 1, and template 5 leaves only section 0.
    QTest::ignoreMessage(QtWarningMsg, "MediaMetaDataAssetModel::customData: no header for custom section 1");
    QCOMPARE(model.customData(before).key, QString());
}

void TestAssetModel::entryCarriesMediaSpace()
{
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    store.add(clipEntry(90, QStringLiteral("One")));
    QVERIFY(model.entry(model.index(0, 0)).mediaSpaceUUID.isNull());
    const QUuid space = QUuid::createUuid();
    // Set after the entry was added, so the model has to ask the store at the time of the call
    // instead of keeping an earlier value.
    store.setMediaSpaceUUID(space);
    const AssetEntry copy = model.entry(model.index(0, 4));
    QCOMPARE(copy.mediaSpaceUUID, space);
    QCOMPARE(copy.clip, store.entry(0)->clip);
    // The UUID goes into the copy only. The copy shares its clip with the store's entry, but the
    // entry itself stays as it was.
    QVERIFY(store.entry(0)->mediaSpaceUUID.isNull());
}

void TestAssetModel::removeRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("validParent");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("left");

    const QStringList all = {"A", "B", "C", "D"};
    QTest::newRow("one row") << 1 << 1 << false << true << QStringList {"A", "C", "D"};
    QTest::newRow("a range") << 1 << 2 << false << true << QStringList {"A", "D"};
    QTest::newRow("all rows") << 0 << 4 << false << true << QStringList {};
    // Rows 2 to 6 are asked for and only 2 and 3 exist. The range is not cut to fit: the call is
    // refused and nothing is removed.
    QTest::newRow("range past the end") << 2 << 5 << false << false << all;
    QTest::newRow("row past the end") << 4 << 1 << false << false << all;
    QTest::newRow("negative row") << -1 << 1 << false << false << all;
    QTest::newRow("zero count") << 1 << 0 << false << false << all;
    QTest::newRow("negative count") << 1 << -2 << false << false << all;
    // Rows have no children, so removing below a valid parent is refused although row 0 exists at
    // the top level.
    QTest::newRow("under a row") << 0 << 1 << true << false << all;
}

void TestAssetModel::removeRows()
{
    QFETCH(int, row);
    QFETCH(int, count);
    QFETCH(bool, validParent);
    QFETCH(bool, result);
    QFETCH(QStringList, left);
    TestStore store;
    MediaMetaDataAssetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setStore(&store);
    for (int i = 0; i < 4; ++i)
        store.add(clipEntry(100 + i, QString(QChar('A' + i))));
    // The spy starts after the four entries are in and counts removals alone.
    QSignalSpy removed(&store, &AssetDataStore::entryRemoved);
    // Every refused call has to warn. The message is announced only for those, so a warning on a
    // successful removal is not expected.
    if (!result)
        QTest::ignoreMessage(QtWarningMsg, "can't remove row - no entry at that index");
    QCOMPARE(model.removeRows(row, count, validParent ? model.index(0, 0) : QModelIndex()), result);
    QCOMPARE(storeNames(store), left);
    QCOMPARE(namesOf(model), left);
    // The store signals each entry on its own: removing rows 1 and 2 leaves two names and gives 4
    // - 2 = 2 signals.
    QCOMPARE(removed.count(), 4 - left.size());
}

void TestAssetModel::dropMimeData_data()
{
    QTest::addColumn<QStringList>("formats");
    QTest::addColumn<bool>("urls");
    QTest::addColumn<bool>("result");

    // The answer is false only when there are URLs and no clip ID list. The other rows vary one of
    // the two conditions.
    QTest::newRow("only file URLs") << QStringList {} << true << false;
    QTest::newRow("clip ids") << QStringList {"application/clip.id.list"} << false << true;
    QTest::newRow("clip ids and URLs") << QStringList {"application/clip.id.list"} << true << true;
    // A list of asset IDs does not make up for the missing clip IDs, so the URLs still lead to
    // false.
    QTest::newRow("asset ids and URLs") << QStringList {"application/asset.id.list"} << true << false;
    QTest::newRow("neither") << QStringList {"text/plain"} << false << true;
    // A drop without any data is accepted as well; true does not mean that something was added.
    QTest::newRow("empty") << QStringList {} << false << true;
}

void TestAssetModel::dropMimeData()
{
    QFETCH(QStringList, formats);
    QFETCH(bool, urls);
    QFETCH(bool, result);
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    store.add(clipEntry(110, QStringLiteral("One")));
    store.add(clipEntry(111, QStringLiteral("Two")));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QMimeData data;
    for (const QString &format : formats)
        data.setData(format, "1,2");
    if (urls)
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mov"))});
    QCOMPARE(model.dropMimeData(&data, Qt::CopyAction, 0, 0, QModelIndex()), result);
    // The extra parentheses keep the preprocessor from splitting the list at its comma, as
    // QCOMPARE is a macro. Names, changes and insertions must be the same even where the drop was
    // accepted.
    QCOMPARE(namesOf(model), (QStringList {"One", "Two"}));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(inserted.count(), 0);
}

void TestAssetModel::setDataChangesNothing()
{
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    store.add(clipEntry(120, QStringLiteral("One")));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("Two"), Qt::EditRole));
    QCOMPARE(model.displayName(model.index(0, 0)), QStringLiteral("One"));
    QCOMPARE(changes.count(), 0);
    // setData() refuses edits, and the flags have to say the same, or a view would open an editor
    // for nothing. Dragging stays possible.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsDragEnabled);
    // The invalid index stands for the empty area of a view, which takes drops and nothing else.
    QCOMPARE(model.flags(QModelIndex()), Qt::ItemFlags(Qt::ItemIsDropEnabled));
}

void TestAssetModel::nullStoreResets()
{
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    store.add(clipEntry(130, QStringLiteral("One")));
    // Created after the first store was set, so only the resets from setStore(nullptr) are
    // counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setStore(nullptr);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    // The old store no longer reaches the model.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // The old store is still alive and takes the entry; a connection left over from it would show
    // up as an inserted row.
    store.add(clipEntry(131, QStringLiteral("Two")));
    QCOMPARE(inserted.count(), 0);
    model.setStore(nullptr);
    // Setting null again resets again; the model does not skip it because no store was set.
    QCOMPARE(reset.count(), 2);
}

void TestAssetModel::dataChangedOfNegativeRow()
{
    TestStore store;
    MediaMetaDataAssetModel model;
    model.setStore(&store);
    store.add(clipEntry(140, QStringLiteral("One")));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // The test sends the store's signal itself, with a row that no entry can have. The model has
    // to drop it and must not build a range from invalid indexes.
    emit store.dataChanged(-1);
    QCOMPARE(changes.count(), 0);
    emit store.dataChanged(0);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex(), model.index(0, 0));
    // One signal covers the whole row: from column 0 to 22 + 2 - 1 = 23, custom columns included.
    QCOMPARE(changes.at(0).at(1).toModelIndex(), model.index(0, 23));
    // In Qt an empty role list means that every role may have changed.
    QCOMPARE(changes.at(0).at(2).value<QVector<int>>(), QVector<int>());
}

QTEST_MAIN(TestAssetModel)
#include "tst_assetmodel.moc"
