/*
 * Exercises the random and name-based UUID functions and the byte-reading layer beneath them, as a
 * Qt Test program without a GUI. The generator tests check version, variant and uniqueness, while
 * the reader tests pass small lambdas in place of a real source, so short reads and failures
 * happen on demand. Name-based results are compared with fixed strings and with Qt's own version 5
 * implementation. The tests share no mutable state, so their order does not matter.
 */
#include "util/uuid/KernelRandom.h"
#include "util/uuid/Uuid.h"

#include "TestHelpers.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

// The predefined DNS and URL namespaces of RFC 4122. They differ in one digit, so a result that
// ignored part of the namespace could come out equal for both.
const QUuid dnsNamespace("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}");
const QUuid urlNamespace("{6ba7b811-9dad-11d1-80b4-00c04fd430c8}");

// Checks the text form independently of QUuid's accessors. Index 14 (8+1+4+1) starts the third
// group and holds the version digit; index 19 starts the fourth, where the variant bits 10xx allow
// just 8, 9, a or b.
bool isVersion4(const QUuid &uuid)
{
    const QString text = uuidToStrippedString(uuid);
    return text.at(14) == QLatin1Char('4') && QStringLiteral("89ab").contains(text.at(19));
}

} // namespace

class TestUuid : public QObject
{
    Q_OBJECT

private slots:
    void randomUuidsDiffer();
    void randomUuidsFromManyThreads();
    void readFullyJoinsShortReads();
    void shortSourcesAreToppedUp();
    void missingDeviceIsLogged();
    // Qt Test calls the slot with the _data suffix first, then runs the slot of the same name once
    // per row.
    void nameUuid_data();
    void nameUuid();
    void nameUuidDependsOnBothArguments();
    void strippedString_data();
    void strippedString();
    void uuidInVariantStreams();
};

void TestUuid::randomUuidsDiffer()
{
    // A set drops duplicates, so a final size of 1000 proves that no value repeated.
    QSet<QUuid> seen;
    for (int i = 0; i < 1000; ++i) {
        const QUuid uuid = createRandomUuid();
        QVERIFY(!uuid.isNull());
        QCOMPARE(uuid.version(), QUuid::Random);
        QCOMPARE(uuid.variant(), QUuid::DCE);
        QVERIFY2(isVersion4(uuid), qPrintable(uuid.toString()));
        seen.insert(uuid);
    }
    QCOMPARE(seen.size(), 1000);
}

void TestUuid::randomUuidsFromManyThreads()
{
    constexpr int threads = 4;
    constexpr int perThread = 250;
    // Sized before the threads start, so the vector never reallocates under them, and each thread
    // appends to its own list without a lock. The index is captured by value because the loop
    // variable changes.
    std::vector<QList<QUuid>> results(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&results, t] {
            for (int i = 0; i < perThread; ++i)
                results[t].append(createRandomUuid());
        });
    }
    // The lists may be read only after every join; destroying a thread that is still joinable
    // would also terminate the program.
    for (std::thread &worker : workers)
        worker.join();

    QSet<QUuid> seen;
    for (const QList<QUuid> &list : results) {
        for (const QUuid &uuid : list)
            seen.insert(uuid);
    }
    QCOMPARE(seen.size(), threads * perThread);
}

void TestUuid::readFullyJoinsShortReads()
{
    // Sixteen bytes at three per call take five full reads and a last one of a single byte, hence
    // six calls.
    int calls = 0;
    const KernelRandom::Reader threeAtATime = [&calls](char *buffer, qint64 size) -> qint64 {
        ++calls;
        const qint64 n = qMin<qint64>(3, size);
        memset(buffer, 'x', static_cast<size_t>(n));
        return n;
    };
    char buffer[16] = {};
    QCOMPARE(KernelRandom::readFully(threeAtATime, buffer, sizeof(buffer)), qint64(16));
    QCOMPARE(calls, 6);
    QCOMPARE(QByteArray(buffer, 16), QByteArray(16, 'x'));

    // The first call delivers all 5 bytes and a further one returns 0, which must end the reading
    // with the partial count.
    int left = 5;
    const KernelRandom::Reader endsEarly = [&left](char *buffer, qint64 size) -> qint64 {
        const qint64 n = qMin<qint64>(left, size);
        memset(buffer, 'y', static_cast<size_t>(n));
        left -= static_cast<int>(n);
        return n;
    };
    QCOMPARE(KernelRandom::readFully(endsEarly, buffer, sizeof(buffer)), qint64(5));

    // The error value must not leak into the total: with nothing read before it, the result is 0
    // and not -1.
    const KernelRandom::Reader fails = [](char *, qint64) -> qint64 { return -1; };
    QCOMPARE(KernelRandom::readFully(fails, buffer, sizeof(buffer)), qint64(0));
}

// A source that stops short, then one that fails outright: the bytes they leave must
// still be fresh randomness, never zeros or anything derived from the time.
void TestUuid::shortSourcesAreToppedUp()
{
    // Captured by reference so it outlasts a single call: the first read gives four bytes, later
    // ones report the end.
    bool done = false;
    const KernelRandom::Reader fourBytesThenEnd = [&done](char *buffer, qint64 size) -> qint64 {
        if (done)
            return 0;
        done = true;
        const qint64 n = qMin<qint64>(4, size);
        memset(buffer, 0x11, static_cast<size_t>(n));
        return n;
    };
    const KernelRandom::Reader fails = [](char *, qint64) -> qint64 { return -1; };

    char first[64];
    char second[64];
    memset(first, 0, sizeof(first));
    memset(second, 0, sizeof(second));
    KernelRandom::fill(first, sizeof(first), {fourBytesThenEnd, fails});
    KernelRandom::fill(second, sizeof(second), {fails});

    QCOMPARE(QByteArray(first, 4), QByteArray(4, 0x11));
    // Both tails start at offset 4, so equal ranges are compared. Sixty random bytes being all
    // zero or matching by chance is negligible.
    const QByteArray firstRest(first + 4, 60);
    const QByteArray secondRest(second + 4, 60);
    QVERIFY(firstRest != QByteArray(60, '\0'));
    QVERIFY(secondRest != QByteArray(60, '\0'));
    QVERIFY(firstRest != secondRest);
}

void TestUuid::missingDeviceIsLogged()
{
    const QString path = QStringLiteral("/nonexistent/urandom");
    const KernelRandom::Reader reader = KernelRandom::deviceReader(path);
    char buffer[16];
    // Must be registered before the message is emitted. Each registration covers one message, and
    // the test fails if it does not arrive, which is why the two readers below need two.
    QTest::ignoreMessage(QtDebugMsg, "createRandomUuid: failed to open /nonexistent/urandom");
    QCOMPARE(reader(buffer, sizeof(buffer)), qint64(-1));

    // Every attempt tries again and says so.
    QTest::ignoreMessage(QtDebugMsg, "createRandomUuid: failed to open /nonexistent/urandom");
    QTest::ignoreMessage(QtDebugMsg, "createRandomUuid: failed to open /nonexistent/urandom");
    // Clearing first makes the final comparison meaningful: nonzero content can then come only
    // from the fill.
    memset(buffer, 0, sizeof(buffer));
    KernelRandom::fill(buffer, sizeof(buffer), {reader, reader});
    QVERIFY(QByteArray(buffer, 16) != QByteArray(16, '\0'));

    // The real device reads.
    const KernelRandom::Reader urandom = KernelRandom::deviceReader(QStringLiteral("/dev/urandom"));
    QCOMPARE(urandom(buffer, sizeof(buffer)), qint64(16));
}

void TestUuid::nameUuid_data()
{
    QTest::addColumn<QUuid>("nameSpace");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("expected"); // empty: compare with QUuid's own

    QTest::newRow("dns www.example.com") << dnsNamespace << QByteArray("www.example.com")
                                         << "2ed6657d-e927-568b-95e1-2665a8aea6a2";
    QTest::newRow("url rfc4122") << urlNamespace << QByteArray("http://www.ietf.org/rfc/rfc4122.txt")
                                 << "d0690b3c-b29d-52e7-81b0-d573b503f2d4";
    QTest::newRow("empty name") << dnsNamespace << QByteArray() << QString();
    QTest::newRow("utf-8 name") << urlNamespace << QString::fromUtf8("file:///Média/clip 1.mxf").toUtf8() << QString();
    QTest::newRow("null namespace") << QUuid() << QByteArray("proxy") << QString();
    // The explicit length keeps all three bytes; without it the leading NUL would end the string
    // and repeat the empty-name case.
    QTest::newRow("binary name") << dnsNamespace << QByteArray("\x00\xff\x80", 3) << QString();
}

void TestUuid::nameUuid()
{
    QFETCH(QUuid, nameSpace);
    QFETCH(QByteArray, name);
    QFETCH(QString, expected);

    const QUuid uuid = createNameUuid(nameSpace, name);
    QCOMPARE(uuid, QUuid::createUuidV5(nameSpace, name));
    QCOMPARE(uuid.version(), QUuid::Sha1);
    QCOMPARE(uuid.variant(), QUuid::DCE);
    if (!expected.isEmpty())
        QCOMPARE(uuidToStrippedString(uuid), expected);
    QCOMPARE(createNameUuid(nameSpace, name), uuid);
}

void TestUuid::nameUuidDependsOnBothArguments()
{
    // Each check changes one argument and keeps the other, so ignoring either one would be
    // noticed.
    const QUuid base = createNameUuid(dnsNamespace, "a");
    QVERIFY(createNameUuid(dnsNamespace, "b") != base);
    QVERIFY(createNameUuid(urlNamespace, "a") != base);
}

void TestUuid::strippedString_data()
{
    QTest::addColumn<QUuid>("uuid");
    QTest::addColumn<QString>("expected"); // empty: only the form is checked

    QTest::newRow("null") << QUuid() << "00000000-0000-0000-0000-000000000000";
    QTest::newRow("upper-case source") << QUuid("{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}")
                                       << "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
    // The value differs on every run, so there is no fixed text to expect.
    QTest::newRow("random") << createRandomUuid() << QString();
    QTest::newRow("name") << createNameUuid(dnsNamespace, "x") << QString();
}

void TestUuid::strippedString()
{
    QFETCH(QUuid, uuid);
    QFETCH(QString, expected);

    const QString text = uuidToStrippedString(uuid);
    QCOMPARE(text.size(), 36);
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
    // Parsing the text back shows that no digits were lost or reordered, even in rows without an
    // expected string.
    QCOMPARE(QUuid(text), uuid);
    if (!expected.isEmpty())
        QCOMPARE(text, expected);
}

// UUIDs held in a QVariant go through data streams (settings, drag and drop).
void TestUuid::uuidInVariantStreams()
{
    const QUuid uuid = createRandomUuid();
    const QVariant back = streamedVariant(QVariant::fromValue(uuid));
    // The type id must survive as well as the value, and it must be Qt's built-in one, which the
    // name lookup below has to resolve to too.
    QCOMPARE(back.userType(), int(QMetaType::QUuid));
    QCOMPARE(back.value<QUuid>(), uuid);
    QCOMPARE(QMetaType::type("QUuid"), int(QMetaType::QUuid));
}

QTEST_GUILESS_MAIN(TestUuid)
#include "tst_uuid.moc"
