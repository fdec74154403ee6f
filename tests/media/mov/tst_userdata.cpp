// User-data strings: the text records of the 0xA9 atoms, their languages and encodings, and the
// two ways writers count a record's size.
#include "media/mov/UserData.h"

#include "AtomBytes.h"
#include "MessageCapture.h"

#include <QtTest>

using namespace AtomBytes;

namespace {

const Mov::AtomType Name("\xa9nam");

// The size is written exactly as given and never worked out from the text, so a row can state a
// size that counts the header, is too long, zero or negative.
QByteArray record(int size, int language, const QByteArray &text)
{
    return be16(quint16(size)) + be16(quint16(language)) + text;
}

// The text of the name atom of a "udta" that holds the contents.
QString nameOf(const QByteArray &contents)
{
    // The atom's own header takes 8 bytes, so the first record's text starts at offset 12, the
    // position the "text cut short" warning reports.
    Contents udta(atom("\xa9nam", contents));
    return Mov::UserData(udta.reader).value(Name);
}

QString shown(const QString &text)
{
    // QString compares null and empty as equal. Spelling out null and quoting the rest lets a row
    // tell "no record decoded" from "decoded to empty text".
    return text.isNull() ? QString("null") : "\"" + text + "\"";
}

} // namespace

class TestUserData : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with records() by the _data suffix and runs records() once for each row.
    void records_data();
    void records();
    void atoms();
};

void TestUserData::records_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("warnings");

    // The code units are built from hex because their zero bytes would end a plain string literal
    // early.
    const QByteArray utf16 = QByteArray("\xfe\xff") + QByteArray::fromHex("00420061006e00640020");
    QTest::newRow("Mac Roman") << record(5, 0, "Hello") << "\"Hello\"" << QStringList();
    // 9 is the 4 header bytes plus 5 of text, while the row above states 5 for the same bytes.
    // Both must give the same string.
    QTest::newRow("size counting its header") << record(9, 0, "Hello") << "\"Hello\"" << QStringList();
    QTest::newRow("Mac Roman letters") << record(4, 0, "Caf\x8e") << "\"Café\"" << QStringList();
    // The explicit length keeps the two zeros in the array; without it the text would stop at
    // "Clip" and no longer match the size of 6.
    QTest::newRow("trailing zeros") << record(6, 0, QByteArray("Clip\0\0", 6)) << "\"Clip\"" << QStringList();
    QTest::newRow("empty text") << record(4, 0, "") << "\"\"" << QStringList();
    QTest::newRow("UTF-16 with its mark") << record(utf16.size(), 0x55c4, utf16) << "\"Band \"" << QStringList();
    // The x after the zero must not show up in the result, so the text ends at the first zero and
    // not only at trailing ones.
    QTest::newRow("UTF-8 up to a zero") << record(8, 0x55c4,
        QByteArray("Gr\xc3\xbc\xc3\x9f"
                   "\0x",
            8)) << "\"Grüß\"" << QStringList();
    // The first record that decodes counts: other Macintosh languages do not.
    QTest::newRow("headers counted, second record") << record(11, 12, "ignored") + record(9, 0, "Hello") << "\"Hello\""
                                                    << QStringList {"Mov::UserData: don't handle language code 12 "
                                                                    "only mac roman, data: \"ignored\""};
    // QuickTime's sizes count the text alone: the first record is read whole, not cut by four.
    QTest::newRow("QuickTime sizes, two records")
        << record(11, 0, "Hello World") + record(5, 0x55c4, "Hallo") << "\"Hello World\"" << QStringList();
    // Were the header counted here, 7 would leave 3 letters of text. The warning quotes all of
    // "ignored", and the second record is still found behind it.
    QTest::newRow("QuickTime sizes, second record") << record(7, 12, "ignored") + record(5, 0, "Hello") << "\"Hello\""
                                                    << QStringList {"Mov::UserData: don't handle language code 12 "
                                                                    "only mac roman, data: \"ignored\""};
    // A bad size ends the parse with this single warning, though text follows.
    QTest::newRow("size 0") << record(0, 0, "Hello") << "null" << QStringList {"Mov::UserData: bad string size"};
    // 0xffff is -1 as a signed 16-bit number.
    QTest::newRow("negative size") << record(0xffff, 0, "Hello") << "null"
                                   << QStringList {"Mov::UserData: bad string size"};
    // A size of 2 not equal to what remains counts a header it cannot have.
    QTest::newRow("size below its header")
        << record(2, 0, "") << "null" << QStringList {"Mov::UserData: could not read string"};
    // 40 less the header wants 36 bytes where only 2 remain. The failed read does not end the
    // parse: another header is tried, which adds the last two warnings.
    QTest::newRow("text cut short") << record(40, 0, "Hi") << "null"
                                    << QStringList {"Reader::readBytes - not enough bytes in section want 36 at 12 end "
                                                    "14",
                                           "Mov::UserData: could not read string", "Reader: at end of section",
                                           "Mov::UserData: bad string header"};
    QTest::newRow("header cut short") << be16(5) << "null"
                                      << QStringList {"Reader: at end of section", "Mov::UserData: bad string header"};
    QTest::newRow("no records") << QByteArray() << "null" << QStringList();
}

void TestUserData::records()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, text);
    QFETCH(QStringList, warnings);

    // The capture has to exist before nameOf() parses. The whole list is compared, so a row with
    // an empty list also demands silence.
    MessageCapture capture;
    QCOMPARE(shown(nameOf(contents)), text);
    QCOMPARE(capture.warnings(), warnings);
}

void TestUserData::atoms()
{
    // Text atoms begin with 0xA9; a later one of a type replaces the earlier; others are not
    // read.
    MessageCapture capture;
    // The cmt literal is split because c is a hex digit and would be taken into the \xa9 escape; n
    // and t are not, so the other names stay whole.
    Contents udta(atom("\xa9nam", record(5, 0, "first")) + atom("name", record(4, 0, "none"))
        + atom("\xa9"
               "cmt",
            record(7, 0, "comment"))
        + atom("\xa9nam", record(6, 0, "second")) + atom("\xa9trk", record(0, 0, "")));
    const Mov::UserData data(udta.reader);
    QCOMPARE(data.value(Name), QString("second"));
    QCOMPARE(data.value(Mov::AtomType("\xa9"
                                      "cmt")),
        QString("comment"));
    // This record is well formed, so a null result comes from the atom's type and not from a
    // failed decode.
    QVERIFY(data.value(Mov::AtomType("name")).isNull());
    QVERIFY(data.value(Mov::AtomType("\xa9trk")).isNull());
    QVERIFY(data.value(Mov::AtomType("\xa9"
                                     "day"))
                .isNull());
    // The one warning comes from the size of 0 in the last atom. The skipped and the replaced
    // atoms add none.
    QCOMPARE(capture.warnings(), QStringList {"Mov::UserData: bad string size"});
    QVERIFY(udta.device.readOnlyWithin(0, udta.reader.size()));
}

// The class is declared in this source file, so its moc output has to be included here, after the
// declaration.
QTEST_GUILESS_MAIN(TestUserData)
#include "tst_userdata.moc"
