/*
 * Checks how Version values are built, parsed, printed, masked, compared and streamed. A part of
 * -1 means "not set", and much of the tables is about where that differs from 0. Expected values
 * are put together field by field with parts() and checked field by field with checkParts(), so
 * they rely on neither the warning constructors nor the comparison operators under test. Versions
 * also travel through table columns and variants, which needs the type to be known to Qt's
 * meta-type system.
 */
#include "util/app/Version.h"

#include "MessageCapture.h"

#include <QBuffer>
#include <QDataStream>
#include <QMetaType>
#include <QtTest>

class TestVersion : public QObject
{
    Q_OBJECT

private slots:
    // Has to stay the first slot, since slots run in the order declared: later tables have Version
    // columns, which register the type themselves and would make the lookup by name succeed in any
    // case.
    void registeredBeforeMain();
    void constructorsWarnOnNegativeMajor_data();
    void constructorsWarnOnNegativeMajor();
    void textConstructorTakesNonNumbersAsZero();
    void fromString_data();
    void fromString();
    void toString_data();
    void toString();
    void masked_data();
    void masked();
    void significantFlags_data();
    void significantFlags();
    void compare_data();
    void compare();
    void orderingOperators_data();
    void orderingOperators();
    void dataStreamRoundTrip_data();
    void dataStreamRoundTrip();
    void dataStreamLayout();
    void debugStreamWritesPlainText();
};

// Starts from a default Version and assigns the fields, so a negative major can be set up without
// the warning that the four-part constructors log.
static Version parts(int major, int minor, int revision, int subRevision)
{
    Version version;
    version.major = major;
    version.minor = minor;
    version.revision = revision;
    version.subRevision = subRevision;
    return version;
}

// Compares the fields directly because operator== takes an unset sub-revision as 0 and would let
// 1.2.3 pass for 1.2.3.0. A failing QCOMPARE returns from this helper alone: the failure is
// recorded, but the calling test continues with its next line.
static void checkParts(const Version &actual, const Version &expected)
{
    QCOMPARE(actual.major, expected.major);
    QCOMPARE(actual.minor, expected.minor);
    QCOMPARE(actual.revision, expected.revision);
    QCOMPARE(actual.subRevision, expected.subRevision);
}

void TestVersion::registeredBeforeMain()
{
    // Looked up by name, before anything in this test asked for the type's id.
    const int id = QMetaType::type("Version");
    QVERIFY(id != QMetaType::UnknownType);
    QCOMPARE(id, qMetaTypeId<Version>());

    // A null source pointer makes the variant hold a default-constructed Version.
    const QVariant made(id, nullptr);
    checkParts(made.value<Version>(), Version());
    QVERIFY(!made.value<Version>().isValid());

    // The stream operators travel with the registration: variants of Version stream whole.
    const Version original(2023, 1, 7, -1);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // save and load return false for a type without registered stream operators. The bytes
        // hold a bare Version followed by a whole variant, so they must be read back in that
        // order.
        QVERIFY(QMetaType::save(out, id, &original));
        out << QVariant::fromValue(original);
    }
    QDataStream in(bytes);
    Version direct;
    QVERIFY(QMetaType::load(in, id, &direct));
    QVariant variant;
    in >> variant;
    QCOMPARE(in.status(), QDataStream::Ok);
    checkParts(direct, original);
    checkParts(variant.value<Version>(), original);
}

void TestVersion::constructorsWarnOnNegativeMajor_data()
{
    QTest::addColumn<bool>("fromTexts");
    QTest::addColumn<Version>("expected");
    QTest::addColumn<QStringList>("warnings");

    // Both constructors, from numbers and from texts, go through the same three cases. The kind is
    // put into the row name to keep the names distinct.
    for (const bool fromTexts : {false, true}) {
        const char *const kind = fromTexts ? "texts" : "numbers";
        QTest::addRow("%s, valid", kind) << fromTexts << parts(2023, 1, 0, 0) << QStringList();
        QTest::addRow("%s, major zero", kind) << fromTexts << parts(0, 0, 0, 0) << QStringList();
        // Only the major is negative here. The warning prints all four parts, and the version is
        // still built with the values given.
        QTest::addRow("%s, negative major", kind)
            << fromTexts << parts(-1, 2, 3, 4) << QStringList {"Invalid version: -1.2.3.4"};
    }
}

void TestVersion::constructorsWarnOnNegativeMajor()
{
    QFETCH(bool, fromTexts);
    QFETCH(Version, expected);
    QFETCH(QStringList, warnings);
    MessageCapture capture;
    // The text branch turns the same numbers into strings, so "-1" has to be read with its sign.
    const Version version = fromTexts
        ? Version(QString::number(expected.major), QString::number(expected.minor), QString::number(expected.revision),
            QString::number(expected.subRevision))
        : Version(expected.major, expected.minor, expected.revision, expected.subRevision);
    QCOMPARE(capture.texts(QtWarningMsg), warnings);
    // The version is made even when it is invalid.
    checkParts(version, expected);
    // Validity depends on the major alone: 0 is valid, -1 is not.
    QCOMPARE(version.isValid(), expected.major >= 0);
}

void TestVersion::textConstructorTakesNonNumbersAsZero()
{
    MessageCapture capture;
    // "x" and the null string both become 0, and with major 1 nothing is logged. fromString is
    // stricter and rejects the whole text for a piece that is no number.
    const Version version(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("3"), QString());
    checkParts(version, parts(1, 0, 3, 0));
    QVERIFY(capture.all().isEmpty());
}

void TestVersion::fromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Version>("expected");
    QTest::addColumn<QStringList>("messages");

    const Version empty;
    QTest::newRow("release") << "2023.1" << parts(2023, 1, -1, -1) << QStringList();
    // Empty text gives the empty version without a message, while text that is present but
    // unusable is reported.
    QTest::newRow("empty text") << "" << empty << QStringList();
    // At least two pieces are needed; a major alone is not accepted.
    QTest::newRow("one piece") << "2023" << empty
                               << QStringList {"Version::fromString; could not parse string: \"2023\""};
    // Empty pieces are dropped before counting, so dots alone leave nothing to parse. In the same
    // way "1..2." below comes out as 1.2.
    QTest::newRow("only dots") << "..." << empty
                               << QStringList {"Version::fromString; could not parse string: \"...\""};
    // Pieces after the fourth are ignored, even when they are no numbers, as the last row shows.
    QTest::newRow("five pieces") << "1.2.3.4.5" << parts(1, 2, 3, 4) << QStringList();
    QTest::newRow("three pieces") << "1.2.3" << parts(1, 2, 3, -1) << QStringList();
    QTest::newRow("double and trailing dots") << "1..2." << parts(1, 2, -1, -1) << QStringList();
    QTest::newRow("leading dot") << ".7.8" << parts(7, 8, -1, -1) << QStringList();
    // Each piece is read as a signed number, so "+3" is 3 and "-4" is -4. A negative minor is kept
    // and not reported.
    QTest::newRow("signs") << "+3.-4" << parts(3, -4, -1, -1) << QStringList();
    // One bad piece discards the whole result: "1.b" gives the empty version and not major 1.
    QTest::newRow("bad major") << "a.1" << empty << QStringList {"Version::fromString; could not parse major: \"a\""};
    QTest::newRow("bad minor") << "1.b" << empty << QStringList {"Version::fromString; could not parse minor: \"b\""};
    QTest::newRow("bad revision") << "1.2.c" << empty
                                  << QStringList {"Version::fromString; could not parse revision: \"c\""};
    QTest::newRow("bad sub-revision") << "1.2.3.4x" << empty
                                      << QStringList {"Version::fromString; could not parse sub-revision: \"4x\""};
    QTest::newRow("bad fifth piece is ignored") << "1.2.3.4.z" << parts(1, 2, 3, 4) << QStringList();
}

void TestVersion::fromString()
{
    QFETCH(QString, text);
    QFETCH(Version, expected);
    QFETCH(QStringList, messages);
    MessageCapture capture;
    const Version version = Version::fromString(text);
    checkParts(version, expected);
    // These messages are logged at debug level, unlike the constructors' warnings. The count on
    // the next line makes sure that nothing else was logged at another level.
    QCOMPARE(capture.texts(QtDebugMsg), messages);
    QCOMPARE(capture.all().size(), messages.size());
}

void TestVersion::toString_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("expected");

    // An unset revision or sub-revision is left out of the text, even when its flag is chosen.
    QTest::newRow("release, all") << parts(2023, 1, -1, -1) << int(Version::All) << "2023.1";
    QTest::newRow("four parts, all") << parts(1, 2, 3, 4) << int(Version::All) << "1.2.3.4";
    QTest::newRow("major and minor") << parts(1, 2, 3, 4) << int(Version::Major | Version::Minor) << "1.2";
    // Major and minor are different: once chosen they are written even when unset, as "-1".
    QTest::newRow("empty, all") << Version() << int(Version::All) << "-1.-1";
    QTest::newRow("unset minor written") << parts(5, -1, -1, -1) << int(Version::All) << "5.-1";
    // A part that is not chosen leaves no dot behind.
    QTest::newRow("revision only") << parts(1, 2, 3, 4) << int(Version::Revision) << "3";
    QTest::newRow("no flags") << parts(1, 2, 3, 4) << 0 << "";
}

void TestVersion::toString()
{
    QFETCH(Version, version);
    QFETCH(int, flags);
    QFETCH(QString, expected);
    QCOMPARE(version.toString(flags), expected);
}

void TestVersion::masked_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<int>("flags");
    QTest::addColumn<Version>("expected");

    // Parts that are not chosen become 0, not -1.
    QTest::newRow("major and minor") << parts(1, 2, 3, 4) << int(Version::Major | Version::Minor) << parts(1, 2, 0, 0);
    // A chosen revision or sub-revision that is unset also becomes 0, so 2 and -1 in the input end
    // up as 2 and 0.
    QTest::newRow("unset parts become 0") << parts(1, 2, -1, -1) << int(Version::All) << parts(1, 2, 0, 0);
    QTest::newRow("all") << parts(1, 2, 3, 4) << int(Version::All) << parts(1, 2, 3, 4);
    QTest::newRow("none") << parts(1, 2, 3, 4) << 0 << parts(0, 0, 0, 0);
    // The major is copied as it is when chosen, so an invalid version stays invalid.
    QTest::newRow("unset major kept when chosen") << Version() << int(Version::Major) << parts(-1, 0, 0, 0);
}

void TestVersion::masked()
{
    QFETCH(Version, version);
    QFETCH(int, flags);
    QFETCH(Version, expected);
    checkParts(version.masked(flags), expected);
}

// Despite the name the result is a count from 0 to 4 and not a set of flag bits.
void TestVersion::significantFlags_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<int>("expected");

    QTest::newRow("empty") << Version() << 0;
    QTest::newRow("major only") << parts(1, -1, -1, -1) << 1;
    QTest::newRow("release") << parts(2023, 1, -1, -1) << 2;
    QTest::newRow("three") << parts(1, 2, 3, -1) << 3;
    QTest::newRow("four") << parts(1, 2, 3, 4) << 4;
    // Counting stops at the first unset part: the two 5s come after the gap and do not count.
    QTest::newRow("first gap counts") << parts(1, -1, 5, 5) << 1;
}

void TestVersion::significantFlags()
{
    QFETCH(Version, version);
    QFETCH(int, expected);
    QCOMPARE(version.significantFlags(), expected);
}

void TestVersion::compare_data()
{
    QTest::addColumn<Version>("a");
    QTest::addColumn<Version>("b");
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("expected");

    const int majorMinor = Version::Major | Version::Minor;
    QTest::newRow("major and minor equal") << parts(1, 2, 3, 4) << parts(1, 2, 9, 9) << majorMinor << true;
    QTest::newRow("revision differs") << parts(1, 2, 3, 4) << parts(1, 2, 9, 9) << int(majorMinor | Version::Revision)
                                      << false;
    // With nothing chosen there is nothing that could differ, so any two versions match.
    QTest::newRow("no flags") << parts(1, 2, 3, 4) << parts(7, 8, 9, 9) << 0 << true;
    // The match is exact: an unset revision is -1, and -1 is not 0.
    QTest::newRow("unset is not zero") << parts(1, 2, -1, -1) << parts(1, 2, 0, -1) << int(Version::All) << false;
    QTest::newRow("unset equals unset") << parts(1, 2, -1, -1) << parts(1, 2, -1, -1) << int(Version::All) << true;
    // Here -1 and 0 differ in the sub-revision as well, whereas the operators below treat these
    // same two versions as equal.
    QTest::newRow("sub-revision exact") << parts(1, 2, 3, -1) << parts(1, 2, 3, 0) << int(Version::SubRevision)
                                        << false;
}

void TestVersion::compare()
{
    QFETCH(Version, a);
    QFETCH(Version, b);
    QFETCH(int, flags);
    QFETCH(bool, expected);
    QCOMPARE(Version::compare(a, b, flags), expected);
}

void TestVersion::orderingOperators_data()
{
    QTest::addColumn<Version>("a");
    QTest::addColumn<Version>("b");
    QTest::addColumn<bool>("equal");
    QTest::addColumn<bool>("less");
    QTest::addColumn<bool>("lessOrEqual");
    QTest::addColumn<bool>("greater");

    QTest::newRow("same") << parts(1, 2, 3, 4) << parts(1, 2, 3, 4) << true << false << true << false;
    // The revision is compared as stored, and -1 is less than 0, so 1.2 sorts before 1.2.0.
    QTest::newRow("unset revision sorts first")
        << parts(1, 2, -1, -1) << parts(1, 2, 0, -1) << false << true << true << false;
    // For the sub-revision the operators read -1 as 0. This is where they part from compare(), and
    // code that mixes the two must allow for it.
    QTest::newRow("unset sub-revision counts as 0")
        << parts(1, 2, 3, -1) << parts(1, 2, 3, 0) << true << false << true << false;
    // The first differing part decides: 2 against 1 settles it, whatever the 9s after it say.
    QTest::newRow("major decides") << parts(2, 0, 0, 0) << parts(1, 9, 9, 9) << false << false << false << true;
    QTest::newRow("minor decides") << parts(1, 2, 9, 9) << parts(1, 3, 0, 0) << false << true << true << false;
    QTest::newRow("sub-revision decides") << parts(1, 2, 3, 5) << parts(1, 2, 3, 4) << false << false << false << true;
    QTest::newRow("release against 2022.4")
        << parts(2023, 1, -1, -1) << parts(2022, 4, -1, -1) << false << false << false << true;
}

void TestVersion::orderingOperators()
{
    QFETCH(Version, a);
    QFETCH(Version, b);
    QFETCH(bool, equal);
    QFETCH(bool, less);
    QFETCH(bool, lessOrEqual);
    QFETCH(bool, greater);
    QCOMPARE(a == b, equal);
    // Inequality must be the exact opposite of equality, so it has no column of its own.
    QCOMPARE(a != b, !equal);
    QCOMPARE(a < b, less);
    QCOMPARE(a <= b, lessOrEqual);
    QCOMPARE(a > b, greater);
}

void TestVersion::dataStreamRoundTrip_data()
{
    QTest::addColumn<Version>("version");
    QTest::addColumn<int>("byteOrder");

    QTest::newRow("release") << parts(2023, 1, -1, -1) << int(QDataStream::BigEndian);
    QTest::newRow("empty") << Version() << int(QDataStream::BigEndian);
    QTest::newRow("four parts, little-endian") << parts(1, 2, 3, 4) << int(QDataStream::LittleEndian);
}

void TestVersion::dataStreamRoundTrip()
{
    QFETCH(Version, version);
    QFETCH(int, byteOrder);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // The byte order is a setting of the stream and is not stored in the bytes, so the reader
        // below has to be given the same one.
        out.setByteOrder(QDataStream::ByteOrder(byteOrder));
        out << version;
    }
    // Four parts of 4 bytes each, with no header or count.
    QCOMPARE(bytes.size(), 16);
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::ByteOrder(byteOrder));
    // Starts from values found in no row, so a part that the read left untouched would show up.
    Version read(9, 9, 9, 9);
    in >> read;
    QCOMPARE(in.status(), QDataStream::Ok);
    checkParts(read, version);
}

void TestVersion::dataStreamLayout()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << parts(1, 2, -1, 258);
    }
    // Fixes the layout in the stream's default big-endian order: major, minor, revision,
    // sub-revision. -1 is ffffffff, and 258 is 256 + 2, or 00000102. Changing the order or width
    // of the parts would make bytes written earlier unreadable.
    QCOMPARE(bytes.toHex(), QByteArray("0000000100000002ffffffff00000102"));
}

void TestVersion::debugStreamWritesPlainText()
{
    MessageCapture capture;
    qDebug() << parts(2023, 1, -1, -1);
    // The version is written without quotes, and the stream must go on putting single spaces
    // between items after it.
    qDebug() << "release" << parts(1, 2, 3, 4) << "end";
    QCOMPARE(capture.texts(QtDebugMsg), (QStringList {"2023.1", "release 1.2.3.4 end"}));
}

// This variant creates no application object; nothing tested here needs one.
QTEST_APPLESS_MAIN(TestVersion)
#include "tst_version.moc"
