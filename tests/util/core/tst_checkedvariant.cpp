// The settings types through the checked walk: written by Qt at each stream version a stored
// setting may carry, they walk to their last byte and read as Qt's own reader reads the same
// bytes; crafted ones are refused with the reason.
#include "util/core/CheckedVariant.h"

#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QKeySequence>
#include <QLine>
#include <QLocale>
#include <QRect>
#include <QtTest>

namespace {

// Streams the whole QVariant, type included, at the given version. The bytes don't say which
// version that was, so a reader has to set the same one first or it takes fields at the wrong
// places.
QByteArray written(int version, const QVariant &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(version);
    out << value;
    return bytes;
}

// The extra settings differ from the defaults, so a lost or shifted field shows up in the
// comparison instead of passing for a default.
QFont fontWithFamilies()
{
    QFont font(QStringLiteral("DejaVu Sans"), 11, QFont::Bold, true);
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    font.setStyleName(QStringLiteral("Bold Oblique"));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    font.setCapitalization(QFont::SmallCaps);
    return font;
}

} // namespace

class TestCheckedVariant : public QObject
{
    Q_OBJECT

private slots:
    void settingsTypesWalkAsQtReads_data();
    void settingsTypesWalkAsQtReads();
    void craftedSettingsTypesRefused_data();
    void craftedSettingsTypesRefused();
};

void TestCheckedVariant::settingsTypesWalkAsQtReads_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QVariant>("value");
    const QList<QPair<const char *, QVariant>> values {
        {"font", fontWithFamilies()},
        {"plain font", QFont(QStringLiteral("Sans"), 9)},
        {"colour", QColor(10, 20, 30, 40)},
        {"key sequence", QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C)},
        {"rectangle", QRect(1, 2, 3, 4)},
        {"size", QSizeF(1.5, 2.5)},
        {"line", QLineF(1, 2, 3, 4)},
        {"locale", QLocale(QLocale::German, QLocale::Switzerland)},
        {"list of them", QVariantList {fontWithFamilies(), QColor(Qt::magenta), QPoint(3, 4)}},
    };
    // The versions at which Qt's font reader takes more fields: 4.3, 4.4, 4.5, 5.4, 5.6, 5.13.
    const QList<QPair<const char *, int>> versions {{"4.0", QDataStream::Qt_4_0}, {"4.3", QDataStream::Qt_4_3},
        {"4.4", QDataStream::Qt_4_4}, {"4.6", QDataStream::Qt_4_6}, {"5.4", QDataStream::Qt_5_4},
        {"5.6", QDataStream::Qt_5_6}, {"5.12", QDataStream::Qt_5_12}, {"5.15", QDataStream::Qt_5_15}};
    // Crosses 9 values with 8 versions into 72 rows, named like "font at 4.0". The 4.6 and 5.15
    // rows take in the steps at 4.5 and 5.13; 5.12 stays before the latter.
    for (const auto &value : values) {
        for (const auto &version : versions)
            QTest::addRow("%s at %s", value.first, version.first) << version.second << value.second;
    }
}

void TestCheckedVariant::settingsTypesWalkAsQtReads()
{
    QFETCH(int, version);
    QFETCH(QVariant, value);
    const QByteArray bytes = written(version, value);

    // Reading uses up a stream, so the walk, both readers and the refusal at the end get their own
    // over the same bytes.
    QDataStream walked(bytes);
    walked.setVersion(version);
    QString refusal;
    QVERIFY2(Util::walkVariant(walked, Util::settingsValueRules(), &refusal), qPrintable(refusal));
    // Bytes left over would mean the walk took fewer fields than Qt wrote at this version.
    QVERIFY(walked.atEnd());

    QDataStream trusted(bytes);
    trusted.setVersion(version);
    // The yardstick is what Qt reads back, not the value written: older versions leave out fields
    // such as the font's family list, so even a right read may differ from the original.
    QVariant expected;
    trusted >> expected;
    QDataStream checked(bytes);
    checked.setVersion(version);
    QVariant read;
    QVERIFY(Util::readWalkedVariant(checked, read, Util::settingsValueRules()));
    QCOMPARE(checked.status(), QDataStream::Ok);
    QCOMPARE(read, expected);

    // Reply bodies hold none of them.
    QDataStream body(bytes);
    body.setVersion(version);
    // The default rules must turn the type down although the same bytes have just passed the
    // settings rules.
    QVERIFY(!Util::walkVariant(body, Util::VariantRules(), &refusal));
    QVERIFY2(refusal.endsWith(QLatin1String(" not allowed here")), qPrintable(refusal));
}

void TestCheckedVariant::craftedSettingsTypesRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // With no families the last four bytes are a count of 0, which the first two rows chop off and
    // replace.
    QFont noFamilies(QStringLiteral("Sans"));
    noFamilies.setFamilies({});
    const QByteArray font = written(QDataStream::Qt_5_15, noFamilies);
    // The font's last field is the count of its families.
    QTest::newRow("font with 2^31 families")
        << font.chopped(4) + QByteArray::fromHex("7fffffff") << "a count of 2147483647 elements where 0 bytes are left";
    // Claims 2 strings: the first, 2 bytes long, is whole; the second breaks off after 3 bytes of
    // its 4-byte length.
    QTest::newRow("font family list cut short") << font.chopped(4)
            + QByteArray::fromHex("00000002"
                                  "00000002"
                                  "0053"
                                  "000000") << "the data ends inside the value";
    // Ten bytes take away the 4-byte family count and 6 bytes of the fields before it.
    QTest::newRow("font cut short") << font.left(font.size() - 10) << "the data ends inside the value";
    QTest::newRow("colour cut short") << written(QDataStream::Qt_5_15, QColor(Qt::red)).chopped(1)
                                      << "the data ends inside the value";
    // Keys are written as 4-byte numbers, so this leaves half of the last one.
    QTest::newRow("key sequence cut short")
        << written(QDataStream::Qt_5_15, QKeySequence(Qt::Key_A, Qt::Key_B)).chopped(2)
        << "the data ends inside the value";
}

void TestCheckedVariant::craftedSettingsTypesRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_15);
    // Starts out valid, so the last check proves that a refusal resets it.
    QVariant read = 1;
    QString refusal;
    QVERIFY(!Util::readWalkedVariant(stream, read, Util::settingsValueRules(), &refusal));
    QCOMPARE(refusal, reason);
    // The status is corrupt data even where the bytes merely run out.
    QCOMPARE(stream.status(), QDataStream::ReadCorruptData);
    QVERIFY(!read.isValid());
}

QTEST_GUILESS_MAIN(TestCheckedVariant)
#include "tst_checkedvariant.moc"
