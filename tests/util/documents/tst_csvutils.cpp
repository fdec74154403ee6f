#include "util/documents/CsvUtils.h"

#include <QtTest>

using CsvUtils::CsvDocument;
using CsvUtils::CsvLine;

using Rows = QList<QStringList>;

namespace {

Rows dataRows(const CsvDocument &document)
{
    Rows rows;
    for (const CsvLine &line : document.lines) {
        if (line.comment.isNull())
            rows.append(line.fields);
    }
    return rows;
}

QList<int> lineNumbers(const CsvDocument &document)
{
    QList<int> numbers;
    for (const CsvLine &line : document.lines)
        numbers.append(line.lineNumber);
    return numbers;
}

} // namespace

class TestCsvUtils : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void tokenize_data();
    void tokenize();
    void tokenizeWithoutSeparator();
    void parse_data();
    void parse();
    void singleColumn();
    void escape_data();
    void escape();
    void write();
    void roundTrip_data();
    void roundTrip();
    void carriageReturnReadsAsLineFeed();
    void emptyFieldsAreNotNull();
    void addLineWarnsOnMismatch();
    void headings();
    void headingsNotMatched();
    void lineValueOutOfRange();
    void hasHeadingSkipsHeadingLine();
};

void TestCsvUtils::defaults()
{
    CsvDocument document;
    QCOMPARE(document.separator(), QLatin1Char(','));
    QVERIFY(document.detectSeperator());
    document.setSeparator(QLatin1Char('\t'));
    QCOMPARE(document.separator(), QLatin1Char('\t'));
    QVERIFY(!document.detectSeperator());

    document.addComment(QString());
    QCOMPARE(document.lines.size(), 1);
    QVERIFY(!document.lines.at(0).comment.isNull());
    QCOMPARE(document.lines.at(0).lineNumber, -1);

    QVERIFY(CsvUtils::allEmpty({}));
    QVERIFY(CsvUtils::allEmpty({"", QString()}));
    QVERIFY(!CsvUtils::allEmpty({"", " "}));
    QVERIFY(CsvUtils::isWrappedLine("a,\"b"));
    QVERIFY(!CsvUtils::isWrappedLine("a,\"b\""));
}

void TestCsvUtils::tokenize_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QChar>("separator"); // null: detect
    QTest::addColumn<QStringList>("expected");

    const QChar detect;
    QTest::newRow("quoted comma") << "a,\"b,c\",d" << detect << QStringList {"a", "b,c", "d"};
    QTest::newRow("doubled quote in quoted field") << "a,\"x\"\"y\",b" << detect << QStringList {"a", "x\"y", "b"};
    QTest::newRow("doubled quote in unquoted field") << "a,x\"\"y,b" << detect << QStringList {"a", "x\"\"y", "b"};
    // Three quotes before a separator: the quoted field is still open.
    QTest::newRow("escaped quote then separator") << "\"a\"\"b,c\",d" << detect << QStringList {"a\"b,c", "d"};
    QTest::newRow("semicolons outnumber") << "a;b;c;d,e" << detect << QStringList {"a", "b", "c", "d,e"};
    QTest::newRow("tie picks comma") << "a;b,c" << detect << QStringList {"a;b", "c"};
    QTest::newRow("semicolons inside quotes do not count") << "\"a;b;c\",d" << detect << QStringList {"a;b;c", "d"};
    QTest::newRow("semicolon file") << "a;\"b,c,d\"" << detect << QStringList {"a", "b,c,d"};
    QTest::newRow("blanks") << " a ,\" b \", c" << detect << QStringList {"a", " b ", "c"};
    QTest::newRow("empty pieces") << ",a,,b," << detect << QStringList {"", "a", "", "b", ""};
    QTest::newRow("tab given") << "a,b\tc;d" << QChar('\t') << QStringList {"a,b", "c;d"};
    QTest::newRow("given separator not detected") << "a;b;c,d" << QChar(',') << QStringList {"a;b;c", "d"};
    QTest::newRow("unclosed quote dropped") << "a,\"b,c" << detect << QStringList {"a"};
    QTest::newRow("quote given as separator")
        << "abcdefgh\"ijklmnop\"q" << QChar('"') << QStringList {"abcdefgh", "ijklmnop", "q"};
}

void TestCsvUtils::tokenize()
{
    QFETCH(QString, record);
    QFETCH(QChar, separator);
    QFETCH(QStringList, expected);

    CsvDocument document;
    if (!separator.isNull())
        document.setSeparator(separator);
    QCOMPARE(CsvUtils::tokenize(document, record), expected);
    if (separator.isNull())
        QCOMPARE(CsvUtils::tokenize(record), expected);
}

void TestCsvUtils::tokenizeWithoutSeparator()
{
    QTest::ignoreMessage(QtWarningMsg, "No separator found in:  \"abc\" options were: (\",\", \";\")");
    QVERIFY(CsvUtils::tokenize("abc").isEmpty());
}

void TestCsvUtils::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("errors");

    QTest::newRow("line ends") << QByteArray("a,b\r\nc,d\re,f") << Rows {{"a", "b"}, {"c", "d"}, {"e", "f"}}
                               << QList<int> {1, 2, 3} << QStringList();
    QTest::newRow("quoted line break") << QByteArray("a,\"b\nc\"\nd,e\n") << Rows {{"a", "b\nc"}, {"d", "e"}}
                                       << QList<int> {2, 3} << QStringList();
    QTest::newRow("comments counted") << QByteArray("# note\n\"#x\",y\na,b\n") << Rows {{"a", "b"}} << QList<int> {3}
                                      << QStringList();
    // A line inside a quoted field is data even when it begins with "#".
    QTest::newRow("hash inside quoted field")
        << QByteArray("a,\"b\n#c\"\nd,e\n") << Rows {{"a", "b\n#c"}, {"d", "e"}} << QList<int> {2, 3} << QStringList();
    QTest::newRow("empty and separator lines")
        << QByteArray("a,b\n\n,\n ; \nc,d\n") << Rows {{"a", "b"}, {"c", "d"}} << QList<int> {1, 5} << QStringList();
    QTest::newRow("quoted empty fields kept")
        << QByteArray("a,b\n\"\",\"\"\n") << Rows {{"a", "b"}, {"", ""}} << QList<int> {1, 2} << QStringList();
    QTest::newRow("field count mismatch")
        << QByteArray("a,b,c\na,b,c,d\ne,f,g\nh,i\n") << Rows {{"a", "b", "c"}, {"e", "f", "g"}} << QList<int> {1, 3}
        << QStringList {"Line: 2. Fields count mismatch", "Line: 4. Fields count mismatch"};
    QTest::newRow("zero byte ends the text")
        << QByteArray("a,b\nc,d\0e,f\n", 12) << Rows {{"a", "b"}, {"c", "d"}} << QList<int> {1, 2} << QStringList();
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFx,y\n") << Rows {{"x", "y"}} << QList<int> {1}
                                     << QStringList();
    QTest::newRow("open quote at end dropped")
        << QByteArray("a,b\nc,\"d\ne,f\n") << Rows {{"a", "b"}} << QList<int> {1} << QStringList();
    QTest::newRow("comment with an open quote")
        << QByteArray("\"# 5\" and 6\" tapes\na,b\n") << Rows {{"a", "b"}} << QList<int> {2} << QStringList();
    QTest::newRow("carriage return before CR LF")
        << QByteArray("a,b\r\r\nc,d") << Rows {{"a", "b"}, {"c", "d"}} << QList<int> {1, 3} << QStringList();
    // Long lines are read in blocks: what follows a line break in the same block belongs to
    // the next line.
    QTest::newRow("quote after a line break")
        << QByteArray("a,b\n\"c\nd\",e\n") << Rows {{"a", "b"}, {"c\nd", "e"}} << QList<int> {1, 3} << QStringList();
    QTest::newRow("separators after a line break")
        << QByteArray("a,b\n;;;;;;;;\nc,d\n") << Rows {{"a", "b"}, {"c", "d"}} << QList<int> {1, 3} << QStringList();
    QTest::newRow("separators inside quotes do not count")
        << QByteArray("\"a;b;c;d\",e,f;g\n") << Rows {{"a;b;c;d", "e", "f;g"}} << QList<int> {1} << QStringList();
    // The quoted field goes on over the line break: its commas do not count.
    QTest::newRow("separators inside quotes over lines")
        << QByteArray("a;b;\"c\n,,,,\";d\n") << Rows {{"a", "b", "c\n,,,,", "d"}} << QList<int> {2} << QStringList();
    QTest::newRow("utf-8") << QByteArray("caf\xC3\xA9,\xE2\x82\xAC\n") << Rows {{QString::fromUtf8("café"), "€"}}
                           << QList<int> {1} << QStringList();
}

void TestCsvUtils::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, rows);
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, errors);

    const CsvDocument document = CsvUtils::parseCsvDocument(bytes);
    QCOMPARE(dataRows(document), rows);
    QCOMPARE(lineNumbers(document), numbers);
    QCOMPARE(document.errors, errors);
    for (const CsvLine &line : document.lines) {
        QVERIFY(line.comment.isNull());
        QVERIFY(!line.heading);
    }
}

void TestCsvUtils::singleColumn()
{
    const QByteArray bytes("one\ntwo\n");
    QTest::ignoreMessage(QtWarningMsg, "No separator found in:  \"one\" options were: (\",\", \";\")");
    QTest::ignoreMessage(QtWarningMsg, "No separator found in:  \"two\" options were: (\",\", \";\")");
    QVERIFY(CsvUtils::parseCsvDocument(bytes).lines.isEmpty());

    const CsvDocument given = CsvUtils::parseCsvDocument(bytes, QLatin1Char(','));
    QCOMPARE(dataRows(given), (Rows {{"one"}, {"two"}}));
    QVERIFY(!given.detectSeperator());
}

void TestCsvUtils::escape_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QChar comma(',');
    QTest::newRow("plain") << comma << "plain text"
                           << "plain text";
    QTest::newRow("empty") << comma << ""
                           << "";
    QTest::newRow("comma") << comma << "a,b"
                           << "\"a,b\"";
    QTest::newRow("quotes") << comma << "say \"hi\""
                            << "\"say \"\"hi\"\"\"";
    QTest::newRow("line feed") << comma << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << comma << "a\rb"
                                     << "\"a\rb\"";
    QTest::newRow("semicolon in comma file") << comma << "a;b"
                                             << "\"a;b\"";
    QTest::newRow("comma in semicolon file") << QChar(';') << "a,b"
                                             << "\"a,b\"";
    QTest::newRow("leading blank") << comma << " a"
                                   << "\" a\"";
    QTest::newRow("trailing tab") << comma << "a\t"
                                  << "\"a\t\"";
    QTest::newRow("tab file keeps commas") << QChar('\t') << "a,b;c"
                                           << "a,b;c";
    QTest::newRow("tab file quotes tabs") << QChar('\t') << "a\tb"
                                          << "\"a\tb\"";
}

void TestCsvUtils::escape()
{
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    CsvDocument document;
    document.setSeparator(separator);
    QCOMPARE(CsvUtils::escapeForCsv(document, text), expected);
    if (separator == QLatin1Char(','))
        QCOMPARE(CsvUtils::escapeForCsv(text), expected);
}

void TestCsvUtils::write()
{
    CsvDocument document;
    document.addComment("made by tests");
    document.addLine(QStringList {"a", "b"});
    QCOMPARE(CsvUtils::writeCsvDocument(document, false), QByteArray("# made by tests\na,b\n"));
    QCOMPARE(CsvUtils::writeCsvDocument(document, true), QByteArray("\xEF\xBB\xBF# made by tests\na,b\n"));

    CsvDocument semicolons;
    semicolons.setSeparator(QLatin1Char(';'));
    semicolons.addLine(QStringList {"x", "y", "z"});
    QTest::ignoreMessage(QtWarningMsg, "field count mismatch when adding new line: ()");
    semicolons.addLine(QStringList());
    QCOMPARE(CsvUtils::writeCsvDocument(semicolons, false), QByteArray("x;y;z\n\n"));

    // A comment of several lines stays comment: none of its lines can read as data.
    CsvDocument comments;
    comments.addComment("first\nx,y\r\nz,w\rend");
    comments.addLine(QStringList {"a", "b"});
    const QByteArray written = CsvUtils::writeCsvDocument(comments, false);
    QCOMPARE(written, QByteArray("# first\n# x,y\n# z,w\n# end\na,b\n"));
    QCOMPARE(dataRows(CsvUtils::parseCsvDocument(written)), (Rows {{"a", "b"}}));
}

void TestCsvUtils::roundTrip_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<Rows>("rows");

    const QChar comma(',');
    QTest::newRow("plain") << comma << Rows {{"Timecode", "Name"}, {"01:00:00:00", "Clip 1"}};
    QTest::newRow("separators") << comma << Rows {{"a,b", ",", "c,"}, {",x", "y", "z"}};
    QTest::newRow("quotes") << comma << Rows {{"\"", "\"\"", "a\"b"}, {"\"quoted\"", "x", "5\" tape"}};
    QTest::newRow("quotes and separators") << comma << Rows {{"a\",b", "\",\"", "x"}, {"\"a,b\"", "c\"\",d", "y"}};
    QTest::newRow("line breaks") << comma << Rows {{"a\nb", "\n", "c"}, {"x\n\ny", "z", "\n\n"}};
    QTest::newRow("hash first field") << comma << Rows {{"#1", "b"}, {"# not a comment", "c"}};
    QTest::newRow("hash with separator") << comma << Rows {{"#a,b", "c"}, {"#\"x\"", "d"}};
    QTest::newRow("hash after line break") << comma << Rows {{"a\n#b", "c"}, {"d", "e\n\"#f"}};
    QTest::newRow("hash elsewhere") << comma << Rows {{"a", "#b"}, {"c", "# d"}};
    QTest::newRow("empty fields") << comma << Rows {{"", "a", ""}, {"b", "", "c"}, {"", "", "d"}};
    QTest::newRow("all fields empty") << comma << Rows {{"a", "b"}, {"", ""}, {"c", "d"}};
    QTest::newRow("blanks") << comma << Rows {{" a", "b ", " "}, {"\tc", QString::fromUtf8("d\u00a0"), "e"}};
    QTest::newRow("semicolons in comma file") << comma << Rows {{"a;b;c", "d"}, {";", ";;;"}};
    QTest::newRow("semicolon file") << QChar(';') << Rows {{"a,b,c", "d"}, {"x;y", ",,,"}};
    QTest::newRow("unicode") << comma << Rows {{QString::fromUtf8("Müller"), QString::fromUtf8("日本語")}};
    QTest::newRow("tab file") << QChar('\t') << Rows {{"a,b", "c;d;e", "f\tg"}, {"#h", "", "\"i\""}};
    QTest::newRow("single column given") << QChar('\t') << Rows {{"a"}, {""}, {"#b"}};

    // Quotes and separators at every offset of the blocks the reader scans.
    Rows longFields;
    for (int i = 0; i < 12; ++i) {
        longFields.append({QString(i, 'a') + ",\"" + QString(11 - i, 'b'), QString(2 * i, 'c'),
            "\"" + QString(i, ';') + "\n" + QString(i, ',') + "\"\""});
    }
    QTest::newRow("long fields") << comma << longFields;
    QTest::newRow("long fields, semicolons") << QChar(';') << longFields;
}

// What the writer writes, the reader reads back unchanged: with the separator given, and
// (for comma and semicolon files of several columns) with detection.
void TestCsvUtils::roundTrip()
{
    QFETCH(QChar, separator);
    QFETCH(Rows, rows);

    CsvDocument document;
    document.setSeparator(separator);
    document.addComment("exported\nby tests");
    for (const QStringList &row : rows)
        document.addLine(row);

    const QByteArray bytes = CsvUtils::writeCsvDocument(document, true);

    const CsvDocument given = CsvUtils::parseCsvDocument(bytes, separator);
    QCOMPARE(dataRows(given), rows);
    QVERIFY(given.errors.isEmpty());

    if (separator == QLatin1Char(',') || separator == QLatin1Char(';')) {
        const CsvDocument detected = CsvUtils::parseCsvDocument(bytes);
        QCOMPARE(dataRows(detected), rows);
        QVERIFY(detected.errors.isEmpty());
    }
}

// Line ends are normalised on reading, inside quoted fields too.
void TestCsvUtils::carriageReturnReadsAsLineFeed()
{
    CsvDocument document;
    document.addLine(QStringList {"a\rb", "c\r\nd"});
    document.addLine(QStringList {"e", "f"});
    const CsvDocument back = CsvUtils::parseCsvDocument(CsvUtils::writeCsvDocument(document, false));
    QCOMPARE(dataRows(back), (Rows {{"a\nb", "c\nd"}, {"e", "f"}}));
}

// A null value means a missing field; an empty cell is an empty text.
void TestCsvUtils::emptyFieldsAreNotNull()
{
    CsvDocument document = CsvUtils::parseCsvDocument("Name,Comment,Tape\n,\"\",  \n");
    QVERIFY(document.setExpectedHeadings({"Name", "Comment", "Tape"}));
    const CsvLine &data = document.lines.at(1);
    for (const QString &heading : QStringList {"Name", "Comment", "Tape"}) {
        const QString value = document.lineValue(heading, data);
        QVERIFY2(value.isEmpty() && !value.isNull(), qPrintable(heading));
    }

    CsvDocument tabs;
    tabs.setSeparator(QLatin1Char('\t'));
    const QStringList fields = CsvUtils::tokenize(tabs, QString());
    QCOMPARE(fields.size(), 1);
    QVERIFY(fields.at(0).isEmpty() && !fields.at(0).isNull());
}

void TestCsvUtils::addLineWarnsOnMismatch()
{
    CsvDocument document;
    document.addLine(QStringList {"a", "b"});
    document.addComment("between");
    document.addLine(QStringList {"c", "d", "e"});

    QTest::ignoreMessage(QtWarningMsg, "field count mismatch when adding new line: (\"x\", \"y\", \"z\", \"w\")");
    QTest::ignoreMessage(QtWarningMsg, "field count mismatch when adding new line: (\"x\", \"y\", \"z\", \"w\")");
    document.addLine(QStringList {"x", "y", "z", "w"});
    QCOMPARE(document.lines.size(), 4);

    QTest::ignoreMessage(QtWarningMsg, "field count mismatch when adding new line: (\"p\", \"q\")");
    QTest::ignoreMessage(QtWarningMsg, "field count mismatch when adding new line: (\"p\", \"q\")");
    document.addLine(QStringList {"p", "q"});
    QCOMPARE(document.lines.size(), 5);
    QCOMPARE(document.lines.last().lineNumber, -1);
}

void TestCsvUtils::headings()
{
    CsvDocument document = CsvUtils::parseCsvDocument("# header\n timecode ,Name,COMMENT\n01:00:00:00,a,first\n");
    QVERIFY(document.hasHeading(" Timecode"));
    QVERIFY(document.setExpectedHeadings({"Timecode", "Comment"}));
    QVERIFY(document.lines.at(0).heading);
    QVERIFY(!document.lines.at(1).heading);
    QCOMPARE(document.extraHeadings(), QStringList {"Name"});

    const CsvLine &data = document.lines.at(1);
    QCOMPARE(document.lineValue("timecode", data), QStringLiteral("01:00:00:00"));
    QCOMPARE(document.lineValue("TIMECODE", data), QStringLiteral("01:00:00:00"));
    QCOMPARE(document.lineValue("comment", data), QStringLiteral("first"));
    QCOMPARE(document.lineValue("Name", data), QStringLiteral("a"));
    QVERIFY(document.lineValue("missing", data).isNull());
    QVERIFY(document.lineValue(" timecode", data).isNull());
}

void TestCsvUtils::headingsNotMatched()
{
    CsvDocument document = CsvUtils::parseCsvDocument("a,b,c\nTimecode,Comment,x\n");
    QVERIFY(!document.setExpectedHeadings({"Timecode", "Comment"}));
    QVERIFY(!document.lines.at(0).heading);
    QVERIFY(!document.lines.at(1).heading);
    QVERIFY(document.extraHeadings().isEmpty());
    QCOMPARE(document.lineValue("Timecode", document.lines.at(0)), QStringLiteral("a"));
    QCOMPARE(document.lineValue("comment", document.lines.at(0)), QStringLiteral("b"));

    CsvDocument empty;
    QVERIFY(!empty.setExpectedHeadings({"x"}));
}

void TestCsvUtils::lineValueOutOfRange()
{
    CsvDocument document = CsvUtils::parseCsvDocument("a,b,c,d,e,f\n");
    QVERIFY(!document.setExpectedHeadings({"x", "y", "z", "u", "v", "w"}));
    CsvLine shortLine;
    shortLine.fields = QStringList {"1", "2", "3"};
    QVERIFY(document.lineValue("w", shortLine).isNull());
    QCOMPARE(document.lineValue("z", shortLine), QStringLiteral("3"));
}

void TestCsvUtils::hasHeadingSkipsHeadingLine()
{
    CsvDocument document = CsvUtils::parseCsvDocument("Name,Comment\nx,y\n");
    QVERIFY(document.hasHeading("name"));
    QVERIFY(document.setExpectedHeadings({"Name"}));
    QVERIFY(!document.hasHeading("name"));
    QVERIFY(document.hasHeading("Y"));
    QCOMPARE(document.extraHeadings(), QStringList {"Comment"});
}

QTEST_GUILESS_MAIN(TestCsvUtils)
#include "tst_csvutils.moc"
