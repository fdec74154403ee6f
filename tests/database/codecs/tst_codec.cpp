// The codec catalogue: pairs of wrapper and codec name registered once, read back through the
// catalogue's names, and codecs made where no database is at hand.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"
#include "TestHelpers.h"

#include "database/codecs/Codec.h"
#include "database/core/Connection.h"

#include <QtTest>

#include <atomic>
#include <memory>
#include <vector>

using Database::Connection;
using DatabaseTest::DirectConnection;
using Qorm::Codec;
using Qorm::Wrapper;

Q_DECLARE_METATYPE(Qorm::Wrapper)

namespace {

const QString gCodecs = QStringLiteral("admin.codecs");

// Built on a thread without a database connection, so it stays unresolved.
Codec unresolvedCodec(Qorm::Wrapper wrapper, const QString &name)
{
    Codec codec;
    std::unique_ptr<QThread> thread(QThread::create([&] { codec = Codec(wrapper, name); }));
    thread->start();
    thread->wait(60000);
    return codec;
}

} // namespace

class TestCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void wrapperReadsBackThroughItsStoredName_data();
    void wrapperReadsBackThroughItsStoredName();
    void samePairResolvesToOneRow();
    void equalityHoldsBothWays_data();
    void equalityHoldsBothWays();
    void copiesKeepWhatTheyCannotLookUp();
    void withoutConnectionStaysUnresolved_data();
    void withoutConnectionStaysUnresolved();
    void isKnownInsertsNoCodec();
    void byNameBindsTheName();
    void allListsEveryRow();
    void codecIdInsertsTheNameAlone();
    void unknownIdReadsEmpty();
    void fourThreadsRegisterEachPairOnce();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestCodec::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    // The wrapper names are cached by id for the process's life: empty their table only once.
    DirectConnection direct;
    QVERIFY(direct.empty({gCodecs, QStringLiteral("admin.wrappers")}));
}

void TestCodec::init()
{
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty({gCodecs}));
}

void TestCodec::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCodec::wrapperReadsBackThroughItsStoredName_data()
{
    QTest::addColumn<Wrapper>("wrapper");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Wrapper>("readBack");
    QTest::newRow("other") << Qorm::Other << "other" << Qorm::Other;
    QTest::newRow("avi") << Qorm::AVI << "avi" << Qorm::AVI;
    QTest::newRow("opatom") << Qorm::MXFOpAtom << "mxf opatom" << Qorm::MXFOpAtom;
    QTest::newRow("quicktime") << Qorm::QuickTime << "quicktime" << Qorm::QuickTime;
    QTest::newRow("mp4") << Qorm::MP4 << "mp4" << Qorm::MP4;
    QTest::newRow("universal") << Qorm::Universal << "universal" << Qorm::Universal;
    QTest::newRow("mts") << Qorm::MTS << "mts" << Qorm::MTS;
    QTest::newRow("no wrapper") << Qorm::NoWrapper << "nowrapper" << Qorm::NoWrapper;
    QTest::newRow("op1a") << Qorm::MXFOp1a << "mxf op1a" << Qorm::MXFOp1a;
    // "mxf" alone is the name of OP-Atom media.
    QTest::newRow("mxf") << Qorm::MXF << "mxf" << Qorm::MXFOpAtom;
    QTest::newRow("wav") << Qorm::WAV << "wav" << Qorm::WAV;
    QTest::newRow("matrox") << Qorm::MatroxOutput << "matroxoutput" << Qorm::MatroxOutput;
    QTest::newRow("r3d") << Qorm::R3D << "r3d" << Qorm::R3D;
}

void TestCodec::wrapperReadsBackThroughItsStoredName()
{
    QFETCH(Wrapper, wrapper);
    QFETCH(QString, stored);
    QFETCH(Wrapper, readBack);
    const Codec codec(wrapper, QStringLiteral("DNxHD 120"));
    QVERIFY(codec.id() > 0);
    QVERIFY(codec.isValid());
    QCOMPARE(codec.wrapper(), readBack);
    QCOMPARE(codec.name(), QStringLiteral("DNxHD 120"));
    QCOMPARE(codec.wrapperName(), stored);
    QCOMPARE(Qorm::wrapperString(Qorm::wrapperID(wrapper)), stored);
    DirectConnection direct;
    QCOMPARE(direct
                 .value(QStringLiteral("SELECT w.wrapper_name FROM admin.codecs AS c, admin.wrappers AS w "
                                       "WHERE c.codec_id=? AND c.wrapper_id=w.wrapper_id"),
                     {codec.id()})
                 .toString(),
        stored);
}

void TestCodec::samePairResolvesToOneRow()
{
    const Codec first(Qorm::QuickTime, QStringLiteral("ProRes 422"));
    DatabaseTest::StatementLog log;
    const Codec second(Qorm::QuickTime, QStringLiteral("ProRes 422"));
    QVERIFY(first.id() > 0);
    QCOMPARE(second.id(), first.id());
    QVERIFY(first == second);
    QVERIFY(log.statements().filter(QStringLiteral("INSERT")).isEmpty());
    const Codec other(Qorm::MXFOp1a, QStringLiteral("ProRes 422"));
    QVERIFY(other.id() != first.id());
    QVERIFY(other != first);
    DirectConnection direct;
    QCOMPARE(direct.count(gCodecs), 2);
}

void TestCodec::equalityHoldsBothWays_data()
{
    QTest::addColumn<bool>("leftResolved");
    QTest::addColumn<QString>("leftName");
    QTest::addColumn<bool>("rightResolved");
    QTest::addColumn<QString>("rightName");
    QTest::addColumn<bool>("equal");
    QTest::newRow("resolved, same pair") << true << "DV" << true << "DV" << true;
    QTest::newRow("resolved, other pair") << true << "DV" << true << "HDV" << false;
    QTest::newRow("resolved and unresolved, same pair") << true << "DV" << false << "DV" << true;
    QTest::newRow("resolved and unresolved, other case") << true << "DV" << false << "dv" << false;
    QTest::newRow("unresolved, same pair") << false << "DV" << false << "DV" << true;
    QTest::newRow("unresolved, other pair") << false << "DV" << false << "HDV" << false;
}

void TestCodec::equalityHoldsBothWays()
{
    QFETCH(bool, leftResolved);
    QFETCH(QString, leftName);
    QFETCH(bool, rightResolved);
    QFETCH(QString, rightName);
    QFETCH(bool, equal);
    const auto make = [](bool resolved, const QString &name) {
        return resolved ? Codec(Qorm::AVI, name) : unresolvedCodec(Qorm::AVI, name);
    };
    const Codec left = make(leftResolved, leftName);
    const Codec right = make(rightResolved, rightName);
    QCOMPARE(left.id() > 0, leftResolved);
    QCOMPARE(right.id() > 0, rightResolved);
    QCOMPARE(left == right, equal);
    QCOMPARE(right == left, equal);
    QCOMPARE(left != right, !equal);
}

void TestCodec::copiesKeepWhatTheyCannotLookUp()
{
    const Codec resolved(Qorm::MP4, QStringLiteral("H.264"));
    Codec copy(resolved);
    QCOMPARE(copy.id(), resolved.id());
    QVERIFY(copy == resolved);

    Codec unresolved;
    std::unique_ptr<QThread> thread(QThread::create([&] { unresolved = Codec(Qorm::WAV, QStringLiteral("PCM")); }));
    thread->start();
    QVERIFY(thread->wait(60000));
    copy = unresolved;
    QCOMPARE(copy.id(), -1);
    QCOMPARE(copy.wrapper(), Qorm::WAV);
    QCOMPARE(copy.name(), QStringLiteral("PCM"));
    QVERIFY(copy == unresolved);
}

void TestCodec::withoutConnectionStaysUnresolved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("named") << "XDCAM HD" << true;
    QTest::newRow("empty name") << "" << false;
}

void TestCodec::withoutConnectionStaysUnresolved()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    bool hadConnection = true;
    Codec codec;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        codec = Codec(Qorm::MXFOp1a, name);
        hadConnection = Connection::haveInstance();
    }));
    thread->start();
    QVERIFY(thread->wait(60000));
    QVERIFY(!hadConnection);
    QCOMPARE(codec.id(), -1);
    QCOMPARE(codec.wrapper(), Qorm::MXFOp1a);
    QCOMPARE(codec.name(), name);
    QCOMPARE(codec.wrapperName(), QString());
    QCOMPARE(codec.isValid(), valid);
    DirectConnection direct;
    QCOMPARE(direct.count(gCodecs), 0);
}

void TestCodec::isKnownInsertsNoCodec()
{
    QVERIFY(!Codec::isKnown(Qorm::R3D, QStringLiteral("REDCODE")));
    DirectConnection direct;
    QCOMPARE(direct.count(gCodecs), 0);
    const Codec codec(Qorm::R3D, QStringLiteral("REDCODE"));
    QVERIFY(Codec::isKnown(Qorm::R3D, QStringLiteral("REDCODE")));
    QVERIFY(!Codec::isKnown(Qorm::R3D, QStringLiteral("redcode")));
    QVERIFY(!Codec::isKnown(Qorm::MTS, QStringLiteral("REDCODE")));
}

void TestCodec::byNameBindsTheName()
{
    const QString quoted = QStringLiteral("Avid 1:1 ' OR '1'='1");
    const Codec a(Qorm::MXFOpAtom, quoted);
    const Codec b(Qorm::MXFOp1a, quoted);
    const Codec c(Qorm::MXFOpAtom, QStringLiteral("Avid 1:1"));
    QList<int> ids;
    for (const Codec &codec : Codec::byName(quoted))
        ids.append(codec.id());
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int> {a.id(), b.id()}));
    QVERIFY(Codec::byName(QStringLiteral("nothing")).isEmpty());
}

void TestCodec::allListsEveryRow()
{
    QVERIFY(Codec::all().isEmpty());
    const Codec a(Qorm::MP4, QStringLiteral("HEVC"));
    const Codec b(Qorm::QuickTime, QStringLiteral("HEVC"));
    QList<int> ids;
    for (const Codec &codec : Codec::all()) {
        QVERIFY(codec.id() > 0);
        ids.append(codec.id());
    }
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int> {a.id(), b.id()}));
}

void TestCodec::codecIdInsertsTheNameAlone()
{
    bool inserted = false;
    const int id = Qorm::codecID(QStringLiteral("MPEG-2"), &inserted);
    QVERIFY(id > 0);
    QVERIFY(inserted);
    QCOMPARE(Qorm::codecName(id), QStringLiteral("MPEG-2"));
    QCOMPARE(Qorm::codecWrapper(id), 0);
    inserted = false;
    QCOMPARE(Qorm::codecID(QStringLiteral("MPEG-2"), &inserted), id);
    QVERIFY(!inserted);
}

void TestCodec::unknownIdReadsEmpty()
{
    const Codec codec(999999);
    QCOMPARE(codec.id(), 999999);
    QVERIFY(codec.isValid());
    QCOMPARE(codec.name(), QString());
    QCOMPARE(Qorm::codecWrapper(999999), 0);
    QCOMPARE(codec.wrapper(), Qorm::Other);
    QCOMPARE(codec.wrapperName(), QString());
}

void TestCodec::fourThreadsRegisterEachPairOnce()
{
    const QList<Wrapper> wrappers {Qorm::MXFOpAtom, Qorm::MXFOp1a, Qorm::QuickTime};
    const QStringList names {QStringLiteral("DNxHR HQ"), QStringLiteral("DNxHR SQ"), QStringLiteral("AVC-Intra")};
    const int pairs = int(wrappers.size() * names.size());
    std::vector<std::atomic<int>> ids(pairs);
    for (auto &id : ids)
        id = 0;
    std::atomic<int> failures {0};
    runTogether(4, [&](int t) {
        Connection::instance()->openIfNecessary();
        for (int i = 0; i < pairs; ++i) {
            const int n = (i + t) % pairs;
            const Codec codec(wrappers.at(n / names.size()), names.at(n % names.size()));
            int expected = 0;
            if (codec.id() <= 0 || (!ids[n].compare_exchange_strong(expected, codec.id()) && expected != codec.id()))
                ++failures;
            if (codec.name() != names.at(n % names.size()))
                ++failures;
        }
    });
    QCOMPARE(failures.load(), 0);
    DirectConnection direct;
    QCOMPARE(direct.count(gCodecs), pairs);
}

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
