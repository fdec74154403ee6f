/*
 * Fixes the numbers, tokens, user names and file suffixes of the import and export formats, and
 * how text and numbers turn back into a format. One table with a row for each value from 0 to 27
 * drives the checks of the naming functions, including the warnings they log where a name or
 * suffix is lacking. Further tests feed in what is no format: foreign text, numbers out of range
 * and values cast past the enumeration.
 */
#include "records/mappings/ImportExportFormat.h"

#include "MessageCapture.h"

#include <QTest>
#include <QVariant>

using namespace AssetIO;

class TestImportExportFormat : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void tokensFromText_data();
    void tokensFromText();
    void numbers_data();
    void numbers();
    void outsideTheEnumeration();
    void allFormats();
    void metaType();
};

void TestImportExportFormat::names_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("userNameWarns");
    QTest::addColumn<bool>("suffixWarns");
    // A null user name or suffix means that a warning is expected, and "" means an empty text
    // without one. So File Path (20) has no suffix and stays silent, while PDF (13) has none and
    // warns.
    const struct
    {
        int number;
        const char *token;
        const char *userName;
        const char *suffix;
    } table[] = {
        {0, "ImportExportInvalid", nullptr, nullptr},
        {1, "ImportExportHTML", "HTML", "html"},
        {2, "ImportExportXML", "XML", "xml"},
        {3, "ImportExportCSV", "CSV", "csv"},
        {4, "ImportExportQormXML", "QORM XML", "xml"},
        {5, "ImportExportFCPXML", "FCP XML", "xml"},
        {6, "ImportExportCatDVXML", "CatDV XML", "xml"},
        {7, "ImportExportSportsCodeXML", "Sports Code XML", "xml"},
        {8, "ImportExportDixonSportsXML", "Dixon Sports XML", "xml"},
        {9, "ImportExportEVSXML", "EVS XML", "xml"},
        {10, "ImportExportAAF", "AAF", "aaf"},
        {11, "ImportExportAvidSubtitle", "Avid Subtitle", "txt"},
        {12, "ImportExportTranscript", "Transcript", "txt"},
        {13, "ImportExportPDF", "PDF", nullptr},
        {14, "ImportExportMXFContainer", "MXF", "mxf"},
        {15, "ImportExportR3DContainer", "R3D", "r3d"},
        {16, "ImportExportP2Device", "P2 Device", "xml"},
        {17, "ImportExportCanonXFDevice", "CanonXF Device", "xml"},
        {18, "ImportExportXDCAMDevice", "XDCAM EX/HD Device", "xml"},
        {19, "ImportExportARRIDevice", "ARRI Device", "xml"},
        {20, "ImportExportFilePath", "File Path", ""},
        {21, "ImportExportQormJSON", "QORM JSON", "json"},
        {22, "ImportExportAvidMarkers", "Avid Markers", "txt"},
        {23, "ImportExportR3DDevice", nullptr, nullptr},
        {24, "ImportExportAvidLogExchange", "Avid Log Exchange (ALE)", "ale"},
        {25, "ImportExportEXIF", "EXIF", "jpg"},
        {26, "ImportExportXMP", "XMP", "jpg"},
        {27, "ImportExportFileName", "File Name", ""},
    };
    for (const auto &row : table) {
        const QString token = QString::fromLatin1(row.token);
        // Without a user name the token is expected in its place, as for 23, whose name reads
        // "ImportExportR3DDevice". A null suffix is expected as an empty text.
        QTest::newRow(row.token) << row.number << token << (row.userName ? QString::fromLatin1(row.userName) : token)
                                 << QString::fromLatin1(row.suffix ? row.suffix : "") << (row.userName == nullptr)
                                 << (row.suffix == nullptr);
    }
}

void TestImportExportFormat::names()
{
    QFETCH(int, number);
    QFETCH(QString, token);
    QFETCH(QString, userName);
    QFETCH(QString, suffix);
    QFETCH(bool, userNameWarns);
    QFETCH(bool, suffixWarns);
    const auto format = ImportExportFormat(number);
    QCOMPARE(stringFromImportExportFormat(format), token);
    {
        // Each function gets a capture in a block of its own, so that the warnings for name and
        // suffix are not mixed.
        MessageCapture capture;
        QCOMPARE(userNameFromImportExportFormat(format), userName);
        // For 23 the warning reads: No username for 23 "ImportExportR3DDevice". The other formats
        // must log nothing at all here.
        QCOMPARE(capture.warnings(),
            userNameWarns ? QStringList {QStringLiteral("No username for %1 \"%2\"").arg(number).arg(token)}
                          : QStringList());
    }
    {
        MessageCapture capture;
        QCOMPARE(standardSuffixForType(format), suffix);
        QCOMPARE(capture.warnings(),
            suffixWarns ? QStringList {QStringLiteral("no standard suffix for %1").arg(number)} : QStringList());
    }
    // The token is the form that reads back, for 0 as well: a present ImportExportInvalid differs
    // from no match.
    const Maybe<ImportExportFormat> read = stringToImportExportFormat(token);
    QVERIFY(read.isPresent());
    QCOMPARE(int(read.value()), number);
}

void TestImportExportFormat::tokensFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("number");
    QTest::newRow("xml") << "ImportExportXML" << true << 2;
    // The number is 0 here and in the failing rows, so presence alone tells a token for 0 from
    // text that is no token.
    QTest::newRow("invalid token") << "ImportExportInvalid" << true << 0;
    // Tokens are matched exactly: other case, blanks around them, user names and digits are all
    // refused.
    QTest::newRow("other case") << "importexportxml" << false << 0;
    QTest::newRow("leading blank") << " ImportExportXML" << false << 0;
    QTest::newRow("trailing blank") << "ImportExportXML " << false << 0;
    QTest::newRow("user name") << "XML" << false << 0;
    QTest::newRow("number") << "2" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("null") << QString() << false << 0;
}

void TestImportExportFormat::tokensFromText()
{
    QFETCH(QString, text);
    QFETCH(bool, present);
    QFETCH(int, number);
    const Maybe<ImportExportFormat> read = stringToImportExportFormat(text);
    QCOMPARE(read.isPresent(), present);
    // The value is read even when nothing is present, and must then be 0.
    QCOMPARE(int(read.value()), number);
}

void TestImportExportFormat::numbers_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("present");
    // The rows stand at both ends of the range and just outside them: 27 is the last format, 28 is
    // refused.
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << true;
    QTest::newRow("20") << 20 << true;
    QTest::newRow("27") << 27 << true;
    QTest::newRow("28") << 28 << false;
    QTest::newRow("min") << std::numeric_limits<int>::min() << false;
}

void TestImportExportFormat::numbers()
{
    QFETCH(int, number);
    QFETCH(bool, present);
    const Maybe<ImportExportFormat> read = intToImportExportFormat(number);
    QCOMPARE(read.isPresent(), present);
    QCOMPARE(int(read.value()), present ? number : 0);
}

void TestImportExportFormat::outsideTheEnumeration()
{
    MessageCapture capture;
    // The casts give values that no enumerator names. The three functions must still return, with
    // an empty text each.
    for (const int number : {-1, 28, 40}) {
        const auto format = ImportExportFormat(number);
        // The token must be null, whereas the comparisons with QString() below would accept an
        // empty text too.
        QVERIFY(stringFromImportExportFormat(format).isNull());
        QCOMPARE(userNameFromImportExportFormat(format), QString());
        QCOMPARE(standardSuffixForType(format), QString());
    }
    // Each number logs two warnings, first for the user name and then for the suffix, which makes
    // six; the token function logs none. The quotes are empty since there is no token to show.
    QCOMPARE(capture.warnings(),
        (QStringList {"No username for -1 \"\"", "no standard suffix for -1", "No username for 28 \"\"",
            "no standard suffix for 28", "No username for 40 \"\"", "no standard suffix for 40"}));
}

void TestImportExportFormat::allFormats()
{
    const QList<ImportExportFormat> all = allImportExportFormatTokens();
    // The list runs in numeric order without gaps, so an index is also the format's number.
    QCOMPARE(all.size(), 28);
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(int(all.at(i)), i);
    // A suffix names no one format: the search finds the lowest value first.
    MessageCapture capture;
    ImportExportFormat firstXml = ImportExportInvalid;
    for (const ImportExportFormat format : all) {
        // The search passes 0, whose missing suffix logs a warning into the capture, and 1, whose
        // suffix is "html". It stops at 2, ahead of the FCP and device formats that share "xml".
        if (standardSuffixForType(format) == QLatin1String("xml")) {
            firstXml = format;
            break;
        }
    }
    QCOMPARE(firstXml, ImportExportXML);
}

void TestImportExportFormat::metaType()
{
    // The lookup goes by text, so the type has to be registered under its full name with the
    // namespace. An unregistered name would give QMetaType::UnknownType.
    QCOMPARE(QMetaType::type("AssetIO::ImportExportFormat"), qMetaTypeId<ImportExportFormat>());
    // The value travels as the enumeration type itself, not as an int.
    const QVariant value = QVariant::fromValue(ImportExportFileName);
    QCOMPARE(value.value<ImportExportFormat>(), ImportExportFileName);
}

QTEST_GUILESS_MAIN(TestImportExportFormat)
#include "tst_importexportformat.moc"
