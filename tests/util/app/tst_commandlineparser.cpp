/*
 * Drives the command-line parser through its public calls and checks what it stores, what it logs
 * and whether it asks the program to exit. The parser is one shared instance, so the order inside
 * a test matters: reset, register options, start a message capture, parse one argument list, then
 * compare warnings, values and state. Options are registered through static calls, while parsing
 * and queries go through the instance. Larger tests are table-driven: a _data function fills rows,
 * and the test of the same name fetches them by column name. Messages are compared word for word,
 * including the quotes that debug streaming puts around strings, so rewording a message means
 * changing the expectation too.
 */
#include "util/app/CommandLineParser.h"

#include "MessageCapture.h"

#include <QCoreApplication>
#include <QPoint>
#include <QSize>
#include <QtTest>

// Qt Test finds the private slots by reflection and runs them in the order declared. Slots ending
// in _data supply rows, and initTestCase and init are hooks, not tests.
class TestCommandLineParser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void noArgumentsSetsNothing();
    void typedOptionValues_data();
    void typedOptionValues();
    void repeatedOptions_data();
    void repeatedOptions();
    void unknownOptionEndsParsing_data();
    void unknownOptionEndsParsing();
    void versionAndHelp();
    void anonymousArguments_data();
    void anonymousArguments();
    void registration();
    void usageLayout();

private:
    // These are plain private functions and not slots, so Qt Test does not run them as tests.
    static void registerOptions();
    static QStringList usageOf(const QString &programName);
};

// The usage text of a parser with nothing added: -help and -v are built in. The longest name,
// "help", has 4 characters, so descriptions start 4 + 4 = 8 places after the dash. The program
// name is in quotes, the option lines are not.
static const QStringList plainUsage {
    QStringLiteral("Usage: \"zuredi\" [options]"),
    QStringLiteral("Options:"),
    QStringLiteral("  -help    this help"),
    QStringLiteral("  -v       version information"),
};

void TestCommandLineParser::initTestCase()
{
    // The name shows up in the version output and stands in for an empty program name in the usage
    // text. Its capital Z lets versionAndHelp tell it from "zuredi", which comes from the program
    // path.
    QCoreApplication::setApplicationName(QStringLiteral("Zuredi"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2023.1 - Thu Oct 12 16:46:00 2023"));
}

void TestCommandLineParser::init()
{
    // Qt Test calls this before each test function and again before each data row. Without the
    // reset, the second row of a table would register the same names again, which logs duplicate
    // warnings, and would still see the values of the row before.
    CommandLineParser::resetForTesting();
}

// The options the value tests parse against.
void TestCommandLineParser::registerOptions()
{
    // "log" and "name" are both text options, but just "log" has a default. The value tests use
    // the pair to tell "takes the default" from "stays unset".
    CommandLineParser::addOption(
        QStringLiteral("log"), QStringLiteral("the log file"), QVariant::String, QStringLiteral("auto"));
    CommandLineParser::addOption(QStringLiteral("name"), QStringLiteral("the name"), QVariant::String);
    CommandLineParser::addOption(QStringLiteral("count"), QStringLiteral("how many"), QVariant::Int);
    CommandLineParser::addOption(QStringLiteral("limit"), QStringLiteral("the limit"), QVariant::UInt);
    CommandLineParser::addOption(QStringLiteral("ratio"), QStringLiteral("the ratio"), QVariant::Double);
    CommandLineParser::addOption(QStringLiteral("files"), QStringLiteral("some files"), QVariant::StringList);
    // "size" has a default and "origin" has none, so a badly formatted value ends differently for
    // the two: 640x480 for the first, not set for the second.
    CommandLineParser::addOption(
        QStringLiteral("size"), QStringLiteral("size of the picture"), QVariant::Size, QSize(640, 480));
    CommandLineParser::addOption(QStringLiteral("origin"), QStringLiteral("where it starts"), QVariant::Point);
    // With no type given the option is a switch: it becomes true by being present and takes no
    // argument after it.
    CommandLineParser::addOption(QStringLiteral("flag"), QStringLiteral("a switch"));
    // Giving QVariant::Bool explicitly does not make a switch. Such an option expects a value, and
    // the parser has no conversion from text for that type, so it gets a value here through its
    // default alone.
    CommandLineParser::addOption(QStringLiteral("all"), QStringLiteral("show all"), QVariant::Bool, true);
}

QStringList TestCommandLineParser::usageOf(const QString &programName)
{
    // The capture must exist before showUsage runs. The usage text is logged at debug level, so
    // the result holds one string per debug message and leaves out warnings.
    MessageCapture capture;
    CommandLineParser::instance()->showUsage(programName);
    return capture.texts(QtDebugMsg);
}

void TestCommandLineParser::noArgumentsSetsNothing()
{
    registerOptions();
    CommandLineParser *parser = CommandLineParser::instance();
    MessageCapture capture;
    // Element 0 is the program path and is not parsed as an argument.
    parser->parse({QStringLiteral("/usr/bin/zuredi")});
    QVERIFY(capture.all().isEmpty());
    QVERIFY(!parser->shouldExit());
    QVERIFY(!parser->didError());
    QVERIFY(parser->error().isEmpty());
    // "log" has a registered default and still counts as not set: a default comes into play when
    // the option is given without a usable value, not when it is absent.
    for (const char *name : {"help", "v", "log", "flag", "files"})
        QVERIFY2(!parser->isOptionSet(name), qPrintable(name));
    // For an absent option the caller's fallback is returned, not the registered "auto".
    QCOMPARE(parser->value(QStringLiteral("log"), QStringLiteral("fallback")), QVariant(QStringLiteral("fallback")));
}

void TestCommandLineParser::typedOptionValues_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("expected"); // null: not set
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<bool>("versionSet");

    const QStringList none;
    QTest::newRow("value given") << QStringList {"p", "-log", "file.log"} << "log" << QVariant("file.log") << none
                                 << false;
    QTest::newRow("last argument takes the default")
        << QStringList {"p", "-log"} << "log" << QVariant("auto") << none << false;
    // An argument that starts with a dash is not taken as the value. "-log" falls back to "auto",
    // and "-v" is then parsed as an option of its own.
    QTest::newRow("followed by -v takes the default")
        << QStringList {"p", "-log", "-v"} << "log" << QVariant("auto") << none << true;
    // The empty argument is refused as a value but not consumed. The default is stored, and the
    // argument turns up again among the extra ones.
    QTest::newRow("empty value takes the default") << QStringList {"p", "-log", ""} << "log" << QVariant("auto")
                                                   << QStringList {"WARNING: extra arguments (\"\")"} << false;
    // With neither a value nor a default the option stays unset. As the last argument it does so
    // silently; the next two rows show that a following argument brings warnings.
    QTest::newRow("no default, last argument") << QStringList {"p", "-name"} << "name" << QVariant() << none << false;
    // A complaint about an option comes as two messages, the problem and then the option's
    // description. Parsing goes on afterwards, so "-v" still takes effect.
    QTest::newRow("no default, followed by -v")
        << QStringList {"p", "-name", "-v"} << "name" << QVariant()
        << QStringList {"WARNING: Unexpected flag \"-v\" after \"name\"", "\"the name\""} << true;
    QTest::newRow("no default, empty value")
        << QStringList {"p", "-name", ""} << "name" << QVariant()
        << QStringList {"WARNING: No values provided for \"name\"", "\"the name\"", "WARNING: extra arguments (\"\")"}
        << false;
    QTest::newRow("int") << QStringList {"p", "-count", "42"} << "count" << QVariant(42) << none << false;
    // Text that is no number is stored as 0 without a warning, and the option counts as set.
    QTest::newRow("int, not a number") << QStringList {"p", "-count", "many"} << "count" << QVariant(0) << none
                                       << false;
    QTest::newRow("unsigned") << QStringList {"p", "-limit", "7"} << "limit" << QVariant(7u) << none << false;
    QTest::newRow("double") << QStringList {"p", "-ratio", "2.5"} << "ratio" << QVariant(2.5) << none << false;
    QTest::newRow("size") << QStringList {"p", "-size", "1920x1080"} << "size" << QVariant(QSize(1920, 1080)) << none
                          << false;
    // A size is written as width, "x", height. "1920" has no "x", so it is refused, the default
    // 640x480 is stored, and the refused text is reported once more as an extra argument. The two
    // spaces after "format" belong to the message.
    QTest::newRow("size, bad format takes the default")
        << QStringList {"p", "-size", "1920"} << "size" << QVariant(QSize(640, 480))
        << QStringList {"WARNING: Invalid format  \"1920\"", "\"size of the picture\"",
               "WARNING: extra arguments (\"1920\")"}
        << false;
    QTest::newRow("point") << QStringList {"p", "-origin", "10x20"} << "origin" << QVariant(QPoint(10, 20)) << none
                           << false;
    // "10-20" does not begin with a dash, so it is tried as a value and not as an option. It then
    // fails for want of an "x", and with no default the option stays unset.
    QTest::newRow("point, bad format, no default") << QStringList {"p", "-origin", "10-20"} << "origin" << QVariant()
                                                   << QStringList {"WARNING: Invalid format  \"10-20\"",
                                                          "\"where it starts\"", "WARNING: extra arguments (\"10-20\")"}
                                                   << false;
    QTest::newRow("flag") << QStringList {"p", "-flag"} << "flag" << QVariant(true) << none << false;
    // A switch consumes nothing, so "x" is left over.
    QTest::newRow("flag leaves the next argument") << QStringList {"p", "-flag", "x"} << "flag" << QVariant(true)
                                                   << QStringList {"WARNING: extra arguments (\"x\")"} << false;
    // "yes" is consumed here even though it cannot be converted: it is not reported as an extra
    // argument, and the option stays unset.
    QTest::newRow("type without conversion") << QStringList {"p", "-all", "yes"} << "all" << QVariant()
                                             << QStringList {"Argument type is not implemented for  \"yes\""} << false;
    QTest::newRow("type without conversion, default")
        << QStringList {"p", "-all"} << "all" << QVariant(true) << none << false;
}

void TestCommandLineParser::typedOptionValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, option);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, warnings);
    QFETCH(bool, versionSet);

    // Registration comes before the capture, so that the messages compared below come from parse
    // alone.
    registerOptions();
    CommandLineParser *parser = CommandLineParser::instance();
    MessageCapture capture;
    parser->parse(arguments);
    QCOMPARE(capture.texts(QtWarningMsg), warnings);
    QVERIFY(!parser->didError());
    // A null expected value doubles as "not set", so this line covers both kinds of row.
    QCOMPARE(parser->isOptionSet(option), !expected.isNull());
    // No row expects this text, so getting it back proves that nothing was stored for the option.
    const QVariant fallback(QStringLiteral("fallback"));
    QCOMPARE(parser->value(option, fallback), expected.isNull() ? fallback : expected);
    QCOMPARE(parser->isOptionSet(QStringLiteral("v")), versionSet);
    // Only -v asks for an exit in these rows. Refused values, missing values and extra arguments
    // produce warnings but let the program go on.
    QCOMPARE(parser->shouldExit(), versionSet);
}

void TestCommandLineParser::repeatedOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QStringList>("warnings");

    // A second value replaces the first, with a warning, since the first one is lost.
    QTest::newRow("text twice, last wins") << QStringList {"p", "-name", "a", "-name", "b"} << "name" << QVariant("b")
                                           << QStringList {"WARNING: Option \"name\" is appearing multiple times"};
    QTest::newRow("flag twice") << QStringList {"p", "-flag", "-flag"} << "flag" << QVariant(true) << QStringList();
    // A list option takes all plain arguments up to the next option, so none are left as extra.
    QTest::newRow("list followed by plain arguments") << QStringList {"p", "-files", "a", "b", "c"} << "files"
                                                      << QVariant(QStringList {"a", "b", "c"}) << QStringList();
    // Giving a list option again appends to the list instead of replacing it: "a" from the first,
    // then "b" and "c" from the second. Nothing is lost, and there is no warning.
    QTest::newRow("list given twice") << QStringList {"p", "-files", "a", "-files", "b", "c"} << "files"
                                      << QVariant(QStringList {"a", "b", "c"}) << QStringList();
    // The list is closed by "-flag" and does not resume after it, so "c" is an extra argument.
    QTest::newRow("list ends at the next option")
        << QStringList {"p", "-files", "a", "b", "-flag", "c"} << "files" << QVariant(QStringList {"a", "b"})
        << QStringList {"WARNING: extra arguments (\"c\")"};
}

void TestCommandLineParser::repeatedOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, option);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, warnings);

    registerOptions();
    CommandLineParser *parser = CommandLineParser::instance();
    MessageCapture capture;
    parser->parse(arguments);
    QCOMPARE(capture.texts(QtWarningMsg), warnings);
    QVERIFY(!parser->didError());
    const QVariant value = parser->value(option);
    // Lists are compared as QStringList, so the check depends on the elements and their order and
    // not on the list type the variant holds.
    if (expected.type() == QVariant::StringList)
        QCOMPARE(value.toStringList(), expected.toStringList());
    else
        QCOMPARE(value, expected);
}

void TestCommandLineParser::unknownOptionEndsParsing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("programName");

    // One dash is the option prefix and the rest is the name, so "--log" asks for an option called
    // "-log", which is not registered.
    QTest::newRow("double dash names a dashed option") << QStringList {"/usr/bin/zuredi", "--log"} << "-log"
                                                       << "zuredi";
    // The program name loses its directory and its suffix: "/opt/zuredi.app/zuredi.bin" becomes
    // "zuredi". The dot in the directory name must not cut it short.
    QTest::newRow("unknown, later options not parsed")
        << QStringList {"/opt/zuredi.app/zuredi.bin", "-bogus", "-v"} << "bogus"
        << "zuredi";
    QTest::newRow("lone dash") << QStringList {"./tool", "-flag", "-"} << ""
                               << "tool";
    // "help" is built in, but names are matched with case, so "Help" is unknown.
    QTest::newRow("case matters") << QStringList {"zuredi", "-Help"} << "Help"
                                  << "zuredi";
}

void TestCommandLineParser::unknownOptionEndsParsing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, name);
    QFETCH(QString, programName);

    registerOptions();
    CommandLineParser *parser = CommandLineParser::instance();
    MessageCapture capture;
    parser->parse(arguments);
    QVERIFY(parser->didError());
    QVERIFY(parser->shouldExit());
    // The stored error text has single quotes around the name and the logged warning has double
    // quotes. They are two separate strings to keep in step.
    QCOMPARE(parser->error(), QStringLiteral("WARNING: Invalid option '%1'").arg(name));
    QCOMPARE(capture.texts(QtWarningMsg), QStringList {QStringLiteral("WARNING: Invalid option \"%1\"").arg(name)});
    const QStringList usage = capture.texts(QtDebugMsg);
    QVERIFY(!usage.isEmpty());
    // The error is followed by the usage text. "Usage:" is its first line because no description
    // was set; with one, the description line would come first, as in usageLayout.
    QCOMPARE(usage.first(), QStringLiteral("Usage: \"%1\" [options]").arg(programName));
    // In the "-bogus" row "-v" follows the bad option, so this shows that parsing stopped there.
    QVERIFY(!parser->isOptionSet(QStringLiteral("v")));
}

void TestCommandLineParser::versionAndHelp()
{
    // No options are registered here, so the usage text is exactly plainUsage.
    CommandLineParser *parser = CommandLineParser::instance();
    MessageCapture capture;
    // Both options take effect in one run: -v does not end parsing, and the version block is
    // expected before the usage text.
    parser->parse({QStringLiteral("/usr/bin/zuredi"), QStringLiteral("-v"), QStringLiteral("-help")});
    QVERIFY(parser->shouldExit());
    QVERIFY(!parser->didError());
    QVERIFY(capture.texts(QtWarningMsg).isEmpty());
    const QStringList expected = QStringList {QString(), QStringLiteral("\"Zuredi\""),
                                     QStringLiteral("Build \"2023.1 - Thu Oct 12 16:46:00 2023\"")}
        + plainUsage;
    QCOMPARE(capture.texts(QtDebugMsg), expected);

    // The init hook runs once for this function, so each further parse needs its own reset. The
    // pointer fetched at the top is used again afterwards, so the reset has to keep the same
    // instance alive.
    CommandLineParser::resetForTesting();
    parser->parse({QStringLiteral("-help")}); // element 0 is the program, so nothing is parsed
    QVERIFY(!parser->shouldExit());
    CommandLineParser::resetForTesting();
    // A list without even the program name must be accepted and leave the parser idle.
    parser->parse({});
    QVERIFY(!parser->shouldExit());
    // An empty program name falls back to the application name set in initTestCase. usageOf opens
    // its own capture while the outer one is still alive, so the inner one must receive the
    // messages.
    QCOMPARE(usageOf(QString()).first(), QStringLiteral("Usage: \"Zuredi\" [options]"));
}

void TestCommandLineParser::anonymousArguments_data()
{
    QTest::addColumn<bool>("registerAnonymous");
    // Stored as int and cast back to QVariant::Type in the test, because a column's type has to be
    // known to the meta-type system.
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<bool>("versionSet");

    const int text = QVariant::String;
    // With no anonymous option registered, plain arguments have nowhere to go. They are gathered
    // and reported in a single warning.
    QTest::newRow("none registered") << false << text << QStringList {"p", "-flag", "clip.mov", "x"} << QVariant()
                                     << QStringList {"WARNING: extra arguments (\"clip.mov\", \"x\")"} << false;
    QTest::newRow("one value") << true << text << QStringList {"p", "-flag", "clip.mov"} << QVariant("clip.mov")
                               << QStringList() << false;
    QTest::newRow("two values, last wins") << true << text << QStringList {"p", "a.mov", "b.mov"} << QVariant("b.mov")
                                           << QStringList {"WARNING: multiple anonymous options"} << false;
    // The first plain argument ends option parsing. "-v" after it is not obeyed, and everything
    // from there on is dropped, so "b.mov" does not replace "a.mov".
    QTest::newRow("option after anonymous ignored")
        << true << text << QStringList {"p", "a.mov", "-v", "b.mov"} << QVariant("a.mov")
        << QStringList {"option \"-v\" seen after anonymous argument \"a.mov\"  - this and subsequent arguments "
                        "ignored"}
        << false;
    // A bare "--" ends the options, which lets a value start with a dash. "-v" stands before it
    // and still counts.
    QTest::newRow("dash value after separator")
        << true << text << QStringList {"p", "-v", "--", "-odd"} << QVariant("-odd") << QStringList() << true;
    QTest::newRow("list") << true << int(QVariant::StringList) << QStringList {"p", "a", "b", "c"}
                          << QVariant(QStringList {"a", "b", "c"}) << QStringList() << false;
    // The anonymous value is converted to its registered type just like a named one, and the
    // separator itself is not stored.
    QTest::newRow("int") << true << int(QVariant::Int) << QStringList {"p", "--", "12"} << QVariant(12) << QStringList()
                         << false;
    QTest::newRow("not given") << true << text << QStringList {"p"} << QVariant() << QStringList() << false;
}

void TestCommandLineParser::anonymousArguments()
{
    QFETCH(bool, registerAnonymous);
    QFETCH(int, type);
    QFETCH(QStringList, arguments);
    QFETCH(QVariant, expected);
    QFETCH(QStringList, warnings);
    QFETCH(bool, versionSet);

    registerOptions();
    if (registerAnonymous)
        CommandLineParser::addAnonymousOption(QStringLiteral("file"), QVariant::Type(type));
    CommandLineParser *parser = CommandLineParser::instance();
    MessageCapture capture;
    parser->parse(arguments);
    QCOMPARE(capture.texts(QtWarningMsg), warnings);
    QVERIFY(!parser->didError());
    QCOMPARE(parser->isOptionSet(QStringLiteral("v")), versionSet);
    // No row expects "none", so it marks the case where no anonymous value was stored.
    const QVariant value = parser->anonymousValue(QStringLiteral("none"));
    if (expected.isNull())
        QCOMPARE(value, QVariant(QStringLiteral("none")));
    else if (expected.type() == QVariant::StringList)
        QCOMPARE(value.toStringList(), expected.toStringList());
    else
        QCOMPARE(value, expected);
}

void TestCommandLineParser::registration()
{
    CommandLineParser *parser = CommandLineParser::instance();
    {
        // The inner block ends this capture before parse and usageOf run, so their messages do not
        // mix with the duplicate warning.
        MessageCapture capture;
        CommandLineParser::addOption(
            QStringLiteral("log"), QStringLiteral("first"), QVariant::String, QStringLiteral("auto"));
        // The second call would turn "log" into a switch. It must be refused with a warning and
        // change nothing.
        CommandLineParser::addOption(QStringLiteral("log"), QStringLiteral("second"));
        QCOMPARE(capture.texts(QtWarningMsg),
            QStringList {"CommandLineParser::addOption: duplicate add of option named: \"log\""});
    }
    // The first registration stays: still a typed option with its default.
    parser->parse({QStringLiteral("p"), QStringLiteral("-log")});
    // Had the second registration won, "-log" would be a switch with the value true instead of
    // "auto".
    QCOMPARE(parser->value(QStringLiteral("log")), QVariant(QStringLiteral("auto")));
    // "log" is padded to the width of "help", the longest name, plus four: five spaces after its
    // three letters.
    QVERIFY(usageOf(QStringLiteral("p")).contains(QStringLiteral("  -log     first")));

    // Never registered: the given default, and not set.
    QCOMPARE(parser->value(QStringLiteral("nothing"), 5), QVariant(5));
    QVERIFY(!parser->isOptionSet(QStringLiteral("nothing")));
    QCOMPARE(parser->anonymousValue(7), QVariant(7));
}

void TestCommandLineParser::usageLayout()
{
    CommandLineParser *parser = CommandLineParser::instance();
    QCOMPARE(usageOf(QStringLiteral("zuredi")), plainUsage);

    // Eight characters make this the longest name, which moves the description column for the
    // built-in options as well.
    CommandLineParser::addOption(QStringLiteral("longname"), QStringLiteral("a long one"), QVariant::String);
    CommandLineParser::addOption(QStringLiteral("n"), QStringLiteral("a short one"));
    CommandLineParser::addAnonymousOption(QStringLiteral("first"), QVariant::String);
    CommandLineParser::addAnonymousOption(QStringLiteral("file"), QVariant::String); // replaces the first
    parser->setDescription(QStringLiteral("Media client"));
    // Codes are added out of order and 2 is added twice. The usage text lists them by ascending
    // number, and the later text for a code replaces the earlier one.
    parser->addExitCode(2, QStringLiteral("failed"));
    parser->addExitCode(0, QStringLiteral("fine"));
    parser->addExitCode(2, QStringLiteral("bad command line"));
    parser->addNote(QStringLiteral("first note"));
    parser->addNote(QStringLiteral("second note"));
    parser->addExample(QStringLiteral("zuredi -v"));

    // Each element is one debug message. Notes and examples are numbered from 1 in the order
    // added, and their headings carry a leading line break inside the message.
    const QStringList expected {
        QStringLiteral("Description: \"Media client\""),
        QStringLiteral("Usage: \"zuredi\" [options] \"<file>\""),
        QStringLiteral("Options:"),
        QStringLiteral("  -help        this help"),
        QStringLiteral("  -v           version information"),
        QStringLiteral("  -longname    a long one"),
        QStringLiteral("  -n           a short one"),
        QStringLiteral("Exit Codes:"),
        QStringLiteral("  0 fine"),
        QStringLiteral("  2 bad command line"),
        QStringLiteral("\nNotes:"),
        QStringLiteral(" 1.  first note"),
        QStringLiteral(" 2.  second note"),
        QStringLiteral("\nExamples:"),
        QStringLiteral(" 1.  zuredi -v"),
    };
    const QStringList usage = usageOf(QStringLiteral("zuredi"));
    QCOMPARE(usage, expected);
    // With an 8-character longest name, every description starts 12 places after its dash.
    const QStringList descriptions {"this help", "version information", "a long one", "a short one"};
    for (int i = 0; i < descriptions.size(); ++i) {
        // The first three messages are the description, the usage line and the "Options:" heading,
        // so option lines start at index 3.
        const QString &line = usage.at(3 + i);
        QCOMPARE(line.indexOf(QLatin1Char('-')), 2);
        // Two leading spaces, the dash, then 8 characters of name and 4 of gap: 2 + 1 + 12 = 15,
        // whatever the length of the option's own name.
        QCOMPARE(line.indexOf(descriptions.at(i)), 2 + 1 + 12);
    }
}

// Creates a QCoreApplication without needing a display. The generated moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCommandLineParser)
#include "tst_commandlineparser.moc"
