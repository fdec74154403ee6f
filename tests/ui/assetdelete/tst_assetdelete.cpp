/*
 * Checks the delete logic without a window, database or server. doDelete gets a config, a subject
 * and a set of callbacks from FakeServices, which writes down each call, so a test can compare the
 * exact order of steps, the outcome and the event sent. The remaining tests call the helper
 * functions directly: building configs from a flag, picking the reason out of an error text,
 * wording the question and the event comment, judging rights and grouping backups.
 */
#include "model/assets/File.h"
#include "ui/assetdelete/AssetDelete.h"

#include <QtTest>

namespace {

// The file name and the empty id are the same for each place, so tests tell places apart by file
// id, place id, space and user.
Qorm::LocationData location(int fileId, int placeId, const QString &space, const QString &user)
{
    return Qorm::LocationData(
        fileId, placeId, space, QUuid(), user, QStringLiteral("clip.mov"), false, QDateTime(), QVariant());
}

// The path is made from the file id, so file 3 gives "/b/3", which backupGroups later looks for.
Qorm::BackupLocationData backup(Qorm::BackupType type, const QString &tag, int fileId, int backupId)
{
    Qorm::BackupLocationData data(type, tag, QStringLiteral("/b/%1").arg(fileId), fileId, QStringList());
    data.setBackupDatabaseID(backupId);
    return data;
}

// Records the calls; the step named in failAt fails.
struct FakeServices
{
    // Takes "online", "disk", "tape", "proxy", "metadata" or "aaf", which go through step, or
    // "rights", which makes locationDeletable refuse each place. Empty means that no step fails.
    QString failAt;
    // Places the database holds locked.
    QSet<int> lockedPlaces;
    // Entries starting with "check:" and "lock:" carry the file id, not the place id. Two places
    // of file 5 therefore look alike here, and checkedPlaces is needed to tell which was asked
    // about.
    QStringList calls;
    QList<int> checkedPlaces;
    QList<Qorm::AssetEventData> events;
    // Starts with a leftover that has a quoted reason in it. A refusal by locationDeletable sets
    // no error, so the "rights" row of steps would show "old reason" if the leftover were taken
    // for the cause.
    QString error = QStringLiteral("stale \"old reason\"");

    // The callbacks keep a pointer to this object, so it must stay alive and in place for as long
    // as the services are used.
    DeleteServices make()
    {
        DeleteServices services;
        auto step = [this](const QString &name) {
            calls.append(name);
            if (failAt == name) {
                // The useful part is in quotes, as parseDeleteFileError expects. For "disk" the
                // text is HTTP 500 "disk broke", and the test expects just: disk broke.
                error = QStringLiteral("HTTP 500 \"%1 broke\"").arg(name);
                return false;
            }
            return true;
        };
        services.locationDeletable = [this](const Qorm::LocationData &l) {
            // Noted before the answer is worked out, so a refused place shows up in the lists too.
            calls.append(QStringLiteral("check:%1").arg(l.fileID()));
            checkedPlaces.append(l.mediaSpaceLocationID());
            return failAt != QStringLiteral("rights") && !lockedPlaces.contains(l.mediaSpaceLocationID());
        };
        // Answers the other way round from locationDeletable: true here means that the place is
        // locked and must be kept. It does not look at failAt.
        services.locationLocked = [this](const Qorm::LocationData &l) {
            calls.append(QStringLiteral("lock:%1").arg(l.fileID()));
            checkedPlaces.append(l.mediaSpaceLocationID());
            return lockedPlaces.contains(l.mediaSpaceLocationID());
        };
        services.deleteOnlineFile = [step](const Qorm::LocationData &) { return step(QStringLiteral("online")); };
        services.deleteDiskBackups = [step](const QList<Qorm::BackupLocationData> &) { return step("disk"); };
        services.deleteTapeBackups = [step](const QList<Qorm::BackupLocationData> &) { return step("tape"); };
        services.deleteProxy = [step](int) { return step(QStringLiteral("proxy")); };
        services.deleteMetaData = [step](const AssetEntry &) { return step(QStringLiteral("metadata")); };
        services.deleteAaf = [step](int) { return step(QStringLiteral("aaf")); };
        // Keeps a copy of the event, since the one passed in belongs to the caller, and reports
        // success.
        services.postEvent = [this](Qorm::AssetEventData &event) {
            events.append(event);
            return true;
        };
        services.lastError = [this] { return error; };
        services.clearError = [this] { error.clear(); };
        // Comes back as the user of the posted event, which steps checks.
        services.userName = QStringLiteral("jo");
        return services;
    }
};

AssetDeleteConfig fullConfig()
{
    // Turns on each kind of step at once. The two files have different file ids, so the calls show
    // which one was reached. The entry stays at its default and has no places, so no place checks
    // come before the metadata step.
    AssetDeleteConfig config;
    config.metadata = true;
    config.proxy = true;
    config.aaf = true;
    config.files = {location(5, 50, "A", "jo"), location(6, 60, "A", "jo")};
    config.diskBackups = {backup(Qorm::DiskBackup, "t1", 5, 1)};
    config.tapeBackups = {backup(Qorm::TapeBackup, "t2", 5, 2)};
    return config;
}

// The asset, clip and file ids are 7, 3 and 5, so an event that took the wrong one would be
// noticed. The proxy argument says whether there is a proxy to delete, apart from whether the
// config asks for it.
DeleteSubject clipSubject(bool proxy)
{
    DeleteSubject subject;
    subject.name = QStringLiteral("Bars");
    subject.assetId = 7;
    subject.hasClip = true;
    subject.clipHasProxy = proxy;
    subject.clipId = 3;
    subject.primaryFileId = 5;
    return subject;
}

// A file asset online at two places, with a disk, a tape and an unknown-kind backup.
AssetEntry fileEntry(bool online, bool backups)
{
    Qorm::FileData file;
    file.setFileID(5);
    QList<Qorm::LocationData> places;
    if (online)
        places = {location(5, 50, "A", ""), location(5, 51, "B", "")};
    Qorm::FileLocationData record(file, places, {}, {}, {});
    // The unknown kind stands between the tape and the disk backup, so code that went by position
    // instead of by type would sort them wrongly.
    if (backups)
        record.setBackupLocations({backup(Qorm::TapeBackup, "t", 5, 1), backup(Qorm::UnknownBackup, "u", 5, 2),
            backup(Qorm::DiskBackup, "d", 5, 3)});
    return AssetEntry(QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(record)));
}

// A file asset 5 online at places 50 and 51, gone from 52 and archived at 53 and again at 50.
AssetEntry placedEntry()
{
    Qorm::FileData file;
    file.setFileID(5);
    // The seventh argument is true for an archive place; the location helper passes false, so
    // these two are built by hand.
    Qorm::LocationData archived(5, 53, "A", QUuid(), "", "clip.mov", true, QDateTime(), QVariant());
    Qorm::LocationData archivedOnline(5, 50, "A", QUuid(), "", "clip.mov", true, QDateTime(), QVariant());
    // The lists go in as online, gone and archived. Place 50 is in the first and the third, which
    // shows whether a place listed twice is asked about once.
    Qorm::FileLocationData record(file, {location(5, 50, "A", ""), location(5, 51, "A", "")},
        {location(5, 52, "A", "")}, {archived, archivedOnline}, {});
    return AssetEntry(QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(record)));
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a partner ending in _data once for
// each row of that partner. A new test needs to be declared here to run.
class tst_AssetDelete : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void metadataAsksEveryPlace_data();
    void metadataAsksEveryPlace();
    void proxyNamedOnlyWhenDeleted();
    void nothingDoneSendsNoEvent();
    void quickList_data();
    void quickList();
    void reasons_data();
    void reasons();
    void summary();
    void summaryWithAafAndNoOnline();
    void comments();
    void rights_data();
    void rights();
    void backupGroups();
};

void tst_AssetDelete::steps_data()
{
    // Column names and types must match the QFETCH lines in steps, since they are looked up by
    // name at run time.
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("onlineFiles");
    // The full order: each file is checked right before its own delete, then come backups, proxy,
    // metadata and AAF. The failing rows take a prefix of this list, so a change of order changes
    // them too.
    const QStringList all = {"check:5", "online", "check:6", "online", "disk", "tape", "proxy", "metadata", "aaf"};
    // The comment names no online action although two files were deleted; those are reported
    // through the onlineFiles count instead.
    QTest::newRow("none") << QString() << all
                          << "action:deleted_disk_backups,action:deleted_tape_backups,action:deleted_proxy,"
                             "action:deleted_metadata,action:deleted_aaf"
                          << QString() << 2;
    // A refusal at file 5 ends the run before its delete, and file 6 is not even checked.
    QTest::newRow("rights") << "rights" << QStringList {"check:5"} << QString()
                            << "Delete online file failed. File id : 5 .not allowed to delete this file" << 0;
    QTest::newRow("online") << "online" << QStringList {"check:5", "online"} << QString()
                            << "Delete online file failed. File id : 5 .online broke" << 0;
    // The first five calls end with "disk", so the failing step is called and nothing follows it.
    // Both online files are gone by then, yet the comment is empty because no named action was
    // completed.
    QTest::newRow("disk") << "disk" << QStringList(all.mid(0, 5)) << QString() << "Delete disk backups faileddisk broke"
                          << 2;
    // The disk backups were deleted before the tape step failed, so an event is still due for
    // them.
    QTest::newRow("tape") << "tape" << QStringList(all.mid(0, 6)) << "action:deleted_disk_backups"
                          << "Delete tape backups failedtape broke" << 2;
    QTest::newRow("proxy") << "proxy" << QStringList(all.mid(0, 7))
                           << "action:deleted_disk_backups,action:deleted_tape_backups"
                           << "Delete proxy file failed. proxy broke" << 2;
    QTest::newRow("metadata") << "metadata" << QStringList(all.mid(0, 8))
                              << "action:deleted_disk_backups,action:deleted_tape_backups,action:deleted_proxy"
                              << "Delete metadata failedmetadata broke" << 2;
    // The AAF step comes last, so the calls equal those of a full success and only the outcome and
    // the comment differ.
    QTest::newRow("aaf") << "aaf" << all
                         << "action:deleted_disk_backups,action:deleted_tape_backups,action:deleted_proxy,"
                            "action:deleted_metadata"
                         << "Delete aaf failedaaf broke" << 2;
}

void tst_AssetDelete::steps()
{
    QFETCH(QString, failAt);
    QFETCH(QStringList, calls);
    QFETCH(QString, comment);
    QFETCH(QString, error);
    QFETCH(int, onlineFiles);
    const QString expectedError = error;
    FakeServices fake;
    fake.failAt = failAt;
    const DeleteOutcome outcome = doDelete(fullConfig(), clipSubject(true), fake.make());
    QCOMPARE(fake.calls, calls);
    QCOMPARE(outcome.ok, failAt.isEmpty());
    QCOMPARE(outcome.onlineFiles, onlineFiles);
    // The run stops at its first failure, so a failed run holds exactly one error text.
    QCOMPARE(outcome.errors, failAt.isEmpty() ? QStringList() : QStringList {expectedError});
    // An empty expected comment means that no event may be posted at all, not an event with empty
    // text.
    if (comment.isEmpty()) {
        QVERIFY(fake.events.isEmpty());
    } else {
        QCOMPARE(fake.events.size(), 1);
        QCOMPARE(fake.events.first().comments(), comment);
        QCOMPARE(fake.events.first().assetID(), 7);
        QCOMPARE(fake.events.first().user(), QStringLiteral("jo"));
        QCOMPARE(fake.events.first().name(), QStringLiteral("Bars"));
    }
}

// Before the metadata step every place whose rows it removes is asked about once, except those
// this run deleted online; a refused place keeps the whole step and the AAF step back.
void tst_AssetDelete::metadataAsksEveryPlace_data()
{
    // The column "online" holds the places ticked for deletion in this run, "locked" those the
    // fake refuses, and "asked" the places in the order they are asked about.
    QTest::addColumn<QList<int>>("online");
    QTest::addColumn<bool>("aaf");
    QTest::addColumn<QList<int>>("locked");
    QTest::addColumn<QList<int>>("asked");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("comment");
    // Places 50 and 51 online take the whole rule; 52 (gone) and 53 (archive) only the lock.
    const QStringList checks = {"check:5", "check:5", "lock:5", "lock:5"};
    QTest::newRow("nothing locked") << QList<int>() << true << QList<int>() << QList<int> {50, 51, 52, 53}
                                    << (checks + QStringList {"metadata", "aaf"})
                                    << "action:deleted_metadata,action:deleted_aaf";
    // Place 53 is the last to be asked, so all four questions are seen, but neither "metadata" nor
    // "aaf" follows.
    QTest::newRow("archive locked") << QList<int>() << true << QList<int> {53} << QList<int> {50, 51, 52, 53} << checks
                                    << QString();
    // Asking stops at the first refusal: 52 is third, so 53 is left out and three checks remain.
    QTest::newRow("gone locked") << QList<int>() << false << QList<int> {52} << QList<int> {50, 51, 52}
                                 << QStringList(checks.mid(0, 3)) << QString();
    // Place 51 is refused as the second online place, so the lock questions for 52 and 53 are not
    // reached.
    QTest::newRow("online locked, not ticked") << QList<int>() << false << QList<int> {51} << QList<int> {50, 51}
                                               << QStringList(checks.mid(0, 2)) << QString();
    // Place 50 is also an archive place of the file: deleted online, it is not asked about again.
    QTest::newRow("online deleted first")
        << QList<int> {50, 51} << false << QList<int>() << QList<int> {50, 51, 52, 53}
        << QStringList {"check:5", "online", "check:5", "online", "lock:5", "lock:5", "metadata"}
        << "action:deleted_metadata";
    // Place 50 is checked and deleted online first. The metadata step then asks about 51 by the
    // whole rule and about 52 and 53 by the lock, and 53 refuses. The online delete stands, but
    // the metadata stays and no event is sent.
    QTest::newRow("archive locked after online")
        << QList<int> {50} << false << QList<int> {53} << QList<int> {50, 51, 52, 53}
        << QStringList {"check:5", "online", "check:5", "lock:5", "lock:5"} << QString();
}

void tst_AssetDelete::metadataAsksEveryPlace()
{
    QFETCH(QList<int>, online);
    QFETCH(bool, aaf);
    QFETCH(QList<int>, locked);
    QFETCH(QList<int>, asked);
    QFETCH(QStringList, calls);
    QFETCH(QString, comment);
    FakeServices fake;
    fake.lockedPlaces = QSet<int>(locked.cbegin(), locked.cend());
    AssetDeleteConfig config;
    config.entry = placedEntry();
    config.metadata = true;
    config.aaf = aaf;
    // The ids are those used by placedEntry, so a ticked place is also one of the places the
    // metadata step would otherwise ask about.
    for (int place : online)
        config.files << location(5, place, "A", "");
    const DeleteOutcome outcome = doDelete(config, clipSubject(false), fake.make());
    // Both kinds of question write to this one list, so it shows the overall order and that place
    // 50 is not repeated.
    QCOMPARE(fake.checkedPlaces, asked);
    QCOMPARE(fake.calls, calls);
    QCOMPARE(outcome.onlineFiles, online.size());
    // Each locked place in the rows is one that gets asked about, so a non-empty list means
    // failure. A row that locks some other place would need a column of its own.
    QCOMPARE(outcome.ok, locked.isEmpty());
    if (comment.isEmpty()) {
        QCOMPARE(outcome.errors, QStringList {"Delete metadata failednot allowed to delete this file"});
        // Stays empty even in the row where place 50 was deleted online first, since online
        // deletes are counted and not named as actions.
        QVERIFY(outcome.actions.isEmpty());
        QVERIFY(fake.events.isEmpty());
    } else {
        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(fake.events.size(), 1);
        QCOMPARE(fake.events.first().comments(), comment);
    }
}

// The config asks for the proxy but the subject has none. The step is skipped without an error,
// and the event comment must not claim a proxy was deleted.
void tst_AssetDelete::proxyNamedOnlyWhenDeleted()
{
    FakeServices fake;
    AssetDeleteConfig config;
    config.proxy = true;
    config.metadata = true;
    const DeleteOutcome outcome = doDelete(config, clipSubject(false), fake.make());
    QVERIFY(outcome.ok);
    QCOMPARE(fake.calls, QStringList {"metadata"});
    QCOMPARE(fake.events.size(), 1);
    QCOMPARE(fake.events.first().comments(), QStringLiteral("action:deleted_metadata"));
}

// The online delete succeeds and is counted, and the view still has to refresh. As online deletes
// are not named in the comment, there is nothing to put in an event and none is sent.
void tst_AssetDelete::nothingDoneSendsNoEvent()
{
    FakeServices fake;
    AssetDeleteConfig config;
    config.files = {location(5, 50, "A", "jo")};
    const DeleteOutcome outcome = doDelete(config, clipSubject(true), fake.make());
    QVERIFY(outcome.ok);
    QVERIFY(outcome.refresh);
    QCOMPARE(outcome.onlineFiles, 1);
    QVERIFY(outcome.actions.isEmpty());
    QVERIFY(fake.events.isEmpty());
}

void tst_AssetDelete::quickList_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("backups");
    // records, metadata, proxy, files, disk, tape
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("metadata") << int(DeleteMetadataFlag) << false << false << QList<int> {1, 1, 0, 0, 0, 0};
    // A file entry gets no proxy delete, so no config is made for it, even with places and backups
    // present.
    QTest::newRow("proxy of a file") << int(DeleteProxyFlag) << true << true << QList<int> {0, 0, 0, 0, 0, 0};
    // One config holds both places, rather than one config for each place.
    QTest::newRow("online") << int(DeleteOnlineFlag) << true << false << QList<int> {1, 0, 0, 2, 0, 0};
    QTest::newRow("online, none") << int(DeleteOnlineFlag) << false << true << QList<int> {0, 0, 0, 0, 0, 0};
    // The entry has three backups, but the one of unknown kind goes into neither list, which
    // leaves one disk and one tape.
    QTest::newRow("backups") << int(DeleteBackupsFlag) << false << true << QList<int> {1, 0, 0, 0, 1, 1};
    QTest::newRow("backups, none") << int(DeleteBackupsFlag) << true << false << QList<int> {0, 0, 0, 0, 0, 0};
    // Even with everything chosen, the proxy stays off for a file entry.
    QTest::newRow("all") << int(DeleteAllFlag) << true << true << QList<int> {1, 1, 0, 2, 1, 1};
    // With no places or backups there is still one config, because the metadata can be deleted.
    QTest::newRow("all, bare") << int(DeleteAllFlag) << false << false << QList<int> {1, 1, 0, 0, 0, 0};
    QTest::newRow("aaf of a file") << int(DeleteAafFlag) << true << true << QList<int> {0, 0, 0, 0, 0, 0};
    // The flag is taken as one choice and not as a set of bits, so two flags joined together match
    // no case and give an empty list.
    QTest::newRow("two flags") << int(DeleteMetadataFlag | DeleteProxyFlag) << true << true
                               << QList<int> {0, 0, 0, 0, 0, 0};
}

void tst_AssetDelete::quickList()
{
    QFETCH(int, flag);
    QFETCH(bool, online);
    QFETCH(bool, backups);
    QFETCH(QList<int>, expected);
    const AssetEntry entry = fileEntry(online, backups);
    // The column holds an int, so the value is cast back to the flag type here.
    const QList<AssetDeleteConfig> configs = generateClipsToDeleteList({entry}, DeleteFlag(flag));
    QCOMPARE(configs.size(), expected[0]);
    // Without a config there is nothing more to compare; the other five numbers in such a row are
    // just fillers.
    if (configs.isEmpty())
        return;
    const AssetDeleteConfig &config = configs.first();
    QVERIFY(config.entry == entry);
    QCOMPARE(int(config.metadata), expected[1]);
    QCOMPARE(int(config.proxy), expected[2]);
    QCOMPARE(config.files.size(), expected[3]);
    QCOMPARE(config.diskBackups.size(), expected[4]);
    QCOMPARE(config.tapeBackups.size(), expected[5]);
    QVERIFY(!config.aaf);
    // The disk backup in fileEntry has the tag "d" and the tape one "t", so this shows that the
    // right one landed in the list, which the count alone cannot.
    if (config.diskBackups.size() == 1)
        QCOMPARE(config.diskBackups.first().backupTag(), QStringLiteral("d"));
}

void tst_AssetDelete::reasons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // The rows together fix one rule: the reason is what stands between the last two quote marks,
    // and a text with fewer than two comes back unchanged.
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no quote") << "plain failure"
                              << "plain failure";
    QTest::newRow("one quote first") << "\"abc"
                                     << "\"abc";
    QTest::newRow("only quote") << "\""
                                << "\"";
    QTest::newRow("one quote later") << "ab\"c"
                                     << "ab\"c";
    QTest::newRow("pair") << "error: \"file busy\""
                          << "file busy";
    // Two quote marks with nothing between them give an empty reason, not the whole text.
    QTest::newRow("empty pair") << "x \"\" y" << QString();
    QTest::newRow("last pair wins") << "\"a\" then \"b\" end"
                                    << "b";
    // The quote marks are at positions 0, 2 and 4. The last two enclose "b", although the first
    // two would enclose "a".
    QTest::newRow("three quotes") << "\"a\"b\""
                                  << "b";
}

void tst_AssetDelete::reasons()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QCOMPARE(parseDeleteFileError(text), reason);
}

void tst_AssetDelete::summary()
{
    AssetDeleteConfig first;
    first.metadata = true;
    first.proxy = true;
    first.files = {location(1, 1, "A", ""), location(2, 2, "A", "")};
    AssetDeleteConfig second;
    second.metadata = true;
    // Proxy and metadata count configs, giving 1 and 2, while the online line counts files: both
    // belong to the first config. No AAF line appears because no config asks for it, and the note
    // about the Trash follows because there are online files.
    const QString expected = QStringLiteral(
        "Are you sure you want to delete the selected data? \n\n"
        "1 Qorm proxy clip(s).\n2 Qorm metadata entries.\n2 Velmorant online clip(s).\n"
        "0 Keb Disk backup clip(s).\n0 Keb Tape backup clip(s).\n"
        "\n\nOnline files will be saved to Velmorant Trash. To permanently delete these files and recover disk "
        "space, after confirming the deletion here, you must clear the Trash using the \"Manage Trash\" feature "
        "in Velmorant Manager. \n");
    QCOMPARE(generateDeleteMessage({first, second}), expected);
}

// The opposite case: with no online files the note about the Trash is left out, and the AAF line
// appears after the tape line. The two tape backups of one config count as 2.
void tst_AssetDelete::summaryWithAafAndNoOnline()
{
    AssetDeleteConfig config;
    config.aaf = true;
    config.diskBackups = {backup(Qorm::DiskBackup, "t", 1, 1)};
    config.tapeBackups = {backup(Qorm::TapeBackup, "t", 1, 2), backup(Qorm::TapeBackup, "t", 2, 3)};
    QCOMPARE(generateDeleteMessage({config}),
        QStringLiteral("Are you sure you want to delete the selected data? \n\n"
                       "0 Qorm proxy clip(s).\n0 Qorm metadata entries.\n0 Velmorant online clip(s).\n"
                       "1 Keb Disk backup clip(s).\n2 Keb Tape backup clip(s).\n1 Qorm AAF file(s).\n"));
    // An empty list still gives the question with its two line breaks and the five count lines,
    // which makes 7.
    QCOMPARE(generateDeleteMessage({}).count(QLatin1Char('\n')), 7);
}

// The actions go in as metadata, proxy and come out as proxy, metadata, so the comment follows the
// order of the delete steps and not that of the input. No actions give an empty text.
void tst_AssetDelete::comments()
{
    QCOMPARE(
        deletedActionsComment({"metadata", "proxy"}), QStringLiteral("action:deleted_proxy,action:deleted_metadata"));
    QCOMPARE(deletedActionsComment({}), QString());
}

void tst_AssetDelete::rights_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("space");
    QTest::addColumn<int>("lockMinutes"); // 0 no lock; negative: ran out
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("all");
    QTest::addColumn<bool>("deletable");
    // The rows change one condition at a time, so a failing row points to the rule that broke.
    QTest::newRow("own, own right") << "jo"
                                    << "A" << 0 << true << false << true;
    // A file without an owner is treated like the user's own, so the right to delete own files is
    // enough.
    QTest::newRow("nobody's, own right") << ""
                                         << "A" << 0 << true << false << true;
    QTest::newRow("own, no right") << "jo"
                                   << "A" << 0 << false << false << false;
    QTest::newRow("other's, own right") << "al"
                                        << "A" << 0 << true << false << false;
    // The right to delete everything works by itself, without the right to delete one's own.
    QTest::newRow("other's, all right") << "al"
                                        << "A" << 0 << false << true << true;
    // "Z" is not among the known spaces, and that refuses the file even though both rights are
    // given.
    QTest::newRow("unknown space") << "jo"
                                   << "Z" << 0 << true << true << false;
    // A lock still running outweighs both rights, while in the next row one that has ended no
    // longer counts.
    QTest::newRow("locked ahead") << "jo"
                                  << "A" << 10 << true << true << false;
    QTest::newRow("lock ran out") << "jo"
                                  << "A" << -10 << true << true << true;
}

void tst_AssetDelete::rights()
{
    QFETCH(QString, owner);
    QFETCH(QString, space);
    QFETCH(int, lockMinutes);
    QFETCH(bool, own);
    QFETCH(bool, all);
    QFETCH(bool, deletable);
    // A fixed time is passed in, so the result does not depend on the clock. With it, 10 minutes
    // means a lock until 12:10 and -10 one that ended at 11:50.
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    DeleteRights rights;
    rights.knownSpaces = {"A", "B"};
    rights.currentUser = "jo";
    rights.mayDeleteOwn = own;
    rights.mayDeleteAll = all;
    // Stays empty for 0 minutes, which stands for no lock and not for a lock ending right now.
    std::optional<QDateTime> lock;
    if (lockMinutes != 0)
        lock = now.addSecs(lockMinutes * 60);
    QCOMPARE(locationDeletable(location(1, 1, space, owner), rights, lock, now), deletable);
}

void tst_AssetDelete::backupGroups()
{
    // The tags are out of order and "t2" appears twice with another tag in between, so grouping
    // has to gather entries that are not neighbours.
    const QList<Qorm::BackupLocationData> backups = {backup(Qorm::DiskBackup, "t2", 1, 1),
        backup(Qorm::DiskBackup, "t1", 2, 2), backup(Qorm::DiskBackup, "t2", 3, 3),
        backup(Qorm::DiskBackup, "t3", 4, 4), backup(Qorm::DiskBackup, "t3", 9, 5)};
    // Starts as true, so the false checked below must have been set by the call.
    bool ok = true;
    // The hash is the file id times 11, so file 1 gives "11". File 9 gets an empty one, which
    // stands for a hash that could not be found.
    const Keb::BackupDetailList details = backupDetailsOf(
        backups, [](int fileId) { return fileId == 9 ? QByteArray() : QByteArray::number(fileId * 11); }, &ok);
    QVERIFY(!ok);
    // Of three tags two remain. "t3" is dropped as a whole because file 9 has no hash, although
    // file 4 in the same group has one; the other groups are still returned.
    QCOMPARE(details.size(), 2);
    // "t1" comes first although "t2" was first in the input, so the groups are ordered by tag.
    // Inside "t2" the files keep their input order, 1 and then 3.
    QCOMPARE(details[0].backupId, QStringLiteral("t1"));
    QCOMPARE(details[1].backupId, QStringLiteral("t2"));
    QCOMPARE(details[1].files.size(), 2);
    QCOMPARE(details[1].files[0].hash, QByteArray("11"));
    QCOMPARE(details[1].files[1].filename, QStringLiteral("/b/3"));
}

// Runs with a core application and no windows, so no display is needed. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_AssetDelete)
#include "tst_assetdelete.moc"
