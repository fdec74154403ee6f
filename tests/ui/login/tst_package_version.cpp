/*
 * Checks a package version made of major, minor, date, time and git hash: how it is read from text
 * or parts, when it is valid, how it is ordered, masked and printed, and how it is streamed.
 * Tables give the input and the expected text, and toString with all flags is the usual way to see
 * which parts were taken. Diagnostics are part of what is tested, and constructors and copies can
 * log them, so a MessageCapture has to exist before the version it observes. The tests share
 * constants but no changing state, so each row stands alone.
 */
#include "ui/login/QORMPackageVersion.h"

#include "MessageCapture.h"

#include <QDataStream>
#include <QLoggingCategory>
#include <QTest>

namespace {

// The two days and the two times are set against each other: the later day goes with the earlier
// time, so a row can show which part decides.
const QDate march7(2019, 3, 7);
const QDate march8(2019, 3, 8);
const QTime noon(12, 0, 0);
const QTime morning(9, 30, 15);

// Hands the parts on unchanged. An invalid date or time stands for a missing one. A null hash is a
// missing hash, while an empty but non-null one counts as given and makes the version invalid.
QORMPackageVersion full(int major, int minor, const QDate &date, const QTime &time, const QString &hash)
{
    return QORMPackageVersion(major, minor, date, time, hash);
}

} // namespace

class TestPackageVersion : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first table is built, so debug output of this category is on for the whole
    // run.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zuredi.ui.login.debug=true")); }

    void buildText_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");

        QTest::newRow("date, time and hash") << "20190307.120000.abc1234"
                                             << "5.2.20190307.120000.abc1234" << true << "";
        QTest::newRow("ten-character hash") << "20190307.120000.abcdef1234"
                                            << "5.2.20190307.120000.abcdef1234" << true << "";
        // Empty parts are skipped before counting, so the stray dots still leave exactly three:
        // date, time and hash.
        QTest::newRow("empty parts dropped") << "..20190307..120000.abc1234."
                                             << "5.2.20190307.120000.abc1234" << true << "";
        // Anything but three parts is dropped as a whole. What remains is 5.2, which is valid by
        // itself, so the message is the only sign of trouble.
        QTest::newRow("two parts") << "20190307.120000"
                                   << "5.2" << true << "Invalid qorm package version: 5.2";
        QTest::newRow("four parts") << "20190307.120000.abc1234.x"
                                    << "5.2" << true << "Invalid qorm package version: 5.2";
        QTest::newRow("empty") << ""
                               << "5.2" << true << "Invalid qorm package version: 5.2";
        // There is no month 13. Reading stops at the date, so the time and the hash are not taken
        // although they are well formed.
        QTest::newRow("bad date") << "20191307.120000.abc1234"
                                  << "5.2" << true
                                  << "Invalid qorm package version; could not parse date: \"20191307\"";
        // Hour 25 fails after the date has been read, so the date stays and only the time and the
        // hash are missing.
        QTest::newRow("bad time keeps the date")
            << "20190307.256000.abc1234"
            << "5.2.20190307" << true << "Invalid qorm package version; could not parse time: \"256000\"";
        // A hash of the wrong length is kept in the text but makes the version invalid. The
        // accepted rows have 7 and 10 characters, the refused ones 6 and 11, just outside those
        // lengths.
        QTest::newRow("six-character hash") << "20190307.120000.abc123"
                                            << "5.2.20190307.120000.abc123" << false
                                            << "Invalid qorm package version; could not parse git hash: \"abc123\"";
        QTest::newRow("eleven-character hash")
            << "20190307.120000.abcdef12345"
            << "5.2.20190307.120000.abcdef12345" << false
            << "Invalid qorm package version; could not parse git hash: \"abcdef12345\"";
    }

    void buildText()
    {
        QFETCH(QString, build);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        // Created first, because the message comes from the constructor on the next line.
        MessageCapture capture;
        const QORMPackageVersion version(Version(5, 2), build);
        QCOMPARE(version.toString(QORMPackageVersion::All), text);
        QCOMPARE(version.isValid(), valid);
        // An expected message only has to be the first, others may follow. With nothing captured,
        // value(0) gives an empty string, so the comparison fails and does not read past the list.
        if (message.isEmpty())
            QCOMPARE(capture.all(), QStringList());
        else
            QCOMPARE(capture.all().value(0), message);
    }

    // Unlike the build text above, a full text is taken completely or not at all: each failure
    // gives -1.-1 with no significant part, the same as a default version.
    void fromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("significant");
        QTest::addColumn<QString>("message");

        // An empty text is the one input that gives the default version without a message.
        QTest::newRow("empty") << ""
                               << "-1.-1" << 0 << "";
        QTest::newRow("major.minor") << "5.2"
                                     << "5.2" << 2 << "";
        QTest::newRow("full") << "5.2.20190307.120000.abc1234"
                              << "5.2.20190307.120000.abc1234" << 5 << "";
        // The first five parts are used and the rest is ignored, so a longer text is no error,
        // whereas three or four parts are.
        QTest::newRow("parts after the fifth ignored") << "5.2.20190307.120000.abc1234.extra"
                                                       << "5.2.20190307.120000.abc1234" << 5 << "";
        QTest::newRow("one part") << "5"
                                  << "-1.-1" << 0 << "QORMPackageVersion::fromString; could not parse string: \"5\"";
        QTest::newRow("three parts") << "5.2.20190307"
                                     << "-1.-1" << 0
                                     << "QORMPackageVersion::fromString; could not parse string: \"5.2.20190307\"";
        QTest::newRow("four parts")
            << "5.2.20190307.120000"
            << "-1.-1" << 0 << "QORMPackageVersion::fromString; could not parse string: \"5.2.20190307.120000\"";
        QTest::newRow("bad major") << "x.2"
                                   << "-1.-1" << 0 << "QORMPackageVersion::fromString; could not parse major: \"x\"";
        QTest::newRow("bad minor") << "5.x"
                                   << "-1.-1" << 0 << "QORMPackageVersion::fromString; could not parse minor: \"x\"";
        // Numbers are read in base 10 only, so the prefix is not understood and the major part
        // fails.
        QTest::newRow("hex is no decimal")
            << "0x5.2"
            << "-1.-1" << 0 << "QORMPackageVersion::fromString; could not parse major: \"0x5\"";
        // One digit short, so the date does not match its fixed width and the major and minor
        // already read are given up too.
        QTest::newRow("bad date") << "5.2.2019037.120000.abc1234"
                                  << "-1.-1" << 0
                                  << "QORMPackageVersion::fromString; could not parse date: \"2019037\"";
        QTest::newRow("bad time") << "5.2.20190307.12000x.abc1234"
                                  << "-1.-1" << 0 << "QORMPackageVersion::fromString; could not parse time: \"12000x\"";
        QTest::newRow("short hash") << "5.2.20190307.120000.abc"
                                    << "-1.-1" << 0
                                    << "QORMPackageVersion::fromString; could not parse git hash: \"abc\"";
    }

    void fromString()
    {
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(int, significant);
        QFETCH(QString, message);
        MessageCapture capture;
        const QORMPackageVersion version = QORMPackageVersion::fromString(text);
        QCOMPARE(version.toString(QORMPackageVersion::All), result);
        QCOMPARE(version.significantFlags(), significant);
        // Here the whole list is compared: a failure logs exactly one message, about the first
        // part that could not be read.
        if (message.isEmpty())
            QCOMPARE(capture.all(), QStringList());
        else
            QCOMPARE(capture.all(), QStringList {message});
    }

    // The last column counts the parts present from the left and stops at the first one missing,
    // whatever comes after it.
    void validity_data()
    {
        QTest::addColumn<QORMPackageVersion>("version");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("significant");

        QTest::newRow("default") << QORMPackageVersion() << false << 0;
        // A minor of -1 means unset, so the count stops at 1; without a minor the version is not
        // valid.
        QTest::newRow("major only") << QORMPackageVersion(5, -1) << false << 1;
        QTest::newRow("major.minor") << QORMPackageVersion(5, 2) << true << 2;
        // Zero is a real number here, not a missing one.
        QTest::newRow("zero.zero") << QORMPackageVersion(0, 0) << true << 2;
        QTest::newRow("with date") << full(5, 2, march7, QTime(), QString()) << true << 3;
        QTest::newRow("with time") << full(5, 2, march7, noon, QString()) << true << 4;
        QTest::newRow("full") << full(5, 2, march7, noon, "abc1234") << true << 5;
        // The empty hash is not counted, which leaves 4, but it is not taken as missing either: a
        // null hash in the row "with time" is valid.
        QTest::newRow("empty hash present") << full(5, 2, march7, noon, QLatin1String("")) << false << 4;
        // The hash is there, but the count has already stopped at the missing date, so it is 2.
        QTest::newRow("hash without date") << full(5, 2, QDate(), QTime(), "abc1234") << true << 2;
        // This day does not exist, so the QDate is invalid and treated as missing, and the time
        // and hash behind it do not count.
        QTest::newRow("date does not count") << full(5, 2, QDate(2019, 2, 30), noon, "abc1234") << true << 2;
        // Only the first two numbers are carried over; the 7 and the 1 have no place in this type.
        QTest::newRow("from Version") << QORMPackageVersion(Version(5, 2, 7, 1)) << true << 2;
        QTest::newRow("texts") << QORMPackageVersion(QStringLiteral("5"), QStringLiteral("x"),
            QStringLiteral("Thu Mar 7 2019"), QStringLiteral("12:00:00"), QStringLiteral("abc1234"))
                               << true << 5;
    }

    void validity()
    {
        // Before the QFETCH lines on purpose: fetching copies the version, and copying an invalid
        // one logs a warning.
        MessageCapture quiet;
        QFETCH(QORMPackageVersion, version);
        QFETCH(bool, valid);
        QFETCH(int, significant);
        QCOMPARE(version.isValid(), valid);
        QCOMPARE(version.significantFlags(), significant);
    }

    void textConstructor()
    {
        const QORMPackageVersion version(QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("Thu Mar 7 2019"),
            QStringLiteral("12:00:00"), QStringLiteral("abc1234"));
        QCOMPARE(version.major(), 5);
        // Text that is no number becomes 0, not -1, so the minor counts as set and the version
        // stays valid.
        QCOMPARE(version.minor(), 0);
        QCOMPARE(version.date(), march7);
        QCOMPARE(version.time(), noon);
    }

    // Constructing and copying an invalid version each log a warning; the default constructor and
    // assignment do not.
    void invalidWarns()
    {
        MessageCapture capture;
        const QORMPackageVersion version(5, -1);
        QCOMPARE(capture.warnings(), QStringList {QStringLiteral("Invalid qorm package version: 5.-1")});
        const QORMPackageVersion copy(version);
        // The copy warned again: one message from the constructor and one from here.
        QCOMPARE(capture.warnings().size(), 2);
        QORMPackageVersion assigned;
        assigned = version;
        // Still 2, so neither the default version nor the assignment has logged, though both leave
        // an invalid version behind.
        QCOMPARE(capture.warnings().size(), 2);
        QCOMPARE(assigned, version);
    }

    void order_data()
    {
        QTest::addColumn<QORMPackageVersion>("a");
        QTest::addColumn<QORMPackageVersion>("b");
        QTest::addColumn<int>("order"); // -1 a < b, 0 neither, 1 a > b
        QTest::addColumn<bool>("equal");

        // The first version has the later time and the greater hash and is still the smaller one,
        // because its day is earlier.
        QTest::newRow("date decides over time and hash")
            << full(5, 2, march7, noon, "zzzzzzz") << full(5, 2, march8, morning, "aaaaaaa") << -1 << false;
        // Hashes have no order, so neither version is less than the other, yet they are not equal.
        // Sorting treats them as equivalent, so code that wants the same package has to use ==.
        QTest::newRow("hash alone") << full(5, 2, march7, noon, "abc1234") << full(5, 2, march7, noon, "def5678") << 0
                                    << false;
        QTest::newRow("same") << full(5, 2, march7, noon, "abc1234") << full(5, 2, march7, noon, "abc1234") << 0
                              << true;
        // A missing part sorts before any value of that part, so 5.2 alone comes before 5.2 with a
        // date.
        QTest::newRow("no date before any date")
            << QORMPackageVersion(5, 2) << full(5, 2, march7, QTime(), QString()) << -1 << false;
        // An unset time is not midnight: 0:00 is a real time and sorts after it.
        QTest::newRow("no time before midnight")
            << full(5, 2, march7, QTime(), QString()) << full(5, 2, march7, QTime(0, 0), QString()) << -1 << false;
        QTest::newRow("time") << full(5, 2, march7, noon, QString()) << full(5, 2, march7, morning, QString()) << 1
                              << false;
        QTest::newRow("minor over date") << full(5, 3, march7, noon, QString()) << full(5, 2, march8, noon, QString())
                                         << 1 << false;
        QTest::newRow("major over minor") << QORMPackageVersion(4, 9) << QORMPackageVersion(5, 0) << -1 << false;
        // The unset major is -1, which is less than 0.
        QTest::newRow("unset major sorts first") << QORMPackageVersion() << QORMPackageVersion(0, 0) << -1 << false;
    }

    // Checks the operators in both directions against one number. For order 0 both <= hold and
    // both < fail, whether or not the versions are equal.
    void order()
    {
        MessageCapture quiet;
        QFETCH(QORMPackageVersion, a);
        QFETCH(QORMPackageVersion, b);
        QFETCH(int, order);
        QFETCH(bool, equal);
        QCOMPARE(a < b, order < 0);
        QCOMPARE(a > b, order > 0);
        QCOMPARE(a <= b, order <= 0);
        QCOMPARE(b<a, order> 0);
        QCOMPARE(b <= a, order >= 0);
        QCOMPARE(a == b, equal);
        QCOMPARE(a != b, !equal);
    }

    void orderAgainstVersion_data()
    {
        QTest::addColumn<Version>("version");
        QTest::addColumn<int>("order");
        // A plain Version is compared by major and minor only. Its revision 9 does not make it
        // later, nor do the date, time and hash make the package version later, so neither is
        // less.
        QTest::newRow("same major.minor, later revision") << Version(5, 2, 9) << 0;
        QTest::newRow("later minor") << Version(5, 3) << -1;
        QTest::newRow("earlier major") << Version(4, 9) << 1;
    }

    void orderAgainstVersion()
    {
        QFETCH(Version, version);
        QFETCH(int, order);
        const QORMPackageVersion mine = full(5, 2, march7, noon, "abc1234");
        QCOMPARE(mine < version, order < 0);
        QCOMPARE(mine <= version, order <= 0);
        QCOMPARE(mine > version, order > 0);
    }

    // The flags are bits: 1 major, 2 minor, 4 date, 8 time, 16 hash. The two text columns differ
    // because masked() keeps a version and toString(flags) leaves out what is not asked for.
    void maskedAndCompare_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");

        QTest::newRow("major and minor") << 3 << "5.2"
                                         << "5.2" << true;
        // masked() sets the major to 0 and not to -1, which gives 0.2 and keeps the result valid;
        // the text with the same flag is just 2.
        QTest::newRow("minor only") << 2 << "0.2"
                                    << "2" << true;
        QTest::newRow("date and hash") << (4 | 16) << "0.0.20190307.abc1234"
                                       << "20190307.abc1234" << true;
        QTest::newRow("build") << (4 | 8 | 16) << "0.0.20190307.120000.abc1234"
                               << "20190307.120000.abc1234" << true;
        // Bits beyond the five parts are ignored.
        QTest::newRow("all") << 0xffff << "5.2.20190307.120000.abc1234"
                             << "5.2.20190307.120000.abc1234" << true;
        // With no flag set the masked version is 0.0, still valid, while the text is empty.
        QTest::newRow("none") << 0 << "0.0"
                              << "" << true;
    }

    void maskedAndCompare()
    {
        QFETCH(int, flags);
        QFETCH(QString, masked);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const QORMPackageVersion mine = full(5, 2, march7, noon, "abc1234");
        const QORMPackageVersion result = mine.masked(flags);
        QCOMPARE(result.toString(QORMPackageVersion::All), masked);
        QCOMPARE(result.isValid(), valid);
        QCOMPARE(mine.toString(flags), text);
        // Masking with All loses nothing, so the copy has to match under any flags, also under 0,
        // where nothing is compared.
        QVERIFY(QORMPackageVersion::compare(mine, mine.masked(QORMPackageVersion::All), flags));
        // The two differ only in the time, so they match unless bit 8 is set: flags 4 | 16 give 20
        // and a match, 4 | 8 | 16 give 28 and none.
        QCOMPARE(QORMPackageVersion::compare(mine, full(5, 2, march7, morning, "abc1234"), flags), !(flags & 8));
    }

    // The bytes are written out by hand, so a change of field order or type fails here even if
    // writing and reading still agree with each other.
    void stream_data()
    {
        QTest::addColumn<QORMPackageVersion>("version");
        QTest::addColumn<QByteArray>("bytes");

        // qint32 major, qint32 minor, QDate (Julian day, qint64), QTime (ms, quint32; 0xffffffff
        // unset), QString (length in bytes, UTF-16 big-endian; 0xffffffff null).
        QTest::newRow("full") << full(5, 2, march7, noon, "abc1234")
                              << QByteArray::fromHex("00000005"
                                                     "00000002"
                                                     "00000000002583b6"
                                                     "02932e00"
                                                     "0000000e"
                                                     "00610062006300310032003300 34")
                                     .replace(' ', "");
        QTest::newRow("unset") << QORMPackageVersion()
                               << QByteArray::fromHex("ffffffff"
                                                      "ffffffff"
                                                      "8000000000000000"
                                                      "ffffffff"
                                                      "ffffffff");
    }

    void stream()
    {
        QFETCH(QORMPackageVersion, version);
        QFETCH(QByteArray, bytes);
        QByteArray written;
        {
            // The block ends the writing stream before its bytes are read.
            QDataStream out(&written, QIODevice::WriteOnly);
            // Qt's own types are written differently by different stream versions, so the version
            // is pinned for these bytes to hold; the reader below uses the same one.
            out.setVersion(QDataStream::Qt_5_15);
            out << version;
        }
        // Compared as hex text, so a failure shows readable bytes.
        QCOMPARE(written.toHex(), bytes.toHex());

        QDataStream in(bytes);
        in.setVersion(QDataStream::Qt_5_15);
        // Starts as 1.1 and not as unset, so a field that the reading leaves alone would show in
        // the comparison, also in the row where all parts are unset.
        QORMPackageVersion back(1, 1);
        in >> back;
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back, version);

        // Through a variant, by the registered stream operators.
        QByteArray variantBytes;
        {
            // No stream version is pinned here: both sides use the default of the same Qt, and
            // only the round trip is checked, not the bytes.
            QDataStream out(&variantBytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(version);
        }
        QDataStream variantIn(variantBytes);
        QVariant read;
        variantIn >> read;
        // The type is checked before the value, since value() on a variant of another type could
        // quietly give a default version.
        QCOMPARE(read.userType(), qMetaTypeId<QORMPackageVersion>());
        QCOMPARE(read.value<QORMPackageVersion>(), version);
    }

    void debugForm()
    {
        MessageCapture capture;
        qDebug() << full(5, 2, march7, noon, "abc1234");
        // The whole message is compared, so the debug operator must print the full text without
        // quotes and without a class name around it.
        QCOMPARE(capture.all(), QStringList {QStringLiteral("5.2.20190307.120000.abc1234")});
    }
};

// Runs on a QCoreApplication: nothing here uses widgets, so the test needs no display.
QTEST_GUILESS_MAIN(TestPackageVersion)
#include "tst_package_version.moc"
