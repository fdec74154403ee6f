#include <QtTest>
class TestTimeDisplay : public QObject { Q_OBJECT };
QTEST_MAIN(TestTimeDisplay)
#include "tst_timedisplay.moc"
