#include "records/users/UserDataPatch.h"

#include "GoldenJson.h"
#include "MessageCapture.h"
#include "records/users/UserAndGroupData.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace Qorm;

namespace {

template<typename Patch>
Patch fullPatch()
{
    Patch patch;
    patch.names = QStringList {"ada", "ben"};
    patch.displayName.set(QStringLiteral("Logger"));
    patch.email.set(QString());
    patch.statusMessage.set(QStringLiteral("On shift"));
    patch.suspended.set(false);
    patch.administrator.set(true);
    patch.enableFeature(FeatureUpload, false);
    patch.enableFeature(FeatureUpload, true);
    patch.enableFeature(FeatureExpedat, false);
    patch.enableApp(AppBrowse, false);
    patch.enableApp(AppMos, true);
    patch.enableApp(AppAll, true);
    patch.enableApp(App(512), false);
    return patch;
}

UserData storedUser(const QString &name)
{
    UserData user(name, QString());
    user.setDatabaseUserID(4);
    user.setApps(AppBrowse | AppZuredi);
    user.setFeatures(FeatureScan);
    user.setDisplayName(QStringLiteral("Ada"));
    user.clearDirty();
    return user;
}

} // namespace

class TestUserDataPatch : public QObject
{
    Q_OBJECT

private slots:
    void freshPatch();
    void fullForms();
    void readingBack();
    void unknownNamesStopTheReading_data();
    void unknownNamesStopTheReading();
    void legacyPanelName();
    void userPatchNames();
    void userPatchThroughTheBase();
    void applying();
    void applyingIsRefused_data();
    void applyingIsRefused();
};

void TestUserDataPatch::freshPatch()
{
    QCOMPARE_JSON(UserOrGroupDataPatch().toJSON(), QJsonObject({{"names", QJsonArray()}}));
    QCOMPARE_JSON(UserDataPatch().toJSON(), QJsonObject({{"users", QJsonArray()}}));
}

void TestUserDataPatch::fullForms()
{
    QCOMPARE_GOLDEN(fullPatch<UserOrGroupDataPatch>().toJSON(), "records/users/golden/patch-full.json");
    QCOMPARE_GOLDEN(fullPatch<UserDataPatch>().toJSON(), "records/users/golden/userpatch-full.json");
    QCOMPARE(fullPatch<UserOrGroupDataPatch>().featureChanges().size(), 2);
}

void TestUserDataPatch::readingBack()
{
    // Without the free bit, whose name "unknown" reads as no application.
    UserOrGroupDataPatch patch = fullPatch<UserOrGroupDataPatch>();
    QVariantMap json = patch.toJSON().toMap();
    QVariantMap apps = json.value(QStringLiteral("applications")).toMap();
    apps.remove(QStringLiteral("unknown"));
    json.insert(QStringLiteral("applications"), apps);
    UserOrGroupDataPatch back;
    back.names = QStringList {"left over"};
    QVERIFY(back.fromJSON(json));
    QCOMPARE(back.names, patch.names);
    QCOMPARE(back.displayName, patch.displayName);
    QCOMPARE(back.email, Maybe<QString>(QString()));
    QCOMPARE(back.administrator, Maybe<bool>(true));
    QCOMPARE(back.featureChanges(), patch.featureChanges());
    QCOMPARE(back.appChanges().size(), 3);
    QCOMPARE(back.appChanges().value(AppAll), true);
}

void TestUserDataPatch::unknownNamesStopTheReading_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<QList<int>>("features");
    QTest::addColumn<int>("appChanges");
    QTest::addColumn<int>("warnings");
    const QVariantMap apps {{QStringLiteral("mos"), true}};
    QTest::newRow("unknown name sorts first")
        << QVariantMap {{"features", QVariantMap {{"teleport", true}, {"upload", true}}}, {"applications", apps}}
        << QList<int>() << 0 << 1;
    QTest::newRow("unknown name sorts last")
        << QVariantMap {{"features", QVariantMap {{"zoom", true}, {"upload", true}}}, {"applications", apps}}
        << QList<int> {1024} << 0 << 1;
    QTest::newRow("none is no switch") << QVariantMap {{"features", QVariantMap {{"none", true}}},
        {"applications", apps}} << QList<int>()
                                       << 0 << 0;
    QTest::newRow("unknown application") << QVariantMap {{"features", QVariantMap {{"upload", true}}},
        {"applications", QVariantMap {{"mos", true}, {"premiere", true}}}}
                                         << QList<int> {1024} << 1 << 1;
}

void TestUserDataPatch::unknownNamesStopTheReading()
{
    QFETCH(QVariantMap, json);
    QFETCH(QList<int>, features);
    QFETCH(int, appChanges);
    QFETCH(int, warnings);
    for (bool userPatch : {false, true}) {
        std::unique_ptr<UserOrGroupDataPatch> patch(userPatch ? new UserDataPatch : new UserOrGroupDataPatch);
        MessageCapture capture;
        // Through the base: a user patch reports the stop too, so that it is not applied.
        QVERIFY(!patch->fromJSON(json));
        QCOMPARE(capture.warnings().size(), warnings);
        QList<int> read;
        for (Feature feature : patch->featureChanges().keys())
            read << feature;
        QCOMPARE(read, features);
        QCOMPARE(patch->appChanges().size(), appChanges);
    }
}

void TestUserDataPatch::legacyPanelName()
{
    UserOrGroupDataPatch patch;
    QVERIFY(patch.fromJSON(QVariantMap {{"applications", QVariantMap {{"premiere_panel", true}}}}));
    QCOMPARE(patch.appChanges(), (QMap<App, bool> {{AppPanel, true}}));
}

void TestUserDataPatch::userPatchNames()
{
    UserDataPatch patch;
    QVERIFY(patch.fromJSON(QVariantMap {{"names", QStringList {"a"}}, {"users", QStringList {"b", "c"}}}));
    QCOMPARE(patch.names, (QStringList {"b", "c"}));
    QVERIFY(patch.fromJSON(QVariantMap {{"names", QStringList {"a"}}}));
    QCOMPARE(patch.names, QStringList {"a"});
}

void TestUserDataPatch::userPatchThroughTheBase()
{
    const UserDataPatch userPatch = fullPatch<UserDataPatch>();
    const UserOrGroupDataPatch &base = userPatch;
    QVERIFY(base.toJSON().toMap().contains(QStringLiteral("users")));
    QVERIFY(!base.toJSON().toMap().contains(QStringLiteral("names")));
}

void TestUserDataPatch::applying()
{
    UserOrGroupDataPatch patch;
    patch.names = QStringList {"ada"};
    patch.displayName.set(QStringLiteral("Ada"));
    patch.email.set(QStringLiteral("ada@example.org"));
    patch.administrator.set(true);
    patch.enableApp(AppBrowse, false);
    patch.enableApp(AppMos, true);
    patch.enableFeature(FeatureScan, true);
    UserData user = storedUser(QStringLiteral("ada"));
    QVERIFY(patch.applyTo(user));
    QCOMPARE(int(user.apps()), int(AppZuredi | AppMos));
    QCOMPARE(int(user.features()), int(FeatureScan));
    QCOMPARE(user.dirty(), (QSet<int> {UserAndGroupEmail, UserAndGroupAdministrator, UserAndGroupApps}));
    // The administrator sets stay effective after switching browse off.
    QVERIFY(user.isAppEnabled(AppBrowse));
    user.clearDirty();
    QVERIFY(patch.applyTo(user));
    QVERIFY(!user.isDirty());
}

void TestUserDataPatch::applyingIsRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not stored") << 0 << "ada"
                                << "UserOrGroupDataPatch:applyTo: invalid data supplied \"ada\"";
    QTest::newRow("name in another letter case")
        << 4 << "Ada"
        << "UserOrGroupDataPatch:applyTo: supplied user or group is not one of the patched ones \"Ada\"";
}

void TestUserDataPatch::applyingIsRefused()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    UserOrGroupDataPatch patch;
    patch.names = QStringList {"ada"};
    patch.suspended.set(true);
    patch.enableFeature(FeatureUpload, true);
    UserGroupData group(name);
    group.setDatabaseID(id);
    MessageCapture capture;
    QVERIFY(!patch.applyTo(group));
    QCOMPARE(capture.warnings(), QStringList {warning});
    QVERIFY(!group.isDirty());
    QVERIFY(!group.isSuspended());
}

QTEST_GUILESS_MAIN(TestUserDataPatch)
#include "tst_userdatapatch.moc"
