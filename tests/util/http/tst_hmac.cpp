/*
 * Checks the project's HMAC functions against published test vectors and against Qt's own
 * implementation, and then the small value type that holds a user name and password. Each `_data`
 * slot fills a table, and Qt Test runs the slot of the same name once per row, where QFETCH reads
 * the columns back by name. The two hash functions take their arguments in opposite orders, sha1
 * as key then message and sha256 as message then key, so a call copied from one to the other still
 * compiles but hashes the wrong way round.
 */
#include "util/http/Credentials.h"
#include "util/http/HMAC.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtTest>

namespace {

// Both ends are included: range(1, 25) gives 25 bytes, 0x01 up to 0x19. An empty array comes back
// when first is greater than last.
QByteArray range(int first, int last)
{
    QByteArray bytes;
    for (int i = first; i <= last; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

class TestHmac : public QObject
{
    Q_OBJECT

private slots:
    void rfcVectors_data();
    void rfcVectors();
    void matchesQtForKeyLengths_data();
    void matchesQtForKeyLengths();
    void credentialsValidity_data();
    void credentialsValidity();
    void credentialsEquality();
};

void TestHmac::rfcVectors_data()
{
    // Digests are written as lowercase hex, the form toHex() returns. An empty digest column means
    // that the row has no vector for that hash, and rfcVectors() then skips that half.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("sha1");
    QTest::addColumn<QByteArray>("sha256");

    // RFC 2202 (HMAC-SHA1) and RFC 4231 (HMAC-SHA256); SHA-256 case 5 is truncated to 128 bits.
    QTest::newRow("1") << QByteArray(20, '\x0b') << QByteArray("Hi There")
                       << QByteArray("b617318655057264e28bc0b6fb378c8ef146be00")
                       << QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    QTest::newRow("2") << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
                       << QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79")
                       << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    QTest::newRow("3") << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
                       << QByteArray("125d7342b9ac11cd91a39af48aa17b4f63f175d3")
                       << QByteArray("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
    QTest::newRow("4") << range(1, 25) << QByteArray(50, '\xcd')
                       << QByteArray("4c9007f4026250c6bc8414f9bf50c86c2d7235da")
                       << QByteArray("82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b");
    QTest::newRow("5") << QByteArray(20, '\x0c') << QByteArray("Test With Truncation")
                       << QByteArray("4c1a03424b55e07fe7f27be1d58bb9324a9a5a04")
                       << QByteArray("a3b6167473100ee06e0c796c2955552b");
    // The long-key rows are split by hash because the two RFCs use different keys here: 80 bytes
    // for SHA-1 and 131 bytes for SHA-256. Both exceed the 64-byte block, so the key has to be
    // hashed before it is padded.
    QTest::newRow("6 sha1 long key") << QByteArray(80, '\xaa')
                                     << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                                     << QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112") << QByteArray();
    QTest::newRow("7 sha1 long key and data")
        << QByteArray(80, '\xaa')
        << QByteArray("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data")
        << QByteArray("e8e99d0f45237d786d6bbaa7965c7808bbff1a91") << QByteArray();
    QTest::newRow("6 sha256 long key") << QByteArray(131, '\xaa')
                                       << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
                                       << QByteArray()
                                       << QByteArray(
                                              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    QTest::newRow("7 sha256 long key and data")
        << QByteArray(131, '\xaa')
        << QByteArray("This is a test using a larger than block-size key and a larger than block-size data. The key "
                      "needs to be hashed before being used by the HMAC algorithm.")
        << QByteArray() << QByteArray("9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");
}

void TestHmac::rfcVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, sha1);
    QFETCH(QByteArray, sha256);
    if (!sha1.isEmpty()) {
        const QByteArray digest = HMAC::sha1(key, message);
        // The raw length is checked apart from the hex text; 20 bytes become 40 hex digits.
        QCOMPARE(digest.size(), 20);
        QCOMPARE(digest.toHex(), sha1);
    }
    if (!sha256.isEmpty()) {
        const QByteArray digest = HMAC::sha256(message, key); // message first
        QCOMPARE(digest.size(), 32);
        // Only as many digits are compared as the row supplies. Row 5 gives 32 digits, so the
        // first 16 of the 32 digest bytes count; the other rows give 64 digits and are compared in
        // full.
        QCOMPARE(digest.toHex().left(sha256.size()), sha256);
    }
}

void TestHmac::matchesQtForKeyLengths_data()
{
    QTest::addColumn<int>("keyLength");
    // The lengths surround the 64-byte block of both hashes: 63 needs padding, 64 fits exactly and
    // 65 is the first that must be hashed down. Length 0 covers the empty key.
    for (int length : {0, 1, 63, 64, 65, 128, 200})
        QTest::addRow("key %d", length) << length;
}

void TestHmac::matchesQtForKeyLengths()
{
    QFETCH(int, keyLength);
    // The seed depends on the key length alone, so a failing row sees the same bytes on every run.
    // Key bytes are drawn before message bytes; swapping the two loops would change the data of
    // every row.
    QRandomGenerator random(quint32(keyLength) + 7);
    QByteArray key(keyLength, '\0');
    for (char &c : key)
        c = char(random.bounded(256));
    // The message grows with the key but is never empty: 5 bytes for key length 0, 197 for 64 and
    // 605 for 200, so the longer rows also run over several blocks.
    QByteArray message(keyLength * 3 + 5, '\0');
    for (char &c : message)
        c = char(random.bounded(256));
    QCOMPARE(HMAC::sha1(key, message), QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha1));
    QCOMPARE(HMAC::sha256(message, key), QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256));
}

void TestHmac::credentialsValidity_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("valid");
    // The user name alone decides validity: an empty password is accepted, an empty user name is
    // not, whatever the password holds.
    QTest::newRow("both") << "ann"
                          << "pw" << true;
    QTest::newRow("no password") << "ann"
                                 << "" << true;
    QTest::newRow("no user") << ""
                             << "pw" << false;
    QTest::newRow("nothing") << ""
                             << "" << false;
}

void TestHmac::credentialsValidity()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, valid);
    const Credentials credentials(user, password);
    QCOMPARE(credentials.isValid(), valid);
    // The accessors must return what was passed in even for pairs that count as invalid, so
    // nothing is dropped or normalised on construction.
    QCOMPARE(credentials.userName(), user);
    QCOMPARE(credentials.password(), password);
}

void TestHmac::credentialsEquality()
{
    // Comparison covers both fields and respects case in each. Equality and inequality are
    // separate operators, so both are called here.
    QVERIFY(Credentials("ann", "pw") == Credentials("ann", "pw"));
    QVERIFY(!(Credentials("Ann", "pw") == Credentials("ann", "pw")));
    QVERIFY(!(Credentials("ann", "PW") == Credentials("ann", "pw")));
    QVERIFY(Credentials("ann", "pw") != Credentials("ann", "pw2"));
    QVERIFY(!Credentials().isValid());
}

// Runs the tests under a QCoreApplication, without any GUI. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestHmac)
#include "tst_hmac.moc"
