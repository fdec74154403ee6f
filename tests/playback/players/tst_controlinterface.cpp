/*
 * Drives ControlInterface through ScriptedControl, with scripted inputs in place of media, and
 * checks its timecodes, range limits, state texts and hold on its input. The range tests share one
 * clip, frames 1000 to 1099 at 25 fps, move one point and read back where it landed. Order matters
 * there, because a point is limited by the start, the length and the other point. Settings go to a
 * file in a temporary directory before the first test runs.
 */
#include "playback/ScriptedControl.h"
#include "util/settings/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
const Media::FrameRate pal(25, 1, false);

Media::Timecode at(qint64 frames)
{
    return Media::Timecode::fromFrameCount(frames, pal);
}

// An input that tells when it is destroyed.
class CountedInput : public ScriptedFrameInput
{
public:
    CountedInput(int *deaths)
        : ScriptedFrameInput(3)
        , m_deaths(deaths)
    {
    }
    ~CountedInput() override { ++*m_deaths; }

private:
    // Written from the destructor, so the counter has to outlive the input; inputOwnership
    // declares it outside the control's block.
    int *m_deaths;
};
} // namespace

class TestControlInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Settings::setConfFile(m_settings.filePath("zuredi.conf")); }

    void withoutInput()
    {
        ScriptedControl control;
        QVERIFY(!control.haveInput());
        // No input reads as -1, which can't be mistaken for the first frame, position 0.
        QCOMPARE(control.position(), -1);
        QCOMPARE(control.currentFrame(), qint64(-1));
        QVERIFY(control.startTime().isNull());
        QVERIFY(control.currentTime().isNull());
        QVERIFY(control.getFrame().isNull());
        QVERIFY(control.getImage().isNull());
        QVERIFY(control.haveTransportControl());
        QVERIFY(!control.canRecord());
        QVERIFY(!control.startRecord());
        // Nothing is checked afterwards: the call just has to return with no input to seek.
        control.seek(3, true);
    }

    void timesFollowTheInput()
    {
        ScriptedControl control;
        control.setStartTime(Media::Timecode(10, 0, 0, 0, pal));
        ScriptedFrameInput *input = control.play(new ScriptedFrameInput(50));
        QCOMPARE(control.startTime(), Media::Timecode(10, 0, 0, 0, pal));
        control.seek(7, false);
        QCOMPARE(control.position(), 7);
        // With true the seek is relative: 7 - 2 gives 5, and the input is handed the absolute
        // position.
        control.seek(-2, true);
        QCOMPARE(control.position(), 5);
        QCOMPARE(input->seeks(), (QList<int> {7, 5}));
        QCOMPARE(control.currentTime(), Media::Timecode(10, 0, 0, 5, pal));
        QCOMPARE(control.currentFrame(), Media::Timecode(10, 0, 0, 5, pal).totalFrames());
        // The end frame is the last one in the clip, so 50 frames end at start + 49.
        QCOMPARE(control.endFrame(), control.startFrame() + 49);
        QVERIFY(!control.getFrame().isNull());
    }

    // Clip of 100 frames from frame 1000: end frame 1099.
    void inPoint_data()
    {
        QTest::addColumn<qint64>("out");
        QTest::addColumn<qint64>("given");
        QTest::addColumn<qint64>("expected");
        // An in point outside the clip, or on its end frame, falls back to the start: 999, 1099
        // and 5000 all become 1000.
        QTest::newRow("before the start") << qint64(1099) << qint64(999) << qint64(1000);
        QTest::newRow("at the end frame") << qint64(1099) << qint64(1099) << qint64(1000);
        QTest::newRow("after the end") << qint64(1099) << qint64(5000) << qint64(1000);
        QTest::newRow("inside, out at the end") << qint64(1099) << qint64(1050) << qint64(1050);
        QTest::newRow("at the start") << qint64(1099) << qint64(1000) << qint64(1000);
        QTest::newRow("last possible") << qint64(1099) << qint64(1098) << qint64(1098);
        // Inside the clip but past the out point it is pulled back to the out point, 1020, and not
        // to the start.
        QTest::newRow("beyond an earlier out") << qint64(1020) << qint64(1050) << qint64(1020);
    }
    void inPoint()
    {
        QFETCH(qint64, out);
        QFETCH(qint64, given);
        QFETCH(qint64, expected);
        ScriptedControl control;
        control.setStartTime(at(1000));
        control.setFrames(100);
        // Out goes in before in, so that the in point meets a limit already in place.
        control.setOutTime(at(out));
        control.setInTime(at(given));
        QCOMPARE(control.inFrame(), expected);
    }

    void outPoint_data()
    {
        QTest::addColumn<qint64>("in");
        QTest::addColumn<qint64>("given");
        QTest::addColumn<qint64>("expected");
        // An out point at or before the start falls back to the end, 1099, as does one beyond it;
        // 1001 is the first that is kept.
        QTest::newRow("at the start") << qint64(1000) << qint64(1000) << qint64(1099);
        QTest::newRow("before the start") << qint64(1000) << qint64(10) << qint64(1099);
        QTest::newRow("after the end") << qint64(1000) << qint64(1100) << qint64(1099);
        QTest::newRow("at the end") << qint64(1000) << qint64(1099) << qint64(1099);
        QTest::newRow("inside") << qint64(1000) << qint64(1001) << qint64(1001);
        // Raised to the in point, 1060, so that the range can't turn round.
        QTest::newRow("below the in point") << qint64(1060) << qint64(1030) << qint64(1060);
    }
    void outPoint()
    {
        QFETCH(qint64, in);
        QFETCH(qint64, given);
        QFETCH(qint64, expected);
        ScriptedControl control;
        control.setStartTime(at(1000));
        control.setFrames(100);
        control.setOutTime(at(1099));
        control.setInTime(at(in));
        // This second call is the one under test; the first gave the in point room up to 1099.
        control.setOutTime(at(given));
        QCOMPARE(control.outFrame(), expected);
    }

    void startMovesTheInPoint()
    {
        ScriptedControl control;
        control.setStartTime(at(1000));
        control.setFrames(100);
        control.setOutTime(at(1099));
        control.setInTime(at(1040));
        // The in point doesn't keep its distance of 40 from the start: it becomes 2000, not 2040.
        control.setStartTime(at(2000));
        QCOMPARE(control.startFrame(), qint64(2000));
        QCOMPARE(control.inFrame(), qint64(2000));
    }

    void stateTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "invalid";
        QTest::newRow("1") << 1 << "stopped";
        QTest::newRow("2") << 2 << "playing";
        QTest::newRow("3") << 3 << "rewinding";
        QTest::newRow("4") << 4 << "fast forwarding";
        QTest::newRow("5") << 5 << "recording";
        // Numbers on either side of the known states, 6 and -1, read the same as 0.
        QTest::newRow("6") << 6 << "invalid";
        QTest::newRow("-1") << -1 << "invalid";
    }
    void stateTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QCOMPARE(ControlInterface::stateAsString(PreviewInterface::State(state)), text);
    }

    void recordingFollowsTheState()
    {
        ScriptedControl control;
        QVERIFY(!control.isRecording());
        // Sets the state alone; isRecording has to follow from it.
        control.current = PreviewInterface::Recording;
        QVERIFY(control.isRecording());
    }

    void inputOwnership()
    {
        int deaths = 0;
        {
            ScriptedControl control;
            control.setStartTime(at(5));
            CountedInput *first = new CountedInput(&deaths);
            control.play(first);
            // Playing the input already held must not delete it, or the control would keep a
            // dangling pointer.
            control.play(first);
            QCOMPARE(deaths, 0);
            QCOMPARE(control.input(), first);
            control.play(new CountedInput(&deaths));
            QCOMPARE(deaths, 1);
            control.play(nullptr);
            QCOMPARE(deaths, 2);
            QVERIFY(!control.haveInput());
            control.play(new CountedInput(&deaths));
            // Besides deleting the input, reset puts the start, 5 until now, and the duration back
            // to 0.
            control.reset();
            QCOMPARE(deaths, 3);
            QCOMPARE(control.startFrame(), qint64(0));
            QCOMPARE(control.duration(), qint64(0));
            // Left in the control on purpose: its destructor makes the fourth death.
            control.play(new CountedInput(&deaths));
        }
        QCOMPARE(deaths, 4);
    }

private:
    QTemporaryDir m_settings;
};

QTEST_GUILESS_MAIN(TestControlInterface)
#include "tst_controlinterface.moc"
