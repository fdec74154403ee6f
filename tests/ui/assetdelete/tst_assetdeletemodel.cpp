/*
 * Checks how the delete dialog's data is gathered, arranged as a tree and turned back into
 * deletion orders, without a window. Gathering sorts the locations and backups of the assets into
 * records, leaving out online locations that the user may not delete or that are locked. The model
 * builds one of several arrangements from those records, and the ticked rows then fill one
 * configuration for each asset. The expected values are mostly text dumps, so a change in names,
 * order, counts or tick states shows up as a text difference. A row's stored tick and the state it
 * shows can differ, and many checks depend on that.
 */
#include "DeleteFixtures.h"
#include "model/assets/File.h"
#include "ui/assetdelete/AssetDeleteModel.h"
#include "ui/assetdelete/DeleteGathering.h"
#include "ui/assetdelete/DeleteTreeItems.h"

#include <QStandardItemModel>
#include <QtTest>

using namespace AssetDeleteTree;

namespace {

// A disk backup whose tag names no space it came from.
Qorm::BackupLocationData unsourcedBackup()
{
    // The tag still names a RAID, so the backup is placed under that RAID but with an empty space
    // and the type Unknown.
    Qorm::BackupLocationData data(Qorm::DiskBackup, "kb-raid1", "/d", 1, QStringList());
    data.setBackupDatabaseID(200);
    return data;
}

} // namespace

class TestAssetDeleteModel : public QObject
{
    Q_OBJECT

private slots:
    void sizeAndCountFollowTheFirstChild();
    void checkStateCycle();
    void flagsFollowStoredAncestors();
    void proxyAndMetadataNames_data();
    void proxyAndMetadataNames();
    void itemsFillConfigurations();

    void entryDeletionCheck_data();
    void entryDeletionCheck();
    void gatherRecords_data();
    void gatherRecords();
    void gatherLogsLocks();
    void structureTypesAndDeletableSpaces();

    void arrangementTrees_data();
    void arrangementTrees();
    void unsupportedViewGivesClipArrangement();
    void configsFromTicks();
    void checkAllAndGroups();
    void modelWithoutArrangement();
    void headerAndIndexEdges();
};

void TestAssetDeleteModel::sizeAndCountFollowTheFirstChild()
{
    // One asset of 2048 bytes under a plain group. The constructor gives a row its parent and
    // appendChild puts it in the parent's list, so both are done for each row made by hand.
    const AssetEntry entry = fileAsset(1, 2048, {location(1, 10, "A", "", "clipA")});
    ClipsRootItem root;
    auto *group = new ArbitraryItem(&root, "group");
    root.appendChild(group);
    auto *clip = new ClipItem(group, entry);
    group->appendChild(clip);
    clip->appendChild(new ProxyItem(clip, "x", entry));
    clip->appendChild(new MetaDataItem(clip, "x", entry));
    TreeItem *files = clip->findOrAddChild("files");
    files->appendChild(new FileItem(files, entry, {}));

    // The asset row's first child is its proxy row: no size, though its entry has one.
    QCOMPARE(clip->hasSize(), false);
    // Proxy, metadata and file rows count one each and the asset row adds itself: 1 + 1 + 1 + 1 =
    // 4. The "files" group between them adds nothing of its own.
    QCOMPARE(clip->clipCount(), 4);
    QCOMPARE(files->clipCount(), 1);
    QCOMPARE(files->hasSize(), true);
    // The size comes from the asset and not from the locations, of which this row has none.
    QCOMPARE(files->size(), qint64(2048));
    // The question is passed down through first children: the group asks the asset row, which asks
    // its proxy row, and that one has no size.
    QCOMPARE(group->hasSize(), false);

    auto *empty = new ArbitraryItem(&root, "empty");
    root.appendChild(empty);
    QCOMPARE(empty->hasSize(), false);
    QCOMPARE(empty->size(), qint64(0));
    // Made once, then found: the calls go in their own statements, as the compiler may evaluate
    // a comparison's two sides in either order.
    TreeItem *made = empty->findOrAddChild("a");
    QCOMPARE(empty->childNamed("a"), made);
    QCOMPARE(empty->findOrAddChild("a"), made);
    QCOMPARE(empty->children().size(), 1);
    // Names are compared with regard to case, so "A" is not "a".
    QCOMPARE(empty->childNamed("A"), nullptr);
}

void TestAssetDeleteModel::checkStateCycle()
{
    ClipsRootItem root;
    auto *group = new ArbitraryItem(&root, "group");
    root.appendChild(group);
    TreeItem *child = group->findOrAddChild("child");
    child->setCheckState(Qt::Unchecked);
    // data() needs an index only to know the column, so a one-cell model lends one; the rows here
    // belong to no model.
    QStandardItemModel cells(1, 1);
    const QModelIndex column0 = cells.index(0, 0);

    // The group's own tick is still set. It reads as partial because the child below it is
    // unticked, and nothing is stored by reading.
    QCOMPARE(group->data(column0, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    // A click on a row that reads as partial sends "checked" and unchecks it.
    QVERIFY(group->setData(Qt::CheckStateRole, int(Qt::Checked)));
    QCOMPARE(group->checkState(), int(Qt::Unchecked));
    // The group is stored as unticked now, so the same value ticks it this time. The child stays
    // unticked throughout, and so the group reads as partial again.
    QVERIFY(group->setData(Qt::CheckStateRole, int(Qt::Checked)));
    QCOMPARE(group->checkState(), int(Qt::Checked));
    QCOMPARE(group->data(column0, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    QCOMPARE(child->checkState(), int(Qt::Unchecked));
    // Other roles are refused and leave the stored tick alone.
    QVERIFY(!group->setData(Qt::DisplayRole, int(Qt::Unchecked)));
    QCOMPARE(group->checkState(), int(Qt::Checked));
}

void TestAssetDeleteModel::flagsFollowStoredAncestors()
{
    AssetDeleteModel model(sampleGathering(), ClipView, DeleteAllFlag);
    // In the clip arrangement the assets are the top rows; below the first, row 0 is the metadata
    // and row 1 the online group.
    const QModelIndex clip = model.index(0, 0);
    const QModelIndex online = model.index(1, 0, clip);
    QCOMPARE(online.data().toString(), QStringLiteral("Online Storage"));
    const QModelIndex label = model.index(0, 0, online);
    // 49 is selectable 1 + checkable 16 + enabled 32. The other columns have no check box and give
    // 33.
    QCOMPARE(int(model.flags(label)), 49);
    QCOMPARE(int(model.flags(label.siblingAtColumn(1))), 33);

    // A stored partial ancestor disables; one that only reads as partial does not.
    QVERIFY(model.setData(online, int(Qt::PartiallyChecked), Qt::CheckStateRole));
    // Only the enabled bit is gone: 49 - 32 = 17 here, and 33 - 32 = 1 in the next column.
    QCOMPARE(int(model.flags(label)), 17);
    QCOMPARE(int(model.flags(label.siblingAtColumn(2))), 1);
    QVERIFY(model.setData(online, int(Qt::Checked), Qt::CheckStateRole));
    // Unticks a row two levels below the online group. The group now shows partial, but its stored
    // tick is still set, so the rows below it stay enabled.
    QVERIFY(model.setData(model.index(0, 0, label), int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(online.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    QCOMPARE(int(model.flags(label)), 49);
}

void TestAssetDeleteModel::proxyAndMetadataNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("proxy");
    QTest::addColumn<QString>("metadata");
    // Only whether the text is empty matters. Without a text the row carries the asset's name, as
    // under a metadata group; with one it carries the fixed label, as under an asset row. The text
    // itself is not shown.
    QTest::newRow("empty") << QString() << "clipA"
                           << "clipA";
    QTest::newRow("any text") << "Anything"
                              << "Qorm Proxy Files"
                              << "Qorm Metadata";
}

void TestAssetDeleteModel::proxyAndMetadataNames()
{
    QFETCH(QString, given);
    const AssetEntry entry = fileAsset(1, 1, {location(1, 10, "A", "", "clipA")});
    QFETCH(QString, proxy);
    QFETCH(QString, metadata);
    // The name does not depend on a parent, so null will do for it.
    QCOMPARE(ProxyItem(nullptr, given, entry).name(), proxy);
    QCOMPARE(MetaDataItem(nullptr, given, entry).name(), metadata);
}

void TestAssetDeleteModel::itemsFillConfigurations()
{
    const AssetEntry first = fileAsset(1, 1, {location(1, 10, "A", "", "first")});
    const AssetEntry second = fileAsset(2, 1, {location(2, 20, "A", "", "second")});
    // Configurations are found by asset and made when first needed, so they come in the order in
    // which the assets are first met: second, first, third.
    QList<AssetDeleteConfig> configs;
    MetaDataItem(nullptr, QString(), second).addToConfig(configs);
    FileItem(nullptr, first, {location(1, 10, "A", "", "first")}).addToConfig(configs);
    ProxyItem(nullptr, QString(), second).addToConfig(configs);
    // An unticked row adds nothing, so "first" has no proxy in the result.
    ProxyItem unchecked(nullptr, QString(), first);
    unchecked.setCheckState(Qt::Unchecked);
    unchecked.addToConfig(configs);
    // Backups of the other kind are not taken: only the (empty) configuration is made.
    const AssetEntry third = fileAsset(3, 1, {location(3, 30, "A", "", "third")});
    DiskBackupItem(nullptr, third, {tapeBackup("t", "A", {}, 3, 7)}).addToConfig(configs);
    // The tape row takes backup 8 and drops the disk backup 9; the disk row below likewise takes 5
    // and drops 6.
    TapeBackupItem(nullptr, first, {tapeBackup("t", "A", {}, 1, 8), diskBackup("r", "A", 1, 9)}, {})
        .addToConfig(configs);
    DiskBackupItem(nullptr, second, {diskBackup("r", "A", 2, 5), tapeBackup("t", "A", {}, 2, 6)}).addToConfig(configs);
    QCOMPARE(dumpConfigs(configs), QStringLiteral("second metadata proxy disk:5\nfirst file:10 tape:8\nthird"));
}

void TestAssetDeleteModel::entryDeletionCheck_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("lockDays");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("deletable");
    // lockDays: 0 no lock, else the lock ends that many days from now.
    QTest::newRow("own, no rights") << "me" << 0 << false << false << false;
    QTest::newRow("own, own files") << "me" << 0 << true << false << true;
    QTest::newRow("nobody's, own files") << "" << 0 << true << false << true;
    QTest::newRow("another's, own files") << "you" << 0 << true << false << false;
    QTest::newRow("another's, all files") << "you" << 0 << false << true << true;
    // A lock outweighs the rights: even a user who may delete all files is refused until it ends.
    QTest::newRow("locked, all files") << "me" << 2 << true << true << false;
    QTest::newRow("lock run out") << "me" << -2 << true << false << true;
    QTest::newRow("another's, locked") << "you" << 2 << true << true << false;
}

void TestAssetDeleteModel::entryDeletionCheck()
{
    QFETCH(QString, owner);
    QFETCH(int, lockDays);
    QFETCH(bool, own);
    QFETCH(bool, all);
    // Zero becomes a null time, which means no lock, and not a lock that ends now.
    const QDateTime lock = lockDays ? now.addDays(lockDays) : QDateTime();
    // The first location passes wherever own files may be deleted, so the second one, with the
    // owner and lock of the row, decides. One refused location refuses the whole asset.
    const AssetEntry entry = fileAsset(1, 1,
        {location(1, 10, "A", "", "c"),
            Qorm::LocationData(1, 11, "A", QUuid(), owner, "/c.mov", false, lock, QVariant())});
    DeleteRights rights;
    rights.knownSpaces = {"A"};
    rights.currentUser = "me";
    rights.mayDeleteOwn = own;
    rights.mayDeleteAll = all;
    // The time is handed in, so the locks are judged against the same instant they were built
    // from.
    QTEST(entryDeletable(entry, rights, now), "deletable");
    // A location on a space the user does not know, and an entry that is not valid, never pass.
    rights.knownSpaces.clear();
    QVERIFY(!entryDeletable(entry, rights, now));
    QVERIFY(!entryDeletable(AssetEntry(), rights, now));
}

void TestAssetDeleteModel::gatherRecords_data()
{
    // Each expected line reads group|structure type|space|name|ids. The ids are place ids for
    // online records and backup ids for backups, joined by commas when several share a record.
    QTest::addColumn<QList<AssetEntry>>("entries");
    QTest::addColumn<bool>("deleteAll");
    QTest::addColumn<QString>("online");
    QTest::addColumn<QString>("backups");

    QTest::newRow("nothing online, not archived")
        << QList<AssetEntry> {fileAsset(1, 1, {})} << false << QString() << QString();
    // Both locations belong to another user. They give no record with the right to own files and
    // two with the right to all files.
    const AssetEntry others = fileAsset(1, 1, {location(1, 10, "A", "you", "c"), location(1, 11, "B", "you", "c")});
    QTest::newRow("other user's files") << QList<AssetEntry> {others} << false << QString() << QString();
    QTest::newRow("other user's files, delete_all_files")
        << QList<AssetEntry> {others} << true
        << "Online Storage: 10.0.0.1|AvidMXF|A|c|10\nOnline Storage: 10.0.0.1|Managed|B|c|11" << QString();
    // The context made in gatherRecords locks place 13 for another minute, so only place 10 is
    // left; the lock of place 14 ended a minute ago and does not count.
    QTest::newRow("locked location left out")
        << QList<AssetEntry> {fileAsset(1, 1, {location(1, 10, "A", "", "c"), location(1, 13, "A", "", "c")})} << false
        << "Online Storage: 10.0.0.1|AvidMXF|A|c|10" << QString();
    QTest::newRow("expired lock passes") << QList<AssetEntry> {fileAsset(1, 1, {location(1, 14, "A", "", "c")})}
                                         << false << "Online Storage: 10.0.0.1|AvidMXF|A|c|14" << QString();
    // The right to all files does not help here: a location in a space the user does not know is
    // left out.
    QTest::newRow("unknown space") << QList<AssetEntry> {fileAsset(1, 1, {location(1, 10, "Nowhere", "", "c")})} << true
                                   << QString() << QString();
    // The type test compares texts of one form: a space of another type than Velmorant matches.
    QTest::newRow("space of another type")
        << QList<AssetEntry> {fileAsset(1, 1, {location(1, 10, "S", "", "c"), location(1, 11, "C", "", "c")})} << false
        << QStringLiteral("Online Storage: |%1|S|c|10\nOnline Storage: 10.0.0.2|AvidMXF|C|c|11").arg(smbText())
        << QString();
    // Backups 100 and 101 share RAID, type and space and so become one record; 102 has another
    // RAID tag and space and gets its own.
    QTest::newRow("disk backups, first RAID in the server's order, merged")
        << QList<AssetEntry> {fileAsset(1, 1, {},
               {diskBackup("raid1", "A", 1, 100), diskBackup("raid1", "A", 1, 101), diskBackup("raidX", "B", 1, 102)})}
        << false << QString() << "Keb Disk: keb1: Raid One|AvidMXF|A||100,101\nKeb Disk: : Raid Any|Managed|B||102";
    // A backup without a matching RAID is kept, with the server and RAID names left empty, so that
    // it can still be picked for deletion.
    QTest::newRow("no RAID matches") << QList<AssetEntry> {fileAsset(1, 1, {}, {diskBackup("zzz", "A", 1, 100)})}
                                     << false << QString() << "Keb Disk: : |AvidMXF|A||100";
    // The first two ids differ only in their last letter and still find the same server. "other"
    // finds none, so its server name stays empty while its tape is shown.
    QTest::newRow("tapes match on 38 characters, grouped by tapes")
        << QList<AssetEntry> {fileAsset(1, 1, {},
               {tapeBackup(tapeId + "a", "B", {"T1", "T2"}, 1, 100),
                   tapeBackup(tapeId + "b", "B", {"T1", "T2"}, 1, 101), tapeBackup("other", "B", {"T3"}, 1, 102)})}
        << false << QString() << "Keb Tape: keb1: T1,T2|Managed|B||100,101\nKeb Tape: : T3|Managed|B||102";
    // Three ways a source can fail to be a known space: the tag has none, the space has gone but
    // its type is still found, or not even the type is found. Only the second gives a real type,
    // Managed.
    QTest::newRow("backup source unknown or from the database")
        << QList<AssetEntry> {fileAsset(
               1, 1, {}, {unsourcedBackup(), diskBackup("raid1", "Gone", 1, 201), diskBackup("raid1", "Lost", 1, 202)})}
        << false << QString()
        << "Keb Disk: keb1: Raid One|Unknown|||200\nKeb Disk: keb1: Raid One|Managed|Gone||201\n"
           "Keb Disk: keb1: Raid One|Unknown|Lost||202";
}

void TestAssetDeleteModel::gatherRecords()
{
    QFETCH(QList<AssetEntry>, entries);
    QFETCH(bool, deleteAll);
    // Keys are place ids and values are the times the locks end. The minute on either side is
    // counted from the same fixed time that the records use.
    DeleteGatherContext ctx = context({{13, now.addSecs(60)}, {14, now.addSecs(-60)}});
    ctx.rights.mayDeleteAll = deleteAll;
    const DeleteGathering gathering = gatherDeleteData(entries, ctx);
    QTEST(dumpRecords(gathering.onlineRecords), "online");
    QTEST(dumpRecords(gathering.backupRecords), "backups");
    // An asset without any record still belongs to the gathering, since its metadata can be
    // deleted.
    QCOMPARE(gathering.entries.size(), entries.size());
}

void TestAssetDeleteModel::gatherLogsLocks()
{
    const DeleteGatherer gatherer(context({{13, now.addSecs(60)}, {14, now.addSecs(-60)}}));
    // Each expected message is announced just before the call that logs it. Qt Test fails the
    // function if an announced message never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(" - locked until: .* \\. skipping"));
    QVERIFY(!gatherer.locationDeletable(location(1, 13, "A", "", "c")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(" - file is archived and its lock expired on .* \\. deleting"));
    QVERIFY(gatherer.locationDeletable(location(1, 14, "A", "", "c")));
}

void TestAssetDeleteModel::structureTypesAndDeletableSpaces()
{
    const DeleteGatherer gatherer(context());
    Qorm::LocationData offline = location(1, 15, "C", "", "c");
    // Chosen so that the answers differ: B and A are deletable, C belongs to another user and
    // Nowhere is not a known space.
    const AssetEntry entry = fileAsset(1, 1,
        {location(1, 10, "B", "", "c"), location(1, 11, "A", "", "c"), location(1, 12, "C", "you", "c"),
            location(1, 13, "Nowhere", "", "c")});
    // Sorted, as B comes first in the asset yet Managed comes second, and without repeats.
    QCOMPARE(gatherer.structureTypesOf(entry), (QStringList {"AvidMXF", "Managed"}));
    // Rights count here, so C and Nowhere are missing. The host list below does include C's host,
    // as it does not ask whether the location may be deleted.
    QCOMPARE(gatherer.deletableMediaSpaces(entry), (QSet<QString> {"A", "B"}));
    QCOMPARE(gatherer.serverHostsOf(entry), (QStringList {"10.0.0.1", "10.0.0.2"}));
    QCOMPARE(gatherer.deletableMediaSpaces(fileAsset(2, 1, {})), QSet<QString>());
    QCOMPARE(gatherer.structureTypeOfSpace("S"), smbText());
    // "Gone" still has a type though it is no longer a known space, while "Lost" gives an empty
    // text. The gathering shows that one as Unknown.
    QCOMPARE(gatherer.structureTypeOfSpace("Gone"), QStringLiteral("Managed"));
    QCOMPARE(gatherer.structureTypeOfSpace("Lost"), QString());
}

void TestAssetDeleteModel::arrangementTrees_data()
{
    // View and flags travel as plain integers and are cast back in the test.
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("tree");

    // Sizes are the whole asset's; a row whose first child is a metadata row shows none.
    QTest::newRow("clip") << int(ClipView) << int(DeleteAllFlag)
                          << QStringLiteral("clipA [2] #6 -\n"
                                            "  Qorm Metadata [2] -\n"
                                            "  Online Storage [2] #2 4.00 KB\n"
                                            "    Online Storage: 10.0.0.1 [2] #2 4.00 KB\n"
                                            "      AvidMXF [2] #1 2.00 KB\n"
                                            "        A [2] #1 2.00 KB\n"
                                            "          clipA [2] 2.00 KB\n"
                                            "      Managed [2] #1 2.00 KB\n"
                                            "        B [2] #1 2.00 KB\n"
                                            "          clipA [2] 2.00 KB\n"
                                            "  Backups [2] #2 4.00 KB\n"
                                            "    Keb Disk: keb1: Raid One [2] #1 2.00 KB\n"
                                            "      AvidMXF [2] #1 2.00 KB\n"
                                            "        A [2] #1 2.00 KB\n"
                                            "          clipA [2] 2.00 KB\n"
                                            "    Keb Tape: keb1: T1,T2 [2] #1 2.00 KB\n"
                                            "      Managed [2] #1 2.00 KB\n"
                                            "        B [2] #1 2.00 KB\n"
                                            "          clipA [2] 2.00 KB\n"
                                            "fileB [2] #3 -\n"
                                            "  Qorm Metadata [2] -\n"
                                            "  Online Storage [2] #1 1.00 KB\n"
                                            "    Online Storage: 10.0.0.1 [2] #1 1.00 KB\n"
                                            "      AvidMXF [2] #1 1.00 KB\n"
                                            "        A [2] #1 1.00 KB\n"
                                            "          fileB [2] 1.00 KB");
    // The online group itself is stored as unticked, so all rows under it are off. The rows
    // between it and the leaves keep their own tick and read as partial over unticked leaves. Its
    // size is 2 + 1 + 2 = 5 KB.
    QTest::newRow("type, metadata and backups only") << int(TypeView) << int(DeleteMetadataFlag | DeleteBackupsFlag)
                                                     << QStringLiteral("Qorm Metadata [2] #2 -\n"
                                                                       "  clipA [2] -\n"
                                                                       "  fileB [2] -\n"
                                                                       "Online Storage [0] #3 5.00 KB\n"
                                                                       "  Online Storage: 10.0.0.1 [1] #3 5.00 KB off\n"
                                                                       "    AvidMXF [1] #2 3.00 KB off\n"
                                                                       "      A [1] #2 3.00 KB off\n"
                                                                       "        clipA [0] 2.00 KB off\n"
                                                                       "        fileB [0] 1.00 KB off\n"
                                                                       "    Managed [1] #1 2.00 KB off\n"
                                                                       "      B [1] #1 2.00 KB off\n"
                                                                       "        clipA [0] 2.00 KB off\n"
                                                                       "Backups [2] #2 4.00 KB\n"
                                                                       "  Keb Disk: keb1: Raid One [2] #1 2.00 KB\n"
                                                                       "    AvidMXF [2] #1 2.00 KB\n"
                                                                       "      A [2] #1 2.00 KB\n"
                                                                       "        clipA [2] 2.00 KB\n"
                                                                       "  Keb Tape: keb1: T1,T2 [2] #1 2.00 KB\n"
                                                                       "    Managed [2] #1 2.00 KB\n"
                                                                       "      B [2] #1 2.00 KB\n"
                                                                       "        clipA [2] 2.00 KB");
    // This view has no common backup group to untick. Only the backup leaves are unticked, so the
    // rows above them read as partial and nothing there is off. The metadata does have its own
    // group row, which turns its leaves off.
    QTest::newRow("location, online only") << int(LocationView) << int(DeleteOnlineFlag)
                                           << QStringLiteral("Online Storage: 10.0.0.1 [2] #3 5.00 KB\n"
                                                             "  AvidMXF [2] #2 3.00 KB\n"
                                                             "    A [2] #2 3.00 KB\n"
                                                             "      clipA [2] 2.00 KB\n"
                                                             "      fileB [2] 1.00 KB\n"
                                                             "  Managed [2] #1 2.00 KB\n"
                                                             "    B [2] #1 2.00 KB\n"
                                                             "      clipA [2] 2.00 KB\n"
                                                             "Keb Disk: keb1: Raid One [1] #1 2.00 KB\n"
                                                             "  AvidMXF [1] #1 2.00 KB\n"
                                                             "    A [1] #1 2.00 KB\n"
                                                             "      clipA [0] 2.00 KB\n"
                                                             "Keb Tape: keb1: T1,T2 [1] #1 2.00 KB\n"
                                                             "  Managed [1] #1 2.00 KB\n"
                                                             "    B [1] #1 2.00 KB\n"
                                                             "      clipA [0] 2.00 KB\n"
                                                             "Qorm Metadata [0] #2 -\n"
                                                             "  clipA [0] - off\n"
                                                             "  fileB [0] - off");
    // An asset is listed under each type and space where it is online, so clipA appears twice. Its
    // metadata and both its backups are repeated in each place, whichever space a backup came
    // from; only the online files are split between the two.
    QTest::newRow("NLE") << int(NLEView) << int(DeleteAllFlag)
                         << QStringLiteral("AvidMXF [2] #6 -\n"
                                           "  A [2] #6 -\n"
                                           "    Qorm Metadata [2] #2 -\n"
                                           "      clipA [2] -\n"
                                           "      fileB [2] -\n"
                                           "    Online Storage [2] #2 3.00 KB\n"
                                           "      Online Storage: 10.0.0.1 [2] #2 3.00 KB\n"
                                           "        clipA [2] 2.00 KB\n"
                                           "        fileB [2] 1.00 KB\n"
                                           "    Backups [2] #2 4.00 KB\n"
                                           "      Keb Disk: keb1: Raid One [2] #1 2.00 KB\n"
                                           "        clipA [2] 2.00 KB\n"
                                           "      Keb Tape: keb1: T1,T2 [2] #1 2.00 KB\n"
                                           "        clipA [2] 2.00 KB\n"
                                           "Managed [2] #4 -\n"
                                           "  B [2] #4 -\n"
                                           "    Qorm Metadata [2] #1 -\n"
                                           "      clipA [2] -\n"
                                           "    Online Storage [2] #1 2.00 KB\n"
                                           "      Online Storage: 10.0.0.1 [2] #1 2.00 KB\n"
                                           "        clipA [2] 2.00 KB\n"
                                           "    Backups [2] #2 4.00 KB\n"
                                           "      Keb Disk: keb1: Raid One [2] #1 2.00 KB\n"
                                           "        clipA [2] 2.00 KB\n"
                                           "      Keb Tape: keb1: T1,T2 [2] #1 2.00 KB\n"
                                           "        clipA [2] 2.00 KB");
}

void TestAssetDeleteModel::arrangementTrees()
{
    QFETCH(int, view);
    QFETCH(int, flags);
    // Building the model is all that is needed: the arrangement and its first ticks come from the
    // constructor.
    const AssetDeleteModel model(sampleGathering(), DeleteView(view), DeleteFlags(flags));
    QTEST(dump(model), "tree");
}

void TestAssetDeleteModel::unsupportedViewGivesClipArrangement()
{
    QTest::ignoreMessage(QtWarningMsg, "AssetDeleteModel: unsupported view type");
    // 48 is not one of the views. The model warns and falls back, so a bad value still gives a
    // usable tree.
    const AssetDeleteModel odd(sampleGathering(), DeleteView(48), DeleteAllFlag);
    const AssetDeleteModel clip(sampleGathering(), ClipView, DeleteAllFlag);
    QCOMPARE(dump(odd), dump(clip));
}

void TestAssetDeleteModel::configsFromTicks()
{
    AssetDeleteModel model(sampleGathering(), ClipView, DeleteAllFlag);
    // The flat result does not show the arrangement: places 10 and 12 come from different branches
    // but end in the one configuration of clipA.
    QCOMPARE(dumpConfigs(model.deleteConfig()),
        QStringLiteral("clipA metadata file:10 file:12 disk:100 tape:101\nfileB metadata file:20"));

    // Unticking the online group of the first asset keeps its files out; ticking it again brings
    // back the states below it.
    const QModelIndex online = model.index(1, 0, model.index(0, 0));
    // Rows below a changed one can look different too, so the model has to tell its views about
    // the change.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(online, int(Qt::Unchecked), Qt::CheckStateRole));
    QVERIFY(!changed.isEmpty());
    // The file rows keep their own ticks. They are left out because a row above them is unticked,
    // which is why one tick on the group brings both files back below.
    QCOMPARE(
        dumpConfigs(model.deleteConfig()), QStringLiteral("clipA metadata disk:100 tape:101\nfileB metadata file:20"));
    QVERIFY(model.setData(online, int(Qt::Checked), Qt::CheckStateRole));
    QCOMPARE(dumpConfigs(model.deleteConfig()),
        QStringLiteral("clipA metadata file:10 file:12 disk:100 tape:101\nfileB metadata file:20"));
    QVERIFY(!model.setData(online, int(Qt::Unchecked), Qt::DisplayRole));

    // An asset whose every part is unticked still has its (empty) record from its own row.
    AssetDeleteModel types(sampleGathering(), TypeView, DeleteMetadataFlag);
    // Only the metadata rows are ticked at the start, so these configurations carry no file or
    // backup ids.
    QCOMPARE(dumpConfigs(types.deleteConfig()), QStringLiteral("clipA metadata\nfileB metadata"));
}

void TestAssetDeleteModel::checkAllAndGroups()
{
    AssetDeleteModel model(sampleGathering(), NLEView, DeleteMetadataFlag);
    model.checkAll(false);
    // With no row ticked there is no configuration at all, not a list of empty ones.
    QCOMPARE(model.deleteConfig().size(), 0);
    QVERIFY(!dump(model).contains(QLatin1String("[2]")));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.checkAll(true);
    QVERIFY(!changed.isEmpty());
    // The model was made with metadata alone ticked, so this shows that checkAll reaches the
    // leaves of the other parts as well.
    QVERIFY(!dump(model).contains(QLatin1String("[0]")));
    QVERIFY(!dump(model).contains(QLatin1String("off")));
    // clipA's backups stand under both of its spaces in this view, so each id is added twice;
    // backup ids are not merged. The metadata rows are repeated too, but they only set a mark.
    QCOMPARE(dumpConfigs(model.deleteConfig()),
        QStringLiteral("clipA metadata file:10 file:12 disk:100 disk:100 tape:101 tape:101\nfileB metadata file:20"));
}

void TestAssetDeleteModel::modelWithoutArrangement()
{
    // Before the first gathering the dialog has no tree to show. The model then has no rows,
    // ticking everything does nothing, and the three columns are there all the same.
    AssetDeleteModel model;
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.hasChildren(), false);
    QCOMPARE(model.index(0, 0).isValid(), false);
    QCOMPARE(model.deleteConfig().size(), 0);
    model.checkAll(true);
    QCOMPARE(model.columnCount(), 3);
}

void TestAssetDeleteModel::headerAndIndexEdges()
{
    AssetDeleteModel model(sampleGathering(), ClipView, DeleteAllFlag);
    // The columns are 0 to 2, so section 3 gives an invalid value.
    QCOMPARE(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).isValid(), false);
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("# Clips"));
    QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Size"));
    QCOMPARE(model.headerData(1, Qt::Vertical, Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft));
    const QModelIndex clip = model.index(0, 0);
    // Rows hang below column 0 only; an index in another column has no children.
    QCOMPARE(model.index(0, 0, clip.siblingAtColumn(1)).isValid(), false);
    QCOMPARE(model.index(9, 0).isValid(), false);
    const QModelIndex child = model.index(1, 0, clip);
    // Indexes are equal only if the column matches too, so parent() has to return the one in
    // column 0.
    QCOMPARE(model.parent(child), clip);
    QCOMPARE(model.parent(clip).isValid(), false);
    QCOMPARE(child.data(Qt::SizeHintRole).toSize(), QSize(24, 24));
    QCOMPARE(child.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // An invalid value keeps the view from drawing a check box in the count column.
    QCOMPARE(model.index(1, 1, clip).data(Qt::CheckStateRole).isValid(), false);
}

QTEST_MAIN(TestAssetDeleteModel)
#include "tst_assetdeletemodel.moc"
