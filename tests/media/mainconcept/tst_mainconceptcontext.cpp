/*
 * Tests the context that supplies MainConcept with its callbacks for memory and messages. Each
 * test builds a context and calls through its callback record as the kit would, passing the
 * record's own context pointer back in. The captured log is then compared for type, prefix and the
 * length at which a text is cut. Memory entries are checked against the system allocator, and the
 * text form of an instance address is checked by itself.
 */
#include "media/mainconcept/MainConceptContext.h"

#include "MessageCapture.h"

#include <QLoggingCategory>
#include <QtTest>

#include <cstdlib>

namespace {

enum Kind { Error, Progress, Warning, Information };

// What the kit would call, through the record as the kit sees it.
void callKit(const Media::CodecKit::CallbackRecord &record, Kind kind, const QByteArray &text)
{
    // The text goes in as an argument of "%s", never as the format, so its characters cannot be
    // taken for conversions.
    switch (kind) {
    case Error:
        record.errorMessage(record.context, "%s", text.constData());
        break;
    case Progress:
        record.progressMessage(record.context, 42, "%s", text.constData());
        break;
    case Warning:
        record.warningMessage(record.context, "%s", text.constData());
        break;
    case Information:
        record.infoMessage(record.context, "%s", text.constData());
        break;
    }
}

QString prefixOf(const Media::MainConceptContext &context)
{
    // The prefix carries the address of the context, so two contexts alive at the same time are
    // told apart by it.
    return QStringLiteral("MainConcept(0x%1) : ").arg(quint64(reinterpret_cast<quintptr>(&context)));
}

} // namespace

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(QtMsgType)

class TestMainConceptContext : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordEntries();
    void initCallbacksRestoresTheRecord();
    void messages_data();
    void messages();
    void progressLogsTwice();
    void logFileWritesNothing();
    void eachContextPrintsItsOwnAddress();
    void memoryComesFromTheSystemAllocator();
    void instanceText_data();
    void instanceText();
};

void TestMainConceptContext::initTestCase()
{
    // Information and progress messages are logged at debug level. The rule switches that level on
    // for the category, since a filtered message would never reach the capture.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.media.mainconcept.debug=true"));
}

void TestMainConceptContext::recordEntries()
{
    Media::MainConceptContext context(QStringLiteral("MainConceptExternalIo"), QStringLiteral("0x1234"));
    QCOMPARE(context.name, QStringLiteral("MainConceptExternalIo"));
    QCOMPARE(context.instance, QStringLiteral("0x1234"));
    QVERIFY(!context.logToFile);
    QVERIFY(!context.logFile.isOpen());
    const Media::CodecKit::CallbackRecord &record = context.callbacks;
    // The record points back to the object that holds it, so that object has to stay where it is
    // while the kit uses the record.
    QCOMPARE(record.context, static_cast<void *>(&context));
    QVERIFY(record.allocate == &Media::mmalloc);
    QVERIFY(record.free == &Media::mfree);
    QVERIFY(record.reallocate == &Media::mrealloc);
    QVERIFY(!record.reserved[0] && !record.reserved[1]);
    QVERIFY(record.errorMessage && record.progressMessage && record.warningMessage && record.infoMessage
        && record.logFileMessage);
}

void TestMainConceptContext::initCallbacksRestoresTheRecord()
{
    Media::MainConceptContext context(QStringLiteral("A"), QStringLiteral("0x0001"));
    // A copy by value, taken before the fields are spoiled. Clearing one entry, filling a reserved
    // one and dropping the context pointer shows that initCallbacks() rewrites them all.
    const Media::CodecKit::CallbackRecord before = context.callbacks;
    context.callbacks.allocate = nullptr;
    context.callbacks.reserved[1] = &context;
    context.callbacks.context = nullptr;
    context.initCallbacks();
    QCOMPARE(context.callbacks.context, before.context);
    QVERIFY(context.callbacks.allocate == before.allocate);
    QVERIFY(!context.callbacks.reserved[1]);
    QVERIFY(context.callbacks.warningMessage == before.warningMessage);
}

void TestMainConceptContext::messages_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<QtMsgType>("type");
    QTest::addColumn<int>("logged");
    // The rows surround the limits: 255 characters for an error, 2047 for a warning and 1023 for
    // information. A text of exactly the limit passes whole, and a longer one is cut, as 600
    // characters become 255.
    QTest::newRow("error") << Error << 20 << QtCriticalMsg << 20;
    QTest::newRow("error, 255") << Error << 255 << QtCriticalMsg << 255;
    QTest::newRow("error, cut") << Error << 600 << QtCriticalMsg << 255;
    QTest::newRow("warning") << Warning << 20 << QtWarningMsg << 20;
    QTest::newRow("warning, 2047") << Warning << 2047 << QtWarningMsg << 2047;
    QTest::newRow("warning, cut") << Warning << 5000 << QtWarningMsg << 2047;
    QTest::newRow("information") << Information << 20 << QtDebugMsg << 20;
    QTest::newRow("information, cut") << Information << 3000 << QtDebugMsg << 1023;
}

void TestMainConceptContext::messages()
{
    QFETCH(Kind, kind);
    QFETCH(int, length);
    QFETCH(QtMsgType, type);
    QFETCH(int, logged);
    Media::MainConceptContext context(QStringLiteral("A"), QStringLiteral("0x0001"));
    QByteArray text(length, 'x');
    // Puts a digit at every tenth place, '0' at 0, '1' at 10 and so on, so a text that is shifted
    // or joined wrongly differs from the expected one even when its length is right.
    for (int i = 0; i < length; i += 10)
        text[i] = char('0' + (i / 10) % 10);
    MessageCapture capture;
    callKit(context.callbacks, kind, text);
    QCOMPARE(capture.messages().size(), 1);
    QCOMPARE(capture.messages().first().first, type);
    // The limit applies to the kit's text alone; the prefix comes on top of it.
    QCOMPARE(capture.messages().first().second, prefixOf(context) + QString::fromLatin1(text.left(logged)));
}

void TestMainConceptContext::progressLogsTwice()
{
    Media::MainConceptContext context(QStringLiteral("A"), QStringLiteral("0x0001"));
    MessageCapture capture;
    // Uses a real format with two arguments, which shows that the variable arguments are passed
    // on. The message appears twice, first bare and then with the prefix.
    context.callbacks.progressMessage(context.callbacks.context, 42, "%s of %d", "half", 2);
    QCOMPARE(capture.debugs(),
        (QStringList {QStringLiteral("42 - half of 2"), prefixOf(context) + QStringLiteral("42 - half of 2")}));
    capture.clear();
    callKit(context.callbacks, Progress, QByteArray(400, 'p'));
    QCOMPARE(capture.debugs().size(), 2);
    // Of 400 characters 255 remain. The leading "42 - " is not counted in that limit.
    QCOMPARE(capture.debugs().at(1), prefixOf(context) + QStringLiteral("42 - ") + QString(255, QLatin1Char('p')));
}

void TestMainConceptContext::logFileWritesNothing()
{
    Media::MainConceptContext context(QStringLiteral("A"), QStringLiteral("0x0001"));
    MessageCapture capture;
    context.callbacks.logFileMessage(context.callbacks.context, "%s", "to the file");
    QVERIFY(capture.all().isEmpty());
    QVERIFY(!context.logFile.isOpen());
}

void TestMainConceptContext::eachContextPrintsItsOwnAddress()
{
    Media::MainConceptContext first(QStringLiteral("A"), QStringLiteral("0x0001"));
    Media::MainConceptContext second(QStringLiteral("B"), QStringLiteral("0x0002"));
    MessageCapture capture;
    // Two contexts are used in turn, so a prefix kept in shared state would show up as the wrong
    // address on one of the lines.
    callKit(first.callbacks, Warning, "one");
    callKit(second.callbacks, Warning, "two");
    QCOMPARE(capture.warnings(),
        (QStringList {prefixOf(first) + QStringLiteral("one"), prefixOf(second) + QStringLiteral("two")}));
    QVERIFY(prefixOf(first) != prefixOf(second));
}

void TestMainConceptContext::memoryComesFromTheSystemAllocator()
{
    Media::MainConceptContext context(QStringLiteral("A"), QStringLiteral("0x0001"));
    const Media::CodecKit::CallbackRecord &record = context.callbacks;
    auto *bytes = static_cast<char *>(record.allocate(record.context, 64));
    QVERIFY(bytes);
    memset(bytes, 7, 64);
    bytes = static_cast<char *>(record.reallocate(record.context, bytes, 4096));
    QVERIFY(bytes);
    // Byte 63 is the last one of the first allocation, so its value shows that the whole content
    // survived the growth to 4096 bytes.
    QCOMPARE(bytes[63], char(7));
    // Memory the kit takes from one entry it may give back through the system's own free.
    std::free(bytes);
    // A null pointer reallocates as an allocation and frees as nothing.
    void *fresh = record.reallocate(record.context, nullptr, 16);
    QVERIFY(fresh);
    record.free(record.context, fresh);
    record.free(record.context, nullptr);
}

void TestMainConceptContext::instanceText_data()
{
    QTest::addColumn<quintptr>("address");
    QTest::addColumn<QString>("text");
    // Short addresses are filled with zeros to four hexadecimal digits, so 0x12 becomes 0x0012.
    // Longer ones are written in full, in lower case.
    QTest::newRow("short") << quintptr(0x12) << "0x0012";
    QTest::newRow("four digits") << quintptr(0xbeef) << "0xbeef";
    QTest::newRow("long") << quintptr(0x7ffd1234abcdULL) << "0x7ffd1234abcd";
}

void TestMainConceptContext::instanceText()
{
    QFETCH(quintptr, address);
    QFETCH(QString, text);
    // These addresses point to nothing. They are made up for their digits, so the function may
    // only print them.
    QCOMPARE(Media::MainConceptContext::instanceText(reinterpret_cast<const void *>(address)), text);
}

QTEST_GUILESS_MAIN(TestMainConceptContext)
#include "tst_mainconceptcontext.moc"
