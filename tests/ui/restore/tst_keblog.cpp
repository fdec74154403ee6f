/*
 * Checks how a notification becomes one paragraph of the log. paragraphOf is a static call from
 * string to HTML, so its cases run from a table without a widget. A notification that is wholly a
 * goodNews or badNews paragraph keeps that class, and everything else is escaped into a plain
 * paragraph. The last case then feeds a real log and reads back its text and colour.
 */
#include "ui/restore/KebLog.h"

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

// The archive log shows the server's notifications as text, keeping only their colour class.
class TestKebLog : public QObject
{
    Q_OBJECT

private slots:
    void paragraphs_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("paragraph");
        QTest::newRow("plain") << "Restore of 3 files done"
                               << "<p>Restore of 3 files done</p>";
        QTest::newRow("good news") << "<p class=\"goodNews\">Done</p>"
                                   << "<p class=\"goodNews\">Done</p>";
        QTest::newRow("bad news, single quotes") << "<p class='badNews'>Tape 7 failed</p>"
                                                 << "<p class=\"badNews\">Tape 7 failed</p>";
        // Only the outer classed paragraph is recognised. What it encloses is escaped, so the link
        // appears as its own source text.
        QTest::newRow("markup inside a classed paragraph")
            << "<p class=\"goodNews\"><a href=\"file:///etc\">x</a></p>"
            << "<p class=\"goodNews\">&lt;a href=&quot;file:///etc&quot;&gt;x&lt;/a&gt;</p>";
        QTest::newRow("image") << "<img src=\"http://10.0.0.1/track.png\">"
                               << "<p>&lt;img src=&quot;http://10.0.0.1/track.png&quot;&gt;</p>";
        QTest::newRow("other class") << "<p class=\"x\">y</p>"
                                     << "<p>&lt;p class=&quot;x&quot;&gt;y&lt;/p&gt;</p>";
    }

    void paragraphs()
    {
        QFETCH(QString, notification);
        QFETCH(QString, paragraph);
        QCOMPARE(Keb::KebLog::paragraphOf(notification), paragraph);
    }

    void showsTextAndColour()
    {
        Keb::KebLog log(nullptr, nullptr);
        QCOMPARE(log.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        log.onNotification(QStringLiteral("<b>bold?</b>"));
        log.onNotification(QStringLiteral("<p class=\"badNews\">lost</p>"));
        log.onConnectionChanged(false);
        const QStringList lines = log.toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines,
            QStringList({QStringLiteral("<b>bold?</b>"), QStringLiteral("lost"),
                QStringLiteral("Connection changed: disconnected")}));
        // Blocks count from zero and each notification fills one, so block 1 is the badNews line.
        // Its colour is read from the character format, since toPlainText carries none.
        const QTextBlock bad = log.document()->findBlockByNumber(1);
        QCOMPARE(bad.begin().fragment().charFormat().foreground().color(), QColor(Qt::red));
    }
};

QTEST_MAIN(TestKebLog)
#include "tst_keblog.moc"
