/*
 * Checks the JSON form of BackupLocationData, its reading and detaching, and two kinds of text
 * handling: working out the media space a backup came from, and turning escaped Unicode in a path
 * into characters. The text cases are tables whose rows go through one short test function each.
 * Unescaping happens when a record is constructed from values but not when it is read from JSON,
 * and separate tests hold each side of that rule.
 */
#include "records/assets/BackupLocationData.h"

#include "GoldenJson.h"
#include "PinnedTimeZone.h"
#include "util/json/JSON.h"

#include <QTest>

using namespace Qorm;

class TestBackupLocationData : public QObject
{
    Q_OBJECT

private slots:
    void newRecordFullForm();
    void fullFormWhateverTheFlags();
    void readingSetsEveryField();
    void detaching();

    void mediaSpaceBackedUpFrom_data();
    void mediaSpaceBackedUpFrom();

    void escapedUnicode_data();
    void escapedUnicode();
    void constructorsUnescapeThePathOnly();
};

void TestBackupLocationData::newRecordFullForm()
{
    QCOMPARE_GOLDEN(BackupLocationData().toJSON(0), "records/assets/golden/backup-new.json");
}

void TestBackupLocationData::fullFormWhateverTheFlags()
{
    // The backup time below is local time, so the zone has to be fixed before it is built or the
    // result would depend on the machine. POSIX zone strings count westward, so -1 means one hour
    // east of UTC: 06:06:07 here is 05:06:07 UTC.
    const PinnedTimeZone oneHourEast("ZUR-1");
    const BackupLocationData backup(TapeBackup, QStringLiteral("t-1"), QStringLiteral("/a/b/c/News_1/clip.mov"), 5, 8,
        QDateTime(QDate(2021, 3, 4), QTime(6, 6, 7), Qt::LocalTime),
        {QStringLiteral("LTO001"), QStringLiteral("LTO002")});
    // No flags, a single bit and the low fourteen bits together must all give the same golden
    // file.
    for (int flags : {0, 1, 0x3FFF})
        QCOMPARE_GOLDEN(backup.toJSON(flags), "records/assets/golden/backup-full.json");

    BackupLocationData read;
    QVERIFY(read.fromJSON(JSON::JSONToVariant(JSON::VariantToJSON(backup.toJSON(0)))));
    QCOMPARE(JSON::VariantToJSON(read.toJSON(0)), JSON::VariantToJSON(backup.toJSON(0)));
    QVERIFY(!read.isDirty());
}

void TestBackupLocationData::readingSetsEveryField()
{
    BackupLocationData backup(DiskBackup, QStringLiteral("tag"), QStringLiteral("path"), 5, 8,
        QDateTime::currentDateTimeUtc(), {QStringLiteral("LTO001")});
    // An empty map still resets everything. The IDs become 0 here, not the -1 that detaching
    // gives, and that difference decides whether the record is valid.
    QVERIFY(backup.fromJSON(QVariantMap()));
    QCOMPARE(backup.fileID(), 0);
    QCOMPARE(backup.backupDatabaseID(), 0);
    QCOMPARE(backup.backupType(), UnknownBackup);
    QVERIFY(backup.backupTag().isEmpty());
    QVERIFY(backup.backupPath().isEmpty());
    QVERIFY(backup.backedUpAt().isNull());
    QVERIFY(backup.backupTapes().isEmpty());
    // IDs of 0 count as set.
    QVERIFY(backup.isValid());
    // Valid does not mean restorable: the IDs pass, but the tag and path are now empty.
    QVERIFY(!backup.canRestoreFrom());

    // The raw literal passes both backslashes to the JSON parser, which reduces them to one. The
    // path value therefore holds a backslash followed by u00e9 as plain text.
    QVERIFY(backup.fromJSON(
        JSON::JSONToVariant(QByteArray(R"({"backup_type": "Disk", "tag": "x", "path": "caf\\u00e9"})"))));
    // Type names are case-sensitive: "Disk" is not recognised, "disk" further down is. An unknown
    // type alone does not rule out restoring.
    QCOMPARE(backup.backupType(), UnknownBackup);
    QVERIFY(backup.canRestoreFrom());
    // Read paths stay as they came.
    QCOMPARE(backup.backupPath(), QStringLiteral("caf\\u00e9"));
    // An unreadable date leaves an invalid time but does not make the read fail.
    QVERIFY(backup.fromJSON(JSON::JSONToVariant(QByteArray(R"({"backup_type": "disk", "when": "not a date"})"))));
    QCOMPARE(backup.backupType(), DiskBackup);
    QVERIFY(!backup.backedUpAt().isValid());
}

void TestBackupLocationData::detaching()
{
    BackupLocationData backup(DiskBackup, QStringLiteral("tag"), QString(), 5, 8, QDateTime(), {});
    // The empty path does not prevent restoring, given a tag.
    QVERIFY(backup.canRestoreFrom());
    // Both IDs go to -1, which makes the record invalid, and the reset itself leaves no marks.
    backup.detachFromDatabase();
    QCOMPARE(backup.fileID(), -1);
    QCOMPARE(backup.backupDatabaseID(), -1);
    QVERIFY(!backup.isValid());
    QVERIFY(!backup.isDirty());
}

void TestBackupLocationData::mediaSpaceBackedUpFrom_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("space");

    // Tape backups use the path and ignore the tag. Empty parts are skipped, so the parts are a,
    // b, c, News_1 and clip.mov; the fourth, less its _1, gives News.
    QTest::newRow("tape") << 2 << "p-q-r-Other-x"
                          << "//a/b//c/News_1/clip.mov/"
                          << "News";
    // Only the _1 ending is accepted; _2 in the same position gives an empty result.
    QTest::newRow("tape, second copy") << 2 << ""
                                       << "/a/b/c/News_2/clip.mov"
                                       << "";
    QTest::newRow("tape, three parts") << 2 << ""
                                       << "/a/b/News_1"
                                       << "";
    // Disk backups use the tag and ignore the path. Splitting at hyphens and dropping the first
    // three parts and the last leaves Sports and Desk, joined again by a hyphen.
    QTest::newRow("disk") << 1 << "p-q-r-Sports-Desk-x"
                          << "/a/b/c/News_1/clip.mov"
                          << "Sports-Desk";
    // The empty second part must count. Were it skipped, only p, r, Sports and x would remain, and
    // four parts give no space, as the next row shows.
    QTest::newRow("disk, empty parts kept") << 1 << "p--r-Sports-x"
                                            << ""
                                            << "Sports";
    QTest::newRow("disk, four parts") << 1 << "p-q-r-x"
                                      << ""
                                      << "";
    QTest::newRow("unknown") << 0 << "p-q-r-Sports-x"
                             << "/a/b/c/News_1/clip.mov"
                             << "";
}

void TestBackupLocationData::mediaSpaceBackedUpFrom()
{
    QFETCH(int, type);
    QFETCH(QString, tag);
    QFETCH(QString, path);
    QFETCH(QString, space);

    const BackupLocationData backup(BackupType(type), tag, path, 5, {});
    QCOMPARE(backup.mediaSpaceBackedUpFrom(), space);
}

void TestBackupLocationData::escapedUnicode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no escape") << "/media/clip.mov"
                               << "/media/clip.mov";
    // The doubled backslash puts the escape into the input as text, while the single one in the
    // expected value is a C++ escape for the letter itself.
    QTest::newRow("accented letter") << "/a/caf\\u00e9/x" << QString::fromUtf8("/a/caf\u00e9/x");
    // The final b is a hex digit too, so this also pins that exactly four digits are consumed.
    QTest::newRow("capital U, capital digits") << "a\\U00C9b" << QString::fromUtf8("a\u00c9b");
    QTest::newRow("chained") << "a\\u0041\\u0042"
                             << "aAB";
    // An escape with no character before it is left alone, and so is one preceded by another
    // backslash.
    QTest::newRow("at the start") << "\\u00e9abc"
                                  << "\\u00e9abc";
    QTest::newRow("escaped backslash") << "a\\\\u00e9"
                                       << "a\\\\u00e9";
    QTest::newRow("three digits") << "a\\u00eg"
                                  << "a\\u00eg";
    // The two halves combine to one character: 0x3C shifted left by ten is 0xF000, plus 0x3A5 and
    // 0x10000 makes 0x1F3A5.
    QTest::newRow("surrogate pair") << "a\\ud83c\\udfa5b" << QString::fromUtf8("a\U0001F3A5b");
    // Characters that would corrupt the path stay escaped.
    QTest::newRow("NUL") << "a\\u0000b"
                         << "a\\u0000b";
    QTest::newRow("control character") << "a\\u001fb"
                                       << "a\\u001fb";
    QTest::newRow("delete") << "a\\u007fb"
                            << "a\\u007fb";
    QTest::newRow("C1 control") << "a\\u0085b"
                                << "a\\u0085b";
    QTest::newRow("lone high surrogate") << "a\\ud83cb"
                                         << "a\\ud83cb";
    QTest::newRow("lone low surrogate") << "a\\udfa5b"
                                        << "a\\udfa5b";
    // A rejected escape stays as text but does not stop the scan: the one right after it still
    // becomes A.
    QTest::newRow("high then letter") << "a\\ud83c\\u0041"
                                      << "a\\ud83cA";
    QTest::newRow("NUL then letter") << "a\\u0000\\u0041"
                                     << "a\\u0000A";
}

void TestBackupLocationData::escapedUnicode()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const QString fixed = fixupForEscapedUnicode(text);
    QCOMPARE(fixed, expected);
    QVERIFY(!fixed.contains(QChar(0)));
}

void TestBackupLocationData::constructorsUnescapeThePathOnly()
{
    // The same escaped text goes into the tag, the path and the tape list, so the checks below
    // show that only the path is converted.
    const BackupLocationData backup(
        DiskBackup, QStringLiteral("caf\\u00e9"), QStringLiteral("/a/caf\\u00e9"), 5, {QStringLiteral("caf\\u00e9")});
    QCOMPARE(backup.backupPath(), QString::fromUtf8("/a/caf\u00e9"));
    QCOMPARE(backup.backupTag(), QStringLiteral("caf\\u00e9"));
    QCOMPARE(backup.backupTapes(), QStringList {QStringLiteral("caf\\u00e9")});
}

QTEST_GUILESS_MAIN(TestBackupLocationData)
#include "tst_backuplocationdata.moc"
