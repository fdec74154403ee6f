/*
 * Data-driven Qt tests that pin down how ClientPackage takes product, version, build and platform
 * out of an installer's file name, and how it and DatabaseBackupData pass through JSON. Records
 * are compared either as objects or as exact JSON text, so key order and omitted keys count too.
 * Warnings belong to the expected result: where they matter, a MessageCapture made before the call
 * under test collects them. The tests share no state, so they can run in any order. Products stand
 * in the tables as plain integers, which the test bodies compare or cast to Qorm::App.
 */
#include "MessageCapture.h"

#include "services/admin/ClientPackage.h"
#include "services/admin/DatabaseBackupData.h"
#include "util/json/JSON.h"

#include <QtTest>

using Qorm::ClientPackage;
using Qorm::DatabaseBackupData;

namespace {

// Lets a test feed hand-written input to fromJSON, such as an unknown product or a list in place
// of an object, which no record here would produce.
QVariant json(const QByteArray &text)
{
    return JSON::JSONToVariant(text);
}

// The expected literals have no spaces and list their keys alphabetically, so a change in either
// breaks a comparison even if the data is the same.
QByteArray text(const QVariant &value)
{
    return JSON::VariantToJSON(value);
}

// Bypasses the file name parser, so that filter() can combine product and platform freely. The
// name is just a label by which the kept packages are recognised.
ClientPackage package(Qorm::App product, const QString &platform, const QString &name = QStringLiteral("p"))
{
    ClientPackage made;
    made.product = product;
    made.platform = platform;
    made.fileName = name;
    return made;
}

} // namespace

// Client packages read from their file names and JSON, and the database backup schedule.
class TestPackageRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its table by the _data suffix and runs it once per row, so the two
    // must be renamed together.
    void fileNames_data();
    void fileNames();
    void packageJSON();
    void packageReading();
    void filter_data();
    void filter();
    void backupDefaults();
    void backupFrequencyTexts();
    void backupReading_data();
    void backupReading();
    void backupRoundTrip();
};

void TestPackageRecords::fileNames_data()
{
    QTest::addColumn<QString>("name");
    // Numeric value of Qorm::App. A 0 also makes fileNames() expect isValid() to be false.
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("version"); // all parts set; empty for an invalid version
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("warnings");
    const QStringList none;
    // The name is cut at its dashes: "QormZuredi" gives the product, "2.1.3" the version and "45"
    // the build, without the extension, which in turn gives "mac".
    QTest::newRow("zuredi for mac") << "QormZuredi-2.1.3-45.dmg" << 4 << "2.1.3"
                                    << "45"
                                    << "mac" << none;
    // The prefix is matched in any case, and a version of two parts is enough.
    QTest::newRow("lower-case prefix, windows") << "qormbrowse-1.0-7.msi" << 1 << "1.0"
                                                << "7"
                                                << "windows" << none;
    // The extension alone does not settle the platform: this AppImage is "independent", while the
    // one in the connect row for linux is "linux".
    QTest::newRow("appimage is independent here") << "QormZuredi-2.1.3-45.AppImage" << 4 << "2.1.3"
                                                  << "45"
                                                  << "independent" << none;
    QTest::newRow("premiere panel") << "QormPremierePanel-3.2-9.zxp" << 32 << "3.2"
                                    << "9"
                                    << "independent" << none;
    QTest::newRow("story, exe") << "QORMStory-5.0.1-100.exe" << 64 << "5.0.1"
                                << "100"
                                << "windows" << none;
    // A product that is no client leaves version, build and platform empty as well, and does so
    // without a warning.
    QTest::newRow("sendto is no client") << "QormSendto-1.0-1.pkg" << 0 << ""
                                         << ""
                                         << "" << none;
    QTest::newRow("daemon is no client") << "QormDaemon-1.0-1.pkg" << 0 << ""
                                         << ""
                                         << "" << none;
    QTest::newRow("sdna in an unlisted product") << "QormSdnaTool-1.0-1.pkg" << 0 << ""
                                                 << ""
                                                 << "" << none;
    // The name is well formed but its product is unknown. Version, build and platform are still
    // filled in, and the warning shows the product in lower case.
    QTest::newRow("unexpected product") << "QormFoo-1.0-1.pkg" << 0 << "1.0"
                                        << "1"
                                        << "mac" << QStringList {"ClientPackage: unexpected product foo 0"};
    // There is one dash instead of two, so nothing is read, not even the version or the platform.
    QTest::newRow("two parts") << "QormZuredi-2.1.dmg" << 0 << ""
                               << ""
                               << "" << none;
    // A valid package can come with a warning: the product step does not know "connect" and
    // reports it, yet the product ends up as 4096 with version and build read.
    QTest::newRow("connect after the product step")
        << "QormConnect-2.1.3-45.dmg" << 4096 << "2.1.3"
        << "45"
        << "mac" << QStringList {"ClientPackage: unexpected product connect 0"};
    // Names of this kind separate the build with a plus sign, and the build may hold letters:
    // "2.1.3+45ab" gives "2.1.3" and "45ab".
    QTest::newRow("connect with a build") << "connect-2.1.3+45ab.dmg" << 4096 << "2.1.3"
                                          << "45ab"
                                          << "mac" << none;
    // The build ends at the next dash, so "7f-x86_64" gives "7f".
    QTest::newRow("connect for linux") << "Connect-10.2.0+7f-x86_64.AppImage" << 4096 << "10.2.0"
                                       << "7f"
                                       << "linux" << none;
    // Earlier digits must not be taken for the version: the result is 4.5.6, not the 2 of
    // "connect2" or the 3 of "v3".
    QTest::newRow("connect, digits in the name before the version") << "connect2-v3-4.5.6+beef.pkg" << 4096 << "4.5.6"
                                                                    << "beef"
                                                                    << "mac" << none;
    // The word "connect" counts anywhere in the name, not just at its start.
    QTest::newRow("reconnect is a connect name") << "reconnect-1.2+3.zip" << 4096 << "1.2"
                                                 << "3"
                                                 << "independent" << none;
    // Three parts are not enough by themselves: without the prefix or "connect" the name is passed
    // over quietly.
    QTest::newRow("neither") << "Photos-1.0-2.dmg" << 0 << ""
                             << ""
                             << "" << none;
}

void TestPackageRecords::fileNames()
{
    QFETCH(QString, name);
    QFETCH(int, product);
    QFETCH(QString, version);
    QFETCH(QString, build);
    QFETCH(QString, platform);
    QFETCH(QStringList, warnings);
    // The capture must exist before the package is made, since the constructor itself parses the
    // name and warns.
    MessageCapture capture;
    const ClientPackage made(name);
    QCOMPARE(capture.warnings(), warnings);
    // The file name is kept even when nothing could be read from it.
    QCOMPARE(made.fileName, name);
    QCOMPARE(int(made.product), product);
    QCOMPARE(made.isValid(), product != 0);
    // An invalid version is compared as an empty string, whatever toString() would give for it.
    // The expected "1.0" also shows that two parts are not padded to "1.0.0".
    QCOMPARE(made.version.isValid() ? made.version.toString(::Version::All) : QString(), version);
    QCOMPARE(made.build, build);
    QCOMPARE(made.platform, platform);
}

void TestPackageRecords::packageJSON()
{
    ClientPackage made(QStringLiteral("QormZuredi-2.1.3-45.dmg"));
    // Neither URL is set and the literal has no key for one: an empty URL is left out, not written
    // as null. The product is written by name, not by number.
    QCOMPARE(text(made.toJSON()),
        QByteArray(R"({"build":"45","filename":"QormZuredi-2.1.3-45.dmg",)"
                   R"("platform":"mac","product":"zuredi","version":"2.1.3"})"));
    ClientPackage back;
    QVERIFY(back.fromJSON(made.toJSON()));
    QCOMPARE(back, made);
    made.localUrl = QStringLiteral("https://10.0.0.1/p.dmg");
    made.gatewayUrl = QStringLiteral("/api/v1/packages/p.dmg");
    // Reads into the same object again, so that URLs which were empty after the first reading have
    // to be taken over now.
    QVERIFY(back.fromJSON(made.toJSON()));
    QCOMPARE(back, made);
    // Checks the key name itself, which the round trip cannot do: a misspelt key shared by writer
    // and reader would still match there.
    QCOMPARE(json(text(made.toJSON())).toMap().value("local_url").toString(), made.localUrl);
}

void TestPackageRecords::packageReading()
{
    // Starts from a filled package, because a fresh one could not show that absent keys clear
    // their fields.
    ClientPackage made(QStringLiteral("QormZuredi-2.1.3-45.dmg"));
    made.localUrl = QStringLiteral("x");
    MessageCapture capture;
    // Reading succeeds although the product is unknown and the file name is absent, so a true
    // result does not mean that the package is valid.
    QVERIFY(made.fromJSON(json(R"({"product":"nothing","version":"1"})")));
    QCOMPARE(made.product, Qorm::AppNone);
    // A lone "1" does not make a valid version.
    QVERIFY(!made.version.isValid());
    QCOMPARE(made.fileName, QString());
    QCOMPARE(made.localUrl, QString()); // every field overwritten
    QCOMPARE(capture.warnings(), QStringList {"internalNameToMap: unknown App: \"nothing\""});
}

void TestPackageRecords::filter_data()
{
    QTest::addColumn<int>("product");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("zuredi for mac") << 4 << "mac" << QStringList {"a"};
    // Product 0 matches every product, and in the rows below an empty platform matches every
    // platform.
    QTest::newRow("any product for mac") << 0 << "mac" << QStringList {"a", "c"};
    QTest::newRow("zuredi anywhere") << 4 << "" << QStringList {"a", "b"};
    QTest::newRow("all") << 0 << "" << QStringList {"a", "b", "c", "d"};
    // The platform is compared exactly, so "Mac" finds none of the "mac" packages.
    QTest::newRow("platform case counts") << 0 << "Mac" << QStringList();
    // The expected "b" is the Linux package, so this row needs a build whose platformName() is
    // "linux".
    QTest::newRow("this build's platform") << 4 << ClientPackage::platformName() << QStringList {"b"};
}

void TestPackageRecords::filter()
{
    QFETCH(int, product);
    QFETCH(QString, platform);
    QFETCH(QStringList, kept);
    // "a" shares its product with "b" and its platform with "c". For zuredi on mac, a filter that
    // ignored the platform would keep "b" too, and one that ignored the product would keep "c".
    const QList<ClientPackage> packages {package(Qorm::AppZuredi, "mac", "a"), package(Qorm::AppZuredi, "linux", "b"),
        package(Qorm::AppBrowse, "mac", "c"), package(Qorm::AppConnect, "windows", "d")};
    QStringList names;
    for (const ClientPackage &found : ClientPackage::filter(packages, Qorm::App(product), platform))
        names.append(found.fileName);
    // Comparing lists also checks that the packages keep their input order.
    QCOMPARE(names, kept);
}

void TestPackageRecords::backupDefaults()
{
    DatabaseBackupData schedule;
    // The default schedule has no folder, and backup_dir is then left out of the JSON.
    QCOMPARE(text(schedule.toJSON()),
        QByteArray(R"({"backup_time":"02:00:00","day_of_week_or_month":1,)"
                   R"("enabled":true,"frequency":"daily","num_backups":10})"));
    schedule.setBackupDir(QDir(QStringLiteral("/srv/backups")));
    schedule.setNumBackups(3);
    schedule.setEnabled(false);
    schedule.clear();
    // Comparing with a fresh object shows that clear() undoes all three setters above.
    QCOMPARE(schedule, DatabaseBackupData());
    QVERIFY(schedule.backupDir().isAbsent());
}

void TestPackageRecords::backupFrequencyTexts()
{
    QCOMPARE(DatabaseBackupData::backupFrequencyToString(DatabaseBackupData::Weekly), QStringLiteral("weekly"));
    // A number without a frequency name gives "invalid", not an empty text.
    QCOMPARE(
        DatabaseBackupData::backupFrequencyToString(DatabaseBackupData::BackupFrequency(7)), QStringLiteral("invalid"));
    QCOMPARE(DatabaseBackupData::backupFrequencyFromString(QStringLiteral("monthly")), DatabaseBackupData::Monthly);
    QCOMPARE(DatabaseBackupData::backupFrequencyFromString(QStringLiteral("Monthly")), DatabaseBackupData::Invalid);
    // A failed reading leaves a schedule that writes "invalid", so that text must not turn into a
    // working frequency when it is read back.
    QCOMPARE(DatabaseBackupData::backupFrequencyFromString(QStringLiteral("invalid")), DatabaseBackupData::Invalid);
}

void TestPackageRecords::backupReading_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("read");
    // Used by the failing rows alone; for the others backupReading() expects the reason to stay as
    // it was.
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("schedule"); // toJSON after reading
    QTest::addColumn<QStringList>("warnings");
    const QStringList none;
    // The record starts with 77 backups and an old folder, so the 10 and the missing backup_dir
    // show a reset to the defaults before reading.
    QTest::newRow("absent keys keep the defaults")
        << QByteArray("{}") << true << ""
        << QByteArray(R"({"backup_time":"02:00:00","day_of_week_or_month":1,"enabled":true,"frequency":"daily",)"
                      R"("num_backups":10})")
        << none;
    QTest::newRow("weekly without a time keeps 02:00")
        << QByteArray(R"({"frequency":"weekly","day_of_week_or_month":3,"num_backups":4,"enabled":false})") << true
        << ""
        << QByteArray(R"({"backup_time":"02:00:00","day_of_week_or_month":3,"enabled":false,"frequency":"weekly",)"
                      R"("num_backups":4})")
        << none;
    QTest::newRow("folder and time")
        << QByteArray(R"({"backup_dir":"/srv/db","backup_time":"23:15:00"})") << true << ""
        << QByteArray(R"({"backup_dir":"/srv/db","backup_time":"23:15:00","day_of_week_or_month":1,"enabled":true,)"
                      R"("frequency":"daily","num_backups":10})")
        << none;
    // Reading stops at the bad frequency: enabled has already become false, but num_backups still
    // has its default 10 instead of 2. A failed reading thus leaves the record partly changed.
    QTest::newRow("capitalised frequency")
        << QByteArray(R"({"enabled":false,"frequency":"Daily","num_backups":2})") << false
        << "frequency: Daily is invalid"
        << QByteArray(R"({"backup_time":"02:00:00","day_of_week_or_month":1,"enabled":false,"frequency":"invalid",)"
                      R"("num_backups":10})")
        << QStringList {"Invalid frequency field:  Daily"};
    // A null counts as a present key with empty text and fails, unlike an absent key, which keeps
    // the default.
    QTest::newRow("null frequency") << QByteArray(R"({"frequency":null})") << false << "frequency:  is invalid"
                                    << QByteArray(R"({"backup_time":"02:00:00","day_of_week_or_month":1,)"
                                                  R"("enabled":true,"frequency":"invalid","num_backups":10})")
                                    << QStringList {"Invalid frequency field:  "};
    // The time is read after the frequency and before the number: "monthly" is stored, the time
    // becomes invalid and is written as "", and the 2 is not reached.
    QTest::newRow("25:00") << QByteArray(R"({"frequency":"monthly","backup_time":"25:00","num_backups":2})") << false
                           << "backup_time: 25:00 is invalid"
                           << QByteArray(
                                  R"({"backup_time":"","day_of_week_or_month":1,"enabled":true,"frequency":"monthly",)"
                                  R"("num_backups":10})")
                           << QStringList {"Invalid backup_time field:  25:00"};
    // Even here the old values are gone and the defaults stand. The reason is filled in, but no
    // warning is logged.
    QTest::newRow("no object") << QByteArray("[1]") << false << "backup configuration: not an object"
                               << QByteArray(R"({"backup_time":"02:00:00","day_of_week_or_month":1,"enabled":true,)"
                                             R"("frequency":"daily","num_backups":10})")
                               << none;
}

void TestPackageRecords::backupReading()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, read);
    QFETCH(QString, error);
    QFETCH(QByteArray, schedule);
    QFETCH(QStringList, warnings);
    DatabaseBackupData record;
    // Both values differ from the defaults, so a leftover would show up in the JSON.
    record.setNumBackups(77);
    record.setBackupDir(QDir(QStringLiteral("/old")));
    QString reason = QStringLiteral("untouched");
    MessageCapture capture;
    QCOMPARE(record.fromJSON(json(value), reason), read);
    // On success the error text is left alone, not cleared, so it means something only after a
    // false result.
    QCOMPARE(reason, read ? QStringLiteral("untouched") : error);
    QCOMPARE(text(record.toJSON()), schedule);
    QCOMPARE(capture.warnings(), warnings);
}

void TestPackageRecords::backupRoundTrip()
{
    DatabaseBackupData schedule;
    // Every field gets a value other than its default, so one that is lost on the way comes back
    // as the default and fails the comparison.
    schedule.setBackupFrequency(DatabaseBackupData::Monthly);
    schedule.setDayOfWeekOrMonth(28);
    schedule.setBackupTime(QTime(4, 5, 6));
    schedule.setBackupDir(QDir(QStringLiteral("/srv/db backups")));
    // Zero must survive as a value; taken for a missing number it would come back as 10.
    schedule.setNumBackups(0);
    schedule.setEnabled(false);
    DatabaseBackupData back;
    QString error;
    QVERIFY(back.fromJSON(json(text(schedule.toJSON())), error));
    QCOMPARE(back, schedule);
}

// The guiless main makes a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestPackageRecords)
#include "tst_packagerecords.moc"
