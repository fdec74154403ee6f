// What a message does to a registered live clip: a growing clip takes its new end, is reloaded
// only while it has no proxy file, and tells its players to reload their input.
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "model/assets/ClipImpl.h"
#include "model/messages/LiveModelMessageActions.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qorm;

namespace {

const Media::FrameRate rate25(Media::FrameRate::Rate25);

// A clip of ten seconds, 10:00:00:00 to 10:00:10:00, which is 250 frames at 25 frames a second.
ClipData record(int id, bool withProxy)
{
    ClipData data;
    data.setClipID(id);
    VideoEssenceData video;
    video.setFrameRate(rate25);
    video.setTimecodeStart(Media::Timecode(10, 0, 0, 0, rate25));
    video.setTimecodeEnd(Media::Timecode(10, 0, 10, 0, rate25));
    data.setVideoEssence({video});
    if (withProxy)
        data.setProxyFile(7, QStringLiteral("p.mp4"), Media::ProxyTypeStreaming);
    // The setters above count as changes, so the mark is cleared last.
    data.clearDirty();
    return data;
}

} // namespace

class TestRegisterMessageActions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clipRefreshAfterMessage_data();
    void clipRefreshAfterMessage();
    void clipsNobodyHasOpenAreLeftAlone_data();
    void clipsNobodyHasOpenAreLeftAlone();

private:
    std::unique_ptr<AssetRegister> m_register;
};

void TestRegisterMessageActions::init()
{
    m_register = std::make_unique<AssetRegister>();
}

void TestRegisterMessageActions::cleanup()
{
    // The register is shut down before it is destroyed. The check is needed because a test may
    // already have reset it.
    if (m_register)
        m_register->finaliseUpdatesAndShutdown();
    m_register.reset();
}

void TestRegisterMessageActions::clipRefreshAfterMessage_data()
{
    QTest::addColumn<bool>("withProxy");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("endAfter");

    const QString stored = QStringLiteral("10:00:10:00");
    QTest::newRow("proxy, new end") << true << "10:00:20:00"
                                    << "10:00:20:00";
    // An empty end stands for an invalid timecode, which must leave the stored end as it is.
    QTest::newRow("proxy, no end") << true << "" << stored;
    QTest::newRow("no proxy, new end") << false << "10:00:20:00"
                                       << "10:00:20:00";
    QTest::newRow("no proxy, no end") << false << "" << stored;
}

void TestRegisterMessageActions::clipRefreshAfterMessage()
{
    QFETCH(bool, withProxy);
    QFETCH(QString, end);
    QFETCH(QString, endAfter);

    bool created = false;
    const ClipPtr clip = m_register->getOrCreateClip(record(31, withProxy), created);
    QVERIFY(clip);
    // Must be clear beforehand, or the check after the message would prove nothing.
    QVERIFY(!clip->impl()->syncPending);
    QSignalSpy spy(clip.data(), &Asset::valueChanged);

    // The empty text is not parsed; it becomes an invalid timecode directly.
    const Media::Timecode endTimecode = end.isEmpty() ? Media::Timecode() : Media::Timecode::fromString(end, rate25);
    RegisterMessageActions().refreshClipAfterMessage(31, endTimecode);

    QCOMPARE(clip->timecodeEnd(), Media::Timecode::fromString(endAfter, rate25));
    // A clip with a proxy file is not reloaded.
    QCOMPARE(bool(clip->impl()->syncPending), !withProxy);
    QVERIFY(!spy.isEmpty());
    // Other fields may be announced earlier, so only the last signal is checked: the file index
    // change has to come after them.
    QCOMPARE(spy.last().at(0).value<Field>(), FieldIndexFile);
}

void TestRegisterMessageActions::clipsNobodyHasOpenAreLeftAlone_data()
{
    QTest::addColumn<int>("clipId");
    QTest::addColumn<bool>("withRegister");

    QTest::newRow("other id") << 32 << true;
    QTest::newRow("id 0") << 0 << true;
    // Id 31 is the clip's own id, so in this row only the missing register can keep the clip from
    // changing.
    QTest::newRow("no register") << 31 << false;
}

void TestRegisterMessageActions::clipsNobodyHasOpenAreLeftAlone()
{
    QFETCH(int, clipId);
    QFETCH(bool, withRegister);

    bool created = false;
    // Made outside the register when there is none.
    const ClipPtr clip = m_register->getOrCreateClip(record(31, false), created);
    QSignalSpy spy(clip.data(), &Asset::valueChanged);
    if (!withRegister) {
        // The clip outlives the register through the test's own pointer and can still be examined
        // below.
        m_register.reset();
        QVERIFY(!AssetRegister::instance());
    }

    RegisterMessageActions actions;
    // This end lies 20 seconds past the stored one, so applying it by mistake would show in the
    // comparison below.
    actions.refreshClipAfterMessage(clipId, Media::Timecode(10, 0, 30, 0, rate25));
    actions.refreshClip(clipId);
    actions.clipAdded(clipId);
    // No sequence has been opened under this id, so this call too must pass without effect.
    actions.refreshSequence(clipId);
    QCOMPARE(actions.haveRegister(), withRegister);

    QCOMPARE(clip->timecodeEnd(), Media::Timecode(10, 0, 10, 0, rate25));
    QVERIFY(!clip->impl()->syncPending);
    // Not one signal may have been sent, since players would react to it.
    QVERIFY(spy.isEmpty());
}

QTEST_GUILESS_MAIN(TestRegisterMessageActions)
#include "tst_register_message_actions.moc"
