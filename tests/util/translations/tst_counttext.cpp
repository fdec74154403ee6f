// Count texts: the English singular for one and plural otherwise when no translation knows the
// text, the translation's own numerus forms when one does.
#include "util/translations/CountText.h"

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

class TestCountText : public QObject
{
    Q_OBJECT

private slots:
    void untranslated_data();
    void untranslated();
    void translated_data();
    void translated();
};

// The data rows for untranslated(). No translator is installed while they run, so each expected
// text comes from one of the two English source strings.
void TestCountText::untranslated_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << "Read 0 log entries";
    QTest::newRow("one") << 1 << "Read 1 log entry";
    QTest::newRow("two") << 2 << "Read 2 log entries";
    QTest::newRow("eleven") << 11 << "Read 11 log entries";
    // The number ends in 1 but still takes the plural: in English only exactly 1 is singular, so a
    // rule that looked at the last digit would fail here.
    QTest::newRow("twenty-one") << 21 << "Read 21 log entries";
}

void TestCountText::untranslated()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(Util::countText("Counts", "Read %n log entry", "Read %n log entries", n), expected);
}

void TestCountText::translated_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << 0 << QString::fromUtf8("0 Protokolleinträge");
    QTest::newRow("one") << 1 << "1 Protokolleintrag";
    QTest::newRow("two") << 2 << QString::fromUtf8("2 Protokolleinträge");
}

void TestCountText::translated()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QTranslator german;
    // load() adds the .qm suffix itself. Checking its result makes a missing file fail here, not
    // later as an English text that differs from the expected one.
    QVERIFY(german.load(QStringLiteral("qorm_de_DE"), QStringLiteral(TRANSLATIONS_DIR)));
    QVERIFY(QCoreApplication::installTranslator(&german));
    const QString text = Util::countText("Counts", "%n log entry", "%n log entries", n);
    // QCOMPARE returns from the function on a mismatch, so the translator is taken out first and
    // the comparison works on the text kept above.
    QCoreApplication::removeTranslator(&german);
    QCOMPARE(text, expected);
}

QTEST_GUILESS_MAIN(TestCountText)
#include "tst_counttext.moc"
