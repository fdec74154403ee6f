/*
 * Checks how applications and features, which are bits in two separate sets, turn into names,
 * lists, stream bytes, variants and debug text, and back again. Expected values are written as
 * plain numbers, so an enumerator that moves to another bit fails here. Names that cannot be read
 * are expected to be skipped with a warning, which the tests collect in a MessageCapture and
 * compare word for word. The default features come from the settings, so initTestCase() first
 * points these to a file in a temporary directory, and cleanupTestCase() shuts them down before
 * that directory goes.
 */
#include "records/users/AppsAndFeatures.h"

#include "MessageCapture.h"
#include "TestHelpers.h"
#include "util/settings/Settings.h"

#include <QDataStream>
#include <QDebug>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVector>

using namespace Qorm;

namespace {

// Returns what the callback streams, without the space QDebug leaves after an item. The text is
// read while the QDebug is still alive, which works because it writes straight into the string.
QString debugText(const std::function<void(QDebug &)> &write)
{
    QString text;
    QDebug debug(&text);
    write(debug);
    return text.trimmed();
}

// The stream keeps QDataStream's default byte order, big endian, so the expected bytes in
// streamForms_data() read like the hexadecimal number itself.
template<typename Value>
QByteArray streamed(const Value &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

// The counterpart of streamed(). The byte order has to be set before the value is read, and it
// defaults to the order in which streamed() writes.
template<typename Value>
Value readBack(const QByteArray &bytes, QDataStream::ByteOrder order = QDataStream::BigEndian)
{
    QDataStream in(bytes);
    in.setByteOrder(order);
    // Value-initialised, so an enum or a flag set starts as 0 instead of an undefined value.
    Value value {};
    in >> value;
    return value;
}

} // namespace

class TestAppsAndFeatures : public QObject
{
    Q_OBJECT

private:
    // A member, because the settings file in it has to outlast the single test functions. The
    // directory is deleted together with the test object.
    QTemporaryDir m_confDir;

private slots:
    void initTestCase();
    void cleanupTestCase() { Settings::instance()->shutdown(); }

    void appNames_data();
    void appNames();
    void appNamesAreCaseSensitive();
    void appSetsToNames_data();
    void appSetsToNames();
    void appSetsFromNames_data();
    void appSetsFromNames();
    void decomposing_data();
    void decomposing();
    void fixedAppSets();

    void featureNames_data();
    void featureNames();
    void featureSetsToNames();
    void featureSetsFromNames();
    void allFeaturesInOrder();
    void adminFeatures();
    void defaultFeaturesComeFromTheSettings();
    void featureTableFilledOnceAcrossThreads();

    void streamForms_data();
    void streamForms();
    void streamReadingTakesAnyInteger();
    void variantsCarryTheTypes();
    void debugForms();
};

// Qt Test calls this once before the other tests. The path is set before the instance is asked
// for, so that defaultFeaturesComeFromTheSettings() finds the values of this file and not those of
// the machine it runs on.
void TestAppsAndFeatures::initTestCase()
{
    QVERIFY(m_confDir.isValid());
    const QString file = m_confDir.filePath(QStringLiteral("zuredi-users-test.conf"));
    // The three names cover three outcomes: "upload" ends up in the default features,
    // "delete_own_files" is a known feature that is left out without a word, and "teleport" is not
    // known and gives a warning.
    QVERIFY(writeFile(file, "[General]\ndefault-user-features=upload, delete_own_files, teleport\n"));
    Settings::setConfFile(file);
    // Made now, so that what making it logs stays out of the tests' captures.
    Settings::instance();
}

// Each app has an internal name, used for reading and writing, and a name shown to users. They
// differ in more than the capital letter for "story", which is shown as "Edit".
void TestAppsAndFeatures::appNames_data()
{
    QTest::addColumn<int>("app");
    QTest::addColumn<QString>("internalName");
    QTest::addColumn<QString>("userName");
    QTest::newRow("none") << 0 << "none"
                          << "none";
    QTest::newRow("browse") << 1 << "browse"
                            << "Browse";
    QTest::newRow("control") << 2 << "control"
                             << "Control";
    QTest::newRow("zuredi") << 4 << "zuredi"
                            << "Zuredi";
    QTest::newRow("automation") << 8 << "automation"
                                << "Automation";
    QTest::newRow("pelorin") << 16 << "pelorin"
                             << "Pelorin";
    QTest::newRow("panel") << 32 << "panel"
                           << "Panel";
    QTest::newRow("story is shown as Edit") << 64 << "story"
                                            << "Edit";
    QTest::newRow("ingest") << 128 << "ingest"
                            << "Ingest";
    QTest::newRow("internal") << 256 << "internal"
                              << "Internal";
    // Bit 512 lies between internal (256) and mos (1024) but belongs to no app, so both names fall
    // back to "unknown".
    QTest::newRow("free bit") << 512 << "unknown"
                              << "unknown";
    QTest::newRow("mos") << 1024 << "mos"
                         << "MOS";
    QTest::newRow("studio") << 2048 << "studio"
                            << "Studio";
    QTest::newRow("connect") << 4096 << "connect"
                             << "Connect";
    // "all" stands for the exact value 0xFFFF. The twelve named apps together give just 0x1DFF, so
    // it is more than their union.
    QTest::newRow("all") << 0xFFFF << "all"
                         << "all";
    // 3 is browse and control together. The functions name a single value, so a combination is
    // unknown to them.
    QTest::newRow("combination") << 3 << "unknown"
                                 << "unknown";
}

void TestAppsAndFeatures::appNames()
{
    QFETCH(int, app);
    QFETCH(QString, internalName);
    QFETCH(QString, userName);
    QCOMPARE(appToInternalName(App(app)), internalName);
    QCOMPARE(appUserName(App(app)), userName);
    QCOMPARE(buildAppMap().value(App(app), QStringLiteral("unknown")), internalName);
    // "unknown" stands for several values, such as 512 and 3, so there is no single one to read
    // back. The other names must return their value without a warning.
    if (internalName != QLatin1String("unknown")) {
        MessageCapture capture;
        QCOMPARE(int(internalNameToApp(internalName)), app);
        QVERIFY(capture.warnings().isEmpty());
    }
}

// Reading a name compares letter case: "Browse" gives 0 and a warning. The older name
// "premiere_panel" is still accepted here and gives the same 32 as "panel".
void TestAppsAndFeatures::appNamesAreCaseSensitive()
{
    MessageCapture capture;
    QCOMPARE(int(internalNameToApp(QStringLiteral("premiere_panel"))), 32);
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(int(internalNameToApp(QStringLiteral("Browse"))), 0);
    QCOMPARE(capture.warnings(), QStringList {"internalNameToMap: unknown App: \"Browse\""});
    // Twelve apps plus "none" and "all".
    QCOMPARE(buildAppMap().size(), 14);
}

// The empty set is written as "none", but a set holding just the free bit 512 gives an empty list,
// since it is neither empty nor has a name. 253 is the lowest eight bits, 255, without control
// (2).
void TestAppsAndFeatures::appSetsToNames_data()
{
    QTest::addColumn<int>("apps");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty") << 0 << QStringList {"none"};
    QTest::newRow("free bit only") << 512 << QStringList();
    QTest::newRow("defaults") << 253
                              << QStringList {"browse", "zuredi", "automation", "pelorin", "panel", "story", "ingest"};
    QTest::newRow("all") << 0xFFFF
                         << QStringList {"browse", "control", "zuredi", "automation", "pelorin", "panel", "story",
                                "ingest", "internal", "mos", "studio", "connect", "all"};
    // "all" is added after the single names only when all sixteen bits are set. 0x7FFF lacks the
    // highest one, so the twelve names stay but "all" goes.
    QTest::newRow("all but the top bit") << 0x7FFF
                                         << QStringList {"browse", "control", "zuredi", "automation", "pelorin",
                                                "panel", "story", "ingest", "internal", "mos", "studio", "connect"};
}

void TestAppsAndFeatures::appSetsToNames()
{
    QFETCH(int, apps);
    QFETCH(QStringList, names);
    QCOMPARE(appsToInternalNames(Apps(apps)), names);
}

// Names that cannot be read are skipped with a warning and the rest still count: "Zuredi" is
// dropped for its capital letter, while "story" gives 64.
void TestAppsAndFeatures::appSetsFromNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("apps");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("all") << QStringList {"all"} << 0xFFFF << QStringList();
    QTest::newRow("none adds nothing") << QStringList {"none", "mos"} << 1024 << QStringList();
    // Unlike internalNameToApp(), the list reader does not accept the older panel name, so 4 for
    // zuredi is what remains.
    QTest::newRow("legacy panel name is not read here") << QStringList {"premiere_panel",
        "zuredi"} << 4 << QStringList {"Qorm::appsFromInternalNames: unknown app: \"premiere_panel\""};
    QTest::newRow("case matters") << QStringList {"Zuredi", "story"} << 64
                                  << QStringList {"Qorm::appsFromInternalNames: unknown app: \"Zuredi\""};
}

void TestAppsAndFeatures::appSetsFromNames()
{
    QFETCH(QStringList, names);
    QFETCH(int, apps);
    QFETCH(QStringList, warnings);
    MessageCapture capture;
    QCOMPARE(int(appsFromInternalNames(names)), apps);
    QCOMPARE(capture.warnings(), warnings);
}

// Splitting a set is narrower than naming it. Even 0xFFFF gives nine apps: internal (256), studio
// (2048) and connect (4096) are left out, so a set with just connect gives an empty list.
void TestAppsAndFeatures::decomposing_data()
{
    QTest::addColumn<int>("apps");
    QTest::addColumn<QList<int>>("members");
    QTest::newRow("all") << 0xFFFF << QList<int> {1, 2, 4, 8, 16, 32, 64, 128, 1024};
    QTest::newRow("connect is never listed") << 4096 << QList<int>();
    QTest::newRow("empty") << 0 << QList<int>();
    QTest::newRow("mos and browse") << (1024 | 1) << QList<int> {1, 1024};
}

// The lists are compared in order, so the apps must come with the lowest bit first.
void TestAppsAndFeatures::decomposing()
{
    QFETCH(int, apps);
    QFETCH(QList<int>, members);
    QList<int> actual;
    for (App app : decomposeApps(Apps(apps)))
        actual << app;
    QCOMPARE(actual, members);
}

// 127 is the seven lowest bits, browse to story, so ingest (128) is the first app an administrator
// does not get from the role. The users' defaults, 253, do have ingest but lack control. The nine
// of allApps() match the nine that decomposeApps() can give.
void TestAppsAndFeatures::fixedAppSets()
{
    QCOMPARE(int(defaultApps()), 253);
    QCOMPARE(int(defaultGroupApps()), 0);
    QCOMPARE(int(adminApps()), 127);
    QVERIFY(!adminApps().testFlag(AppIngest));
    QCOMPARE(allApps().size(), 9);
    QCOMPARE(int(defaultGroupFeatures()), 0);
}

void TestAppsAndFeatures::featureNames_data()
{
    QTest::addColumn<int>("feature");
    QTest::addColumn<QString>("name");
    const QStringList names {"none", "ingest", "scheduling", "devices", "meta_data_writes", "keb_file_restore",
        "delete_own_files", "delete_all_files", "scan", "update_all_meta_data", "update_avid_pmr", "upload", "download",
        "create_projects", "create_disk_folders", "multicam", "expedat", "story_local_export", "editing_proxy_access"};
    for (int i = 0; i < names.size(); ++i) {
        // The position in the list gives the bit: entry 0 is "none" with value 0, and entry 11,
        // "upload", is 1 << 10 = 1024. A name put in the middle would therefore move the expected
        // value of those after it.
        const int value = i == 0 ? 0 : 1 << (i - 1);
        QTest::newRow(qPrintable(names.at(i))) << value << names.at(i);
    }
}

void TestAppsAndFeatures::featureNames()
{
    QFETCH(int, feature);
    QFETCH(QString, name);
    QCOMPARE(featureToString(Feature(feature)), name);
    QCOMPARE(featureToName(Feature(feature)), name);
    MessageCapture capture;
    QCOMPARE(int(featureFromName(name)), feature);
    QVERIFY(capture.warnings().isEmpty());
    QCOMPARE(getFeaturesMap().value(Feature(feature)), name);
}

// Names come with the lowest bit first: 0x8000 | 1 gives "ingest" before "expedat". A combination
// such as 3 has an empty name here, whereas the app functions answer "unknown". The map's 19
// entries are the 18 features and "none".
void TestAppsAndFeatures::featureSetsToNames()
{
    QCOMPARE(featuresToNames(Features()), QStringList {"none"});
    QCOMPARE(featuresToNames(Features(0x8000 | 1)), (QStringList {"ingest", "expedat"}));
    QCOMPARE(featureToString(Feature(3)), QString());
    QCOMPARE(getFeaturesMap().size(), 19);
}

// "all" is an app name but not a feature name, so both readers refuse it with a warning of their
// own, while "none" adds nothing and stays silent. What remains is upload (1024) and scan (128).
void TestAppsAndFeatures::featureSetsFromNames()
{
    MessageCapture capture;
    QCOMPARE(int(featuresFromNames({"upload", "all", "none", "scan"})), 1024 | 128);
    QCOMPARE(int(featureFromName(QStringLiteral("all"))), 0);
    QCOMPARE(capture.warnings(),
        (QStringList {
            "Qorm::featuresFromNames: unknown feature: \"all\"", "Qorm::featureFromName: unknown feature: \"all\""}));
}

// The features fill bits 0 to 17 without a gap, unlike the apps with their free bit, so position i
// must hold 1 << i.
void TestAppsAndFeatures::allFeaturesInOrder()
{
    const QList<Feature> &all = allFeatures();
    QCOMPARE(all.size(), 18);
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(int(all.at(i)), 1 << i);
}

void TestAppsAndFeatures::adminFeatures()
{
    // All 18 features would be 0x3FFFF. Administrators lack delete_own_files (0x20) and expedat
    // (0x8000), which leaves 0x37FDF. The Qorm:: is needed because the test function of the same
    // name hides the free function inside this class.
    QCOMPARE(int(Qorm::adminFeatures()), 0x37FDF);
    QVERIFY(!Qorm::adminFeatures().testFlag(FeatureDeleteOwnFiles));
    QVERIFY(!Qorm::adminFeatures().testFlag(FeatureExpedat));
}

// Depends on the file written in initTestCase(). Just upload, 1024, is left of its three names,
// and there is a warning for one of the two that fall away.
void TestAppsAndFeatures::defaultFeaturesComeFromTheSettings()
{
    // The file names "upload", "delete_own_files" and a name that is no feature.
    MessageCapture capture;
    const Features features = defaultFeatures();
    QCOMPARE(int(features), 1024);
    QCOMPARE(capture.warnings(), QStringList {"Qorm::featuresFromNames: unknown feature: \"teleport\""});
}

void TestAppsAndFeatures::featureTableFilledOnceAcrossThreads()
{
    QList<QThread *> threads;
    QVector<int> sizes(8, 0);
    for (int i = 0; i < 8; ++i) {
        // Each thread writes to an element of its own, and the vector is compared after the
        // threads have been waited for. The expected sum is 18 features in the list plus 19
        // entries in the map, 37.
        threads << QThread::create([&sizes, i] { sizes[i] = allFeatures().size() + getFeaturesMap().size(); });
        threads.last()->start();
    }
    // QThread::create() hands the thread to the caller, so it is deleted here, after wait() has
    // told that it finished.
    for (QThread *thread : threads) {
        QVERIFY(thread->wait(10000));
        delete thread;
    }
    QCOMPARE(sizes, QVector<int>(8, 18 + 19));
}

// Each type is streamed as a 32-bit number. AppMos is 1024, or 0x400, so its four bytes are 00 00
// 04 00. Changing the width or the order would make data that was streamed earlier unreadable.
void TestAppsAndFeatures::streamForms_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("app") << streamed(AppMos) << QByteArray::fromHex("00000400");
    QTest::newRow("apps") << streamed(Apps(AppAll)) << QByteArray::fromHex("0000ffff");
    QTest::newRow("feature") << streamed(FeatureEditingProxyAccess) << QByteArray::fromHex("00020000");
    QTest::newRow("features") << streamed(Qorm::adminFeatures()) << QByteArray::fromHex("00037fdf");
}

void TestAppsAndFeatures::streamForms()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    // Compared as hexadecimal text, so that a failure shows readable digits.
    QCOMPARE(bytes.toHex(), expected.toHex());
}

// Reading does not check the number against the known bits: 512 belongs to no app, ffffffff
// becomes -1, and 0x400000 lies above the highest feature, 0x20000. Code that reads such a value
// must expect bits without a name.
void TestAppsAndFeatures::streamReadingTakesAnyInteger()
{
    QCOMPARE(int(readBack<App>(QByteArray::fromHex("00000200"))), 512);
    QCOMPARE(int(readBack<Apps>(QByteArray::fromHex("ffffffff"))), -1);
    QCOMPARE(int(readBack<Feature>(QByteArray::fromHex("03000000"), QDataStream::LittleEndian)), 3);
    QCOMPARE(int(readBack<Features>(QByteArray::fromHex("00400000"))), 0x400000);
}

// The types must be registered under their full names, with the namespace, to be found by text.
// The flag sets must also keep their bits in a variant: zuredi and mos come back as 4 | 1024.
void TestAppsAndFeatures::variantsCarryTheTypes()
{
    for (const char *name : {"Qorm::App", "Qorm::Apps", "Qorm::Feature", "Qorm::Features"})
        QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);
    const QVariant apps = streamedVariant(QVariant::fromValue(Apps(AppZuredi | AppMos)));
    QCOMPARE(int(apps.value<Apps>()), 4 | 1024);
    const QVariant features = streamedVariant(QVariant::fromValue(Features(FeatureScan)));
    QCOMPARE(int(features.value<Features>()), 128);
}

// The debug text has rules of its own. An empty app set prints nothing although its name list says
// "none", an empty feature set does print "none", and "internal" comes before the other apps
// instead of in bit order.
void TestAppsAndFeatures::debugForms()
{
    QCOMPARE(debugText([](QDebug &d) { d << AppStory; }), QStringLiteral("story"));
    QCOMPARE(debugText([](QDebug &d) { d << Apps(); }), QString());
    QCOMPARE(debugText([](QDebug &d) { d << Apps(AppAll); }),
        QStringLiteral("internal, browse, control, zuredi, automation, pelorin, panel, story, ingest, mos, studio, "
                       "connect, all"));
    QCOMPARE(debugText([](QDebug &d) { d << FeatureExpedat; }), QStringLiteral("expedat"));
    QCOMPARE(debugText([](QDebug &d) { d << Features(); }), QStringLiteral("none"));
    QCOMPARE(debugText([](QDebug &d) { d << Features(FeatureScan | FeatureUpload); }), QStringLiteral("scan, upload"));
}

QTEST_GUILESS_MAIN(TestAppsAndFeatures)
#include "tst_appsandfeatures.moc"
