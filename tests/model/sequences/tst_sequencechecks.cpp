/*
 * Builds sequences in memory from clips made by makeClip() and compares their answers with
 * expected results and reason texts. canAddEntry runs once for each data row, while the other
 * tests build their own sequences. Whether a clip counts as universal is decided by a lookup that
 * initTestCase installs for the whole run and cleanupTestCase takes out again. Before each test or
 * row, init makes a new register, shuts its updates down and sets the user whom the owner of a
 * sequence is measured against.
 */
#include "SequenceTestClips.h"

#include "model/assets/AssetRegister.h"
#include "model/sequences/Sequence.h"
#include "model/sequences/SpaceStructures.h"
#include "model/users/User.h"
#include "records/users/UserAndGroupData.h"

#include <QtTest>

using namespace Qorm;
using namespace SequenceTest;

namespace {

// The installed lookup answers 4 for the first id and 1 for any other, so the universal flags in
// the rows only choose which of the two ids a clip gets.
const QUuid universalSpace(QStringLiteral("{7d1c1a52-0000-4000-8000-000000000001}"));
const QUuid plainSpace(QStringLiteral("{7d1c1a52-0000-4000-8000-000000000002}"));

// 30000/1001 is about 29.97 frames a second, so a clip of this rate never matches one of rate25().
Media::FrameRate rate2997()
{
    return Media::FrameRate(30000, 1001, false);
}

} // namespace

// Whether clips may join a sequence, and whether its rates, containers and media agree.
class TestSequenceChecks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void canAddEntry_data();
    void canAddEntry();
    void otherTypesAcceptAnyClip();
    void frameRates();
    void fileTypes();
    void onlineState();

private:
    std::unique_ptr<AssetRegister> m_register;
    int m_spaceLookups = 0;
};

void TestSequenceChecks::initTestCase()
{
    installSpaceStructureLookup([this](const QUuid &space) {
        ++m_spaceLookups;
        return space == universalSpace ? 4 : 1;
    });
}

void TestSequenceChecks::cleanupTestCase()
{
    // The lookup has captured this object, so it is removed while the object still exists.
    installSpaceStructureLookup(nullptr);
}

void TestSequenceChecks::init()
{
    // The rows of canAddEntry use the ids 10, 11 and 99 again and again, and each row gets a
    // register of its own for them.
    m_register = std::make_unique<AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
    // A sequence owned by "ada" is therefore writable, and one owned by "bob" is read only.
    User::current().setUserName(QStringLiteral("ada"));
}

void TestSequenceChecks::cleanup()
{
    m_register.reset();
    User::current().setUserName(QString());
}

void TestSequenceChecks::canAddEntry_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QList<int>>("heldTypes"); // 0 MXF, 1 MOV, 2 MP4
    QTest::addColumn<bool>("heldUniversal");
    QTest::addColumn<int>("newType");
    QTest::addColumn<bool>("newUniversal");
    QTest::addColumn<bool>("fasterRate");
    QTest::addColumn<bool>("allowMixed");
    // An empty reason means that the clip is accepted; otherwise this is the exact text expected.
    QTest::addColumn<QString>("reason");

    const QString container = QStringLiteral("Clip container is not compatible with other clips in the sequence.");
    // Nothing is held that could disagree, so a MOV clip of the other rate is accepted.
    QTest::newRow("empty") << "ada" << QList<int>() << false << 1 << false << true << false << "";
    // Type and rate agree in this row, which leaves the owner as the only ground for refusal.
    QTest::newRow("read only") << "bob" << QList<int>({0}) << false << 0 << false << false << false
                               << "Sequence is Read Only";
    QTest::newRow("same container") << "ada" << QList<int>({0, 0}) << false << 0 << false << false << false << "";
    QTest::newRow("other rate") << "ada" << QList<int>({0}) << false << 0 << false << true << false
                                << "Clip framerate does not match rest of sequence";
    QTest::newRow("MOV to MXF") << "ada" << QList<int>({0, 0}) << false << 1 << false << false << false << container;
    QTest::newRow("MXF to MOV") << "ada" << QList<int>({1}) << false << 0 << false << false << false << container;
    // The same pair as in "MOV to MXF" passes once mixing is allowed.
    QTest::newRow("mixed allowed") << "ada" << QList<int>({0}) << false << 1 << false << false << true << "";
    QTest::newRow("both universal") << "ada" << QList<int>({0, 0}) << true << 1 << true << false << false << "";
    // The held clip is plain here, so a universal new clip is enough to lift the container check.
    QTest::newRow("only the new clip universal")
        << "ada" << QList<int>({0}) << false << 1 << true << false << false << "";
    // MP4 beside MXF passes without permission to mix: of these types only MOV and MXF exclude
    // each other.
    QTest::newRow("neither MOV nor MXF") << "ada" << QList<int>({0}) << false << 2 << false << false << false << "";
}

void TestSequenceChecks::canAddEntry()
{
    QFETCH(QString, owner);
    QFETCH(QList<int>, heldTypes);
    QFETCH(bool, heldUniversal);
    QFETCH(int, newType);
    QFETCH(bool, newUniversal);
    QFETCH(bool, fasterRate);
    QFETCH(bool, allowMixed);
    QFETCH(QString, reason);

    // The order must follow the type numbers in the rows, which are used as indexes into this
    // list.
    const QList<Util::FileType> types {Util::FileType::mxfopatom(), Util::FileType::mov(), Util::FileType::mp4()};
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    sequence->setOwner(owner);
    int id = 10;
    for (int type : heldTypes) {
        ClipSpec held;
        held.id = id++;
        held.type = types.at(type);
        held.space = heldUniversal ? universalSpace : plainSpace;
        const ClipPtr clip = makeClip(held);
        // An index of -1 appends the entry.
        sequence->insertEntry(clip, frame(0), frame(9), -1);
    }
    ClipSpec spec;
    spec.id = 99;
    spec.type = types.at(newType);
    spec.rate = fasterRate ? rate2997() : rate25();
    spec.space = newUniversal ? universalSpace : plainSpace;
    // The marker shows that an accepted clip leaves the text alone and that a refused one replaces
    // it.
    QString got = QStringLiteral("untouched");
    QCOMPARE(sequence->canAddEntry(makeClip(spec), allowMixed, got), reason.isEmpty());
    QCOMPARE(got, reason.isEmpty() ? QStringLiteral("untouched") : reason);
}

void TestSequenceChecks::otherTypesAcceptAnyClip()
{
    ClipSpec spec;
    // The clip differs from the held one in both rate and container, so a sequence of the stored
    // kind would refuse it; capture and logging sequences compare neither.
    spec.rate = rate2997();
    spec.type = Util::FileType::mov();
    const ClipPtr clip = makeClip(spec);
    ClipSpec heldSpec;
    heldSpec.id = 2;
    const ClipPtr held = makeClip(heldSpec);
    const SequencePtr capture(new Sequence(QList<ClipPtr>({held}), Sequence::SEQUENCE_CAPTURE));
    const SequencePtr logging(new Sequence(QList<int>({4}), Sequence::SEQUENCE_LOGGING));
    QString reason;
    QVERIFY(capture->canAddEntry(clip, false, reason));
    QVERIFY(logging->canAddEntry(clip, false, reason));
    // A null clip is still refused, but without any reason text.
    QVERIFY(!capture->canAddEntry(ClipPtr(), false, reason));
    QVERIFY(reason.isEmpty());
}

void TestSequenceChecks::frameRates()
{
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    // The list starts with a rate in it to show that the check empties it first. An empty sequence
    // has no common rate, so the answer is false.
    QList<Media::FrameRate> rates {rate2997()};
    QVERIFY(!sequence->frameRatesMatch(&rates));
    QVERIFY(rates.isEmpty());
    ClipSpec spec;
    for (int i = 0; i < 2; ++i) {
        spec.id = 20 + i;
        sequence->insertEntry(makeClip(spec), frame(0), frame(9), -1);
    }
    QVERIFY(sequence->frameRatesMatch(&rates));
    // Two clips of one rate give one item: the list holds the distinct rates, not one for each
    // entry.
    QCOMPARE(rates, QList<Media::FrameRate>({rate25()}));
    spec.id = 22;
    spec.rate = rate2997();
    sequence->insertEntry(makeClip(spec), Media::Timecode(), Media::Timecode(), -1);
    QVERIFY(!sequence->frameRatesMatch(&rates));
    QCOMPARE(rates.size(), 2);
    // The list is optional; without it only the answer is given.
    QVERIFY(!sequence->frameRatesMatch());
}

void TestSequenceChecks::fileTypes()
{
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    QSet<Wrapper> wrappers;
    // As with the rates, an empty sequence does not count as consistent.
    QVERIFY(!sequence->fileTypesAreConsistent(&wrappers));
    ClipSpec spec;
    spec.id = 30;
    sequence->insertEntry(makeClip(spec), frame(0), frame(9), -1);
    spec.id = 31;
    sequence->insertEntry(makeClip(spec), frame(0), frame(9), -1);
    QVERIFY(sequence->fileTypesAreConsistent(&wrappers));
    QCOMPARE(wrappers.size(), 1);
    spec.id = 32;
    spec.type = Util::FileType::mov();
    sequence->insertEntry(makeClip(spec), frame(0), frame(9), -1);
    QVERIFY(!sequence->fileTypesAreConsistent(&wrappers));
    // Three entries, two of the default type and one MOV, make two wrappers.
    QCOMPARE(wrappers.size(), 2);
}

void TestSequenceChecks::onlineState()
{
    ClipSpec spec;
    spec.id = 40;
    spec.name = QStringLiteral("Offline");
    // A clip as makeClip() leaves it counts as offline, and its name is what the check reports.
    const ClipPtr offline = makeClip(spec);
    const SequencePtr sequence(new Sequence(QStringLiteral("Cut"), 3));
    sequence->insertEntry(offline, frame(0), frame(9), -1);
    QStringList names;
    QVERIFY(!sequence->allFilesAreOnline(&names));
    QCOMPARE(names, QStringList({QStringLiteral("Offline")}));
    QCOMPARE(sequence->status(), 0);

    // An entry of an invalid clip ends the check at once, leaving the list alone.
    spec.id = 41;
    const ClipPtr gone = makeClip(spec);
    gone->makeInvalid();
    // Index 0 puts the invalid clip ahead of the offline one. Had the check gone on past it,
    // "Offline" would have appeared in the list.
    sequence->insertEntry(gone, frame(0), frame(9), 0);
    names = QStringList({QStringLiteral("kept")});
    QVERIFY(!sequence->allFilesAreOnline(&names));
    QCOMPARE(names, QStringList({QStringLiteral("kept")}));
}

QTEST_GUILESS_MAIN(TestSequenceChecks)
#include "tst_sequencechecks.moc"
