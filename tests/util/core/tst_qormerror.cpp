/*
 * Tests an exception that hands out its QString message as UTF-8 through what(), and the two
 * macros that throw it. The macro tests capture the log and expect one warning with exactly the
 * text that the exception carries: the message, the line number and the file path.
 */
#include "util/core/QormError.h"

#include "MessageCapture.h"

#include <QtTest>

#include <cstring>

class TestQormError : public QObject
{
    Q_OBJECT

private slots:
    void whatGivesUtf8_data();
    void whatGivesUtf8();
    void whatPointerStaysValid();
    void copySharesMessage();
    void assertionLogsAndThrows();
    void passingAssertionDoesNothing();
    void errorLogsAndThrows();
};

void TestQormError::whatGivesUtf8_data()
{
    QTest::addColumn<QString>("message");
    // Even a null QString must give a valid pointer to a terminated, empty string.
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("Invalid bitdepth at: 12/src/a.cpp");
    QTest::newRow("non-ascii") << QStringLiteral("Bild \u00fcberlauf \u2013 \u65e5\u672c");
}

void TestQormError::whatGivesUtf8()
{
    QFETCH(QString, message);
    const Exceptions::QormError error(message);
    const char *text = error.what();
    QVERIFY(text);
    QCOMPARE(QByteArray(text), message.toUtf8());
    QCOMPARE(std::strlen(text), size_t(message.toUtf8().size()));
}

void TestQormError::whatPointerStaysValid()
{
    const Exceptions::QormError error(QStringLiteral("plane index 7"));
    // Both pointers are fetched before either is read, so the second call must not invalidate the
    // first result.
    const char *first = error.what();
    const char *second = error.what();
    QCOMPARE(QByteArray(first), QByteArray("plane index 7"));
    QCOMPARE(QByteArray(second), QByteArray("plane index 7"));
}

void TestQormError::copySharesMessage()
{
    std::exception_ptr caught;
    try {
        throw Exceptions::QormError(QStringLiteral("copied"));
    } catch (const std::exception &e) {
        // The exception_ptr keeps the exception alive after this handler ends, so it can be thrown
        // again below and caught by its own type.
        caught = std::current_exception();
        QCOMPARE(QByteArray(e.what()), QByteArray("copied"));
    }
    try {
        std::rethrow_exception(caught);
    } catch (const Exceptions::QormError &e) {
        const Exceptions::QormError copy(e); // the copy keeps the text
        QCOMPARE(QByteArray(copy.what()), QByteArray("copied"));
    }
}

void TestQormError::assertionLogsAndThrows()
{
    MessageCapture capture;
    int line = 0;
    try {
        // This must stay directly above the macro: the expected text contains the macro's own line
        // number, and a line inserted between them would break the comparison.
        line = __LINE__ + 1;
        QORM_ASSERT(1 + 1 == 3);
        // Reached only if the macro did not throw.
        QFAIL("no exception");
    } catch (const Exceptions::QormError &e) {
        // The line number runs straight into the path.
        const QString expected
            = QStringLiteral("Qorm Assertion at: ") + QString::number(line) + QString::fromUtf8(__FILE__);
        QCOMPARE(QString::fromUtf8(e.what()), expected);
        QCOMPARE(capture.messages().size(), 1);
        QCOMPARE(capture.messages().at(0).first, QtWarningMsg);
        QCOMPARE(capture.messages().at(0).second, expected);
    }
}

void TestQormError::passingAssertionDoesNothing()
{
    // Getting past this statement is the whole check; a thrown exception would fail the test.
    QORM_ASSERT(1 + 1 == 2);
}

void TestQormError::errorLogsAndThrows()
{
    MessageCapture capture;
    const int plane = 5;
    int line = 0;
    try {
        line = __LINE__ + 1;
        // The argument is a whole expression. It is evaluated first, giving a text that ends in
        // "range 5", and the macro then appends " at: ", the line and the path.
        QORM_ERROR(QStringLiteral("Picture: plane index out of range ") + QString::number(plane));
        QFAIL("no exception");
    } catch (const Exceptions::QormError &e) {
        const QString expected = QStringLiteral("Picture: plane index out of range 5 at: ") + QString::number(line)
            + QString::fromUtf8(__FILE__);
        QCOMPARE(QString::fromUtf8(e.what()), expected);
        QCOMPARE(capture.messages().size(), 1);
        QCOMPARE(capture.messages().at(0).first, QtWarningMsg);
        QCOMPARE(capture.messages().at(0).second, expected);
    }
}

QTEST_GUILESS_MAIN(TestQormError)
#include "tst_qormerror.moc"
