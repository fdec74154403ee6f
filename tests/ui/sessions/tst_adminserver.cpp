#include "ui/sessions/AdminServer.h"

#include <QSignalSpy>
#include <QTest>

class TestAdminServer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        Admin::Server::instance()->setLoggedIn(false, {});
        Admin::Server::instance()->setOptionalFeatures({});
    }

    void instanceIsOne() { QCOMPARE(Admin::Server::instance(), Admin::Server::instance()); }

    void featureEnabled_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<int>("mask");
        QTest::addColumn<Qorm::Feature>("feature");
        QTest::addColumn<bool>("expected");

        const int all = Qorm::FeatureUpdateAllMetaData | Qorm::FeatureScan;
        QTest::newRow("logged in, bit set") << true << all << Qorm::FeatureUpdateAllMetaData << true;
        QTest::newRow("logged in, bit missing")
            << true << int(Qorm::FeatureScan) << Qorm::FeatureUpdateAllMetaData << false;
        QTest::newRow("logged out, bit set") << false << all << Qorm::FeatureUpdateAllMetaData << false;
        QTest::newRow("none with an empty mask") << true << 0 << Qorm::FeatureNone << true;
        QTest::newRow("none with a mask") << true << all << Qorm::FeatureNone << false;
        QTest::newRow("none, logged out") << false << 0 << Qorm::FeatureNone << false;
    }

    void featureEnabled()
    {
        QFETCH(bool, loggedIn);
        QFETCH(int, mask);
        QFETCH(Qorm::Feature, feature);
        QFETCH(bool, expected);

        Admin::Server::instance()->setLoggedIn(loggedIn, Qorm::Features(mask));
        QCOMPARE(Admin::Server::instance()->isFeatureEnabled(feature), expected);
    }

    void logoutKeepsTheMask()
    {
        auto *server = Admin::Server::instance();
        QSignalSpy spy(server, &Admin::Server::loggedInChanged);
        server->setLoggedIn(true, Qorm::FeatureUpdateAllMetaData);
        server->setLoggedIn(false);
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).toBool(), false);
        QVERIFY(!server->isFeatureEnabled(Qorm::FeatureUpdateAllMetaData));
        QCOMPARE(server->enabledFeatures(), Qorm::Features(Qorm::FeatureUpdateAllMetaData));
        server->setLoggedIn(true);
        QVERIFY(server->isFeatureEnabled(Qorm::FeatureUpdateAllMetaData));
    }

    void optionalFeatures_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("commentSearch");
        QTest::addColumn<bool>("standAlone");

        QTest::newRow("none") << QStringList() << false << false;
        QTest::newRow("comment search") << QStringList {"browsecommentsearch"} << true << false;
        QTest::newRow("both") << QStringList {"standalone", "browsecommentsearch"} << true << true;
        // The listed names are compared as sent: only the asked name is folded.
        QTest::newRow("listed with dashes") << QStringList {"browse-comment-search"} << false << false;
        QTest::newRow("listed in capitals") << QStringList {"StandAlone"} << false << false;
    }

    void optionalFeatures()
    {
        QFETCH(QStringList, listed);
        QFETCH(bool, commentSearch);
        QFETCH(bool, standAlone);

        Admin::Server::instance()->setOptionalFeatures(listed);
        QCOMPARE(Admin::Server::instance()->isBrowseCommentSearchEnabled(), commentSearch);
        QCOMPARE(Admin::Server::instance()->inStandAloneMode(), standAlone);
        QCOMPARE(Admin::Server::instance()->isOptionalFeatureEnabled("Browse_Comment-Search"), commentSearch);
    }
};

QTEST_GUILESS_MAIN(TestAdminServer)
#include "tst_adminserver.moc"
