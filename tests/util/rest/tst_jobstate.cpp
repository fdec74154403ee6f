/*
 * Pins down how JobState values convert: to and from names, to the finished test, to binary
 * streams, through QVariant and to debug output. The named states are single bits from 1 to 256,
 * so the tests also pass combinations and out-of-range numbers to see where these count as invalid
 * and where they pass unchanged. Each _data() method fills the rows that the method of the same
 * name fetches.
 */
#include "util/rest/JobState.h"

#include <QDataStream>
#include <QtTest>

class TestJobState : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void fromString_data();
    void fromString();
    void allNames();
    void finished_data();
    void finished();
    void streams();
    void travelsInVariants();
    void debugForm();
};

void TestJobState::names_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");

    QTest::newRow("0") << 0 << "invalid";
    QTest::newRow("1") << 1 << "configuring";
    QTest::newRow("2") << 2 << "configured";
    // 3 is 1 | 2: two states at once have no name, unlike 511, the sum of all nine bits from 1 to
    // 256, which does.
    QTest::newRow("3, two bits") << 3 << "invalid";
    QTest::newRow("4") << 4 << "pending";
    QTest::newRow("8") << 8 << "in progress";
    QTest::newRow("16") << 16 << "complete";
    QTest::newRow("32") << 32 << "failed";
    QTest::newRow("64") << 64 << "stopped";
    QTest::newRow("128") << 128 << "paused";
    QTest::newRow("256") << 256 << "stopping";
    QTest::newRow("511") << 511 << "any state";
    QTest::newRow("512") << 512 << "invalid";
    QTest::newRow("-1") << -1 << "invalid";
}

void TestJobState::names()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(jobStateToString(static_cast<JobState>(value)), name);
}

void TestJobState::fromString_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");

    QTest::newRow("in progress") << "in progress" << 8;
    QTest::newRow("complete") << "complete" << 16;
    // The lookup is exact: a capital letter, or a leading space as in the last row, gives 0, the
    // same value as the name "invalid".
    QTest::newRow("Complete") << "Complete" << 0;
    QTest::newRow("stopping") << "stopping" << 256;
    QTest::newRow("any state") << "any state" << 511;
    QTest::newRow("invalid") << "invalid" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("padded") << " failed" << 0;
}

void TestJobState::fromString()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QCOMPARE(int(jobStateFromString(name)), value);
}

void TestJobState::allNames()
{
    // The order is part of the check, and it is not that of the values: "stopping" (256) stands
    // before "stopped" (64).
    QCOMPARE(jobStatesAsStrings(),
        QStringList({"invalid", "configuring", "configured", "pending", "in progress", "complete", "failed", "stopping",
            "stopped", "paused", "any state"}));
    for (const QString &name : jobStatesAsStrings())
        QCOMPARE(jobStateToString(jobStateFromString(name)), name);
}

void TestJobState::finished_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("finished");

    // 48 is 16 | 32, complete and failed together: a combination of finished states is not itself
    // finished.
    for (int value : {0, 1, 2, 4, 8, 64, 128, 256, 511, 48})
        QTest::addRow("%d", value) << value << false;
    QTest::newRow("complete") << 16 << true;
    QTest::newRow("failed") << 32 << true;
}

void TestJobState::finished()
{
    QFETCH(int, value);
    QFETCH(bool, finished);
    QCOMPARE(isFinishedState(static_cast<JobState>(value)), finished);
}

void TestJobState::streams()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << JobStateInProgress << JobStates(JobStatePending | JobStateInProgress) << static_cast<JobState>(512);
    }
    // Each value takes four bytes, high byte first: 4 | 8 is 12, hence 0000000c, and 512 is
    // written and read back although it names no state.
    QCOMPARE(bytes.toHex(),
        QByteArray("00000008"
                   "0000000c"
                   "00000200"));

    QDataStream in(bytes);
    JobState state = JobStateInvalid;
    JobStates states;
    JobState odd = JobStateInvalid;
    in >> state >> states >> odd;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(state, JobStateInProgress);
    QCOMPARE(int(states), 12);
    QCOMPARE(int(odd), 512);

    QByteArray little;
    QDataStream littleOut(&little, QIODevice::WriteOnly);
    littleOut.setByteOrder(QDataStream::LittleEndian);
    littleOut << JobStateStopping;
    // 256 is 0x00000100, so with the low byte first the 1 lands in the second byte: the stream's
    // byte order is followed.
    QCOMPARE(little.toHex(), QByteArray("00010000"));
}

void TestJobState::travelsInVariants()
{
    QCOMPARE(QMetaType::type("JobState"), qMetaTypeId<JobState>());
    QCOMPARE(QMetaType::type("JobStates"), qMetaTypeId<JobStates>());

    const QVariant state = QVariant::fromValue(JobStateFailed);
    const QVariant states = QVariant::fromValue(JobStates(JobStateComplete | JobStateFailed));
    QByteArray bytes;
    {
        // A QVariant of a custom type is streamed with its type name, so reading it back needs the
        // name registered and the type's stream operators known.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << state << states;
    }
    QDataStream in(bytes);
    QVariant stateBack;
    QVariant statesBack;
    in >> stateBack >> statesBack;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(stateBack.value<JobState>(), JobStateFailed);
    QCOMPARE(int(statesBack.value<JobStates>()), 48);
}

void TestJobState::debugForm()
{
    // The expected message has to be announced before it is logged; one that never comes fails the
    // test.
    QTest::ignoreMessage(QtDebugMsg, "Job state: in progress");
    qDebug() << JobStateInProgress;
    QTest::ignoreMessage(QtDebugMsg, "before Job state: invalid after");
    qDebug() << "before" << static_cast<JobState>(3) << "after";
}

QTEST_GUILESS_MAIN(TestJobState)
#include "tst_jobstate.moc"
