#include "CaptureStandIns.h"

#include "ingest/capture/Input.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString ingestObject = TestRpc::IngestServerScript::objectName();
constexpr qint32 acquireMethod = 28;
constexpr qint32 releaseMethod = 29;

// Every call makes a new UUID, so two sources built with the same name are still different ones. A
// test that needs the same source under another name copies an existing one instead.
Ingest::Source source(const char *name, int channel)
{
    Ingest::Source s(QUuid::createUuid(), QStringLiteral("sdi"), QString::fromLatin1(name), channel);
    s.setServerID(TestRpc::IngestServerScript::serverId);
    return s;
}

// Reduces a list to its names, so one comparison checks content, order and length together.
QStringList names(const QList<Ingest::Source> &sources)
{
    QStringList list;
    for (const Ingest::Source &s : sources)
        list << s.internalName();
    return list;
}

} // namespace

// Lets QTest hold a StringToken in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(StringToken)

class TestCaptureInputs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_servers.start()); }

    // QTest runs this before each test function and each data row. The connection must come first,
    // as input() hands the current proxy to what it builds; it also gives the tests after
    // noServer, which drops the proxy, a working one again.
    void init()
    {
        QVERIFY(m_servers.connect());
        m_a = source("SDI 1", 1);
        m_b = source("SDI 2", 2);
        m_c = source("SDI 3", 3);
        m_servers.ingest().setSources({m_a, m_b, m_c});
        m_servers.ingest().setSourceUse({});
        // A new number gives a new key, "ingest/1", then "ingest/2" and so on, so nothing stored
        // by one test is restored in another.
        ++m_channel;
        m_key = Settings::Key(QStringLiteral("ingest/%1").arg(m_channel));
    }

    void cleanupTestCase() { m_servers.stop(); }

    // Stored sources come back as they stand, acquiring and writing nothing; a refresh then
    // matches them with the server's.
    void restoreThenRefresh()
    {
        {
            // The scope ends this input before the second is made, so the second can get its
            // sources only from the settings.
            Ingest::Input first = input();
            first.setSources({m_a, m_b});
            first.setCurrentInputSource(m_b);
        }
        // Clears the count so that the 0 expected below covers the restore alone.
        m_servers.rpc().clearCalls();
        Ingest::Input second = input();
        second.restoreSources({});
        QCOMPARE(names(second.sources()), (QStringList {"SDI 1", "SDI 2"}));
        QCOMPARE(second.currentInputSource().moduleID(), m_b.moduleID());
        QCOMPARE(m_servers.rpc().callCount(ingestObject, acquireMethod), 0);
        // A copy keeps the module ID, so the refresh recognises SDI 1 and takes over its new name.
        Ingest::Source renamed = m_a;
        renamed.setInternalName(QStringLiteral("SDI 1 (new)"));
        second.refreshSources({renamed, m_b});
        QCOMPARE(names(second.sources()), (QStringList {"SDI 1 (new)", "SDI 2"}));
        // A source the server no longer lists drops out.
        second.refreshSources({m_b});
        QCOMPARE(names(second.sources()), QStringList {"SDI 2"});
        // An empty list changes nothing.
        second.refreshSources({});
        QCOMPARE(names(second.sources()), QStringList {"SDI 2"});
    }

    // A reconnection resets what is held; the refresh that follows must not lose the user's
    // sources.
    void reconnectionKeepsSources()
    {
        Ingest::Input in = input();
        in.setSources({m_a, m_c});
        in.setCurrentInputSource(m_c);
        in.reset();
        QVERIFY(in.sources().isEmpty());
        // The server lists three sources but only SDI 1 and SDI 3 come back, so the choice is
        // taken from the settings and not from the server's list.
        in.refreshSources({m_a, m_b, m_c});
        QCOMPARE(names(in.sources()), (QStringList {"SDI 1", "SDI 3"}));
        QCOMPARE(in.currentInputSource().moduleID(), m_c.moduleID());
        // And the settings still hold them.
        Ingest::Input again = input();
        again.restoreSources({});
        QCOMPARE(names(again.sources()), (QStringList {"SDI 1", "SDI 3"}));
    }

    void sameModuleIsOneSource()
    {
        Ingest::Input in = input();
        QVERIFY(in.addSource(m_a));
        Ingest::Source twin = m_a;
        twin.setInternalName(QStringLiteral("another name"));
        QVERIFY(in.containsSource(in.sources(), twin));
        // The expected message has to be announced before the call that logs it, and the test
        // fails if it never arrives.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("addSource: already have source"));
        QVERIFY(!in.addSource(twin));
        QVERIFY(in.removeSource(twin));
        QVERIFY(in.sources().isEmpty());
        QVERIFY(!in.removeSource(twin));
    }

    void activeAcquiresOnce()
    {
        Ingest::Input in = input();
        in.setSources({m_a, m_b});
        m_servers.rpc().clearCalls();
        in.setActive(true);
        in.setActive(true);
        // Two sources make two acquires; the second setActive(true) adds none.
        QCOMPARE(m_servers.rpc().callCount(ingestObject, acquireMethod), 2);
        QTRY_COMPARE(m_servers.ingest().sourceUse().size(), 2);
        // While active, a source that leaves is released, one that comes is acquired.
        in.setSources({m_b, m_c});
        // Going from SDI 1 and 2 to SDI 2 and 3 releases SDI 1 and acquires SDI 3, while SDI 2
        // stays held: 1 release, and 2 + 1 = 3 acquires.
        QCOMPARE(m_servers.rpc().callCount(ingestObject, releaseMethod), 1);
        QCOMPARE(m_servers.rpc().callCount(ingestObject, acquireMethod), 3);
        // The releases go out without waiting.
        in.setActive(false);
        // Releasing SDI 2 and SDI 3 brings the count from 1 to 3. The calls may arrive after
        // setActive returns, so the check polls while events are processed.
        QTRY_COMPARE(m_servers.rpc().callCount(ingestObject, releaseMethod), 3);
        QTRY_COMPARE(m_servers.ingest().sourceUse().size(), 0);
    }

    // A source another user holds cannot be acquired: addSource leaves it out, setSources keeps
    // it all the same, in the settings too.
    void refusedAcquire()
    {
        m_servers.ingest().setSourceUse({{QStringLiteral("bob"), 7, m_c.moduleID(), Ingest::SourceUseServer}});
        Ingest::Input in = input();
        // Activated first because an inactive input adds a source without acquiring it, and the
        // refusal would not show.
        in.setActive(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not acquire source: SDI 3"));
        QVERIFY(!in.addSource(m_c));
        QVERIFY(in.sources().isEmpty());
        // Each ignoreMessage covers one message, so the second attempt needs its own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not acquire source: SDI 3"));
        in.setSources({m_a, m_c});
        QCOMPARE(names(in.sources()), (QStringList {"SDI 1", "SDI 3"}));
        Ingest::Input stored = input();
        stored.restoreSources({});
        QCOMPARE(names(stored.sources()), (QStringList {"SDI 1", "SDI 3"}));
        in.setActive(false);
    }

    void noServer()
    {
        Ingest::Input in;
        in.setChannel(1);
        in.setKey(m_key);
        QVERIFY(!in.acquireInputModule(m_a));
        QVERIFY(!in.releaseInputModule(m_a));
        in.setActive(true);
        QVERIFY(!in.addSource(m_a));
        // A server that went away is none.
        Ingest::Input gone = input();
        m_servers.dropProxy();
        QVERIFY(!gone.acquireInputModule(m_a));
    }

    void questions()
    {
        Ingest::Input in = input();
        QVERIFY(!in.haveValidSource());
        in.setSources({m_a});
        QVERIFY(!in.haveValidSource()); // no frame format
        Ingest::Source framed = m_b;
        Media::FrameFormat hd;
        hd.setSize(Media::FrameSize(1920, 1080));
        hd.setFrameRate(Media::FrameRate(25, 1, false));
        hd.setPixelPacking(Media::FrameFormat::PackingYUV422);
        QVERIFY(hd.isValid());
        framed.setFrameFormat(hd);
        // One source with a valid frame format is enough, even though SDI 1 still has none.
        in.setSources({m_a, framed});
        QVERIFY(in.haveValidSource());
        QVERIFY(!in.haveTransportControl());
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("setting a current source that isn't one of the sources"));
        // The call warns but still takes effect: SDI 3 becomes current though it is not in the
        // list.
        in.setCurrentInputSource(m_c);
        QCOMPARE(in.currentInputSource().moduleID(), m_c.moduleID());
    }

    // Stored values of other types are skipped.
    void badStoredValues()
    {
        // A plain string where a source is expected leaves the current source invalid.
        Settings::instance()->setValue(m_key + Settings::Key("input-current-source"), QStringLiteral("SDI 1"));
        // A list of variants (as older settings hold it) is read entry by entry.
        Settings::instance()->setValue(m_key + Settings::Key("input-sources"),
            QVariantList {QStringLiteral("SDI 1"), QVariant::fromValue(m_b), 42}, Settings::MemoryStore);
        Settings::instance()->setValue(m_key + Settings::Key("device-inputs"),
            QVariantList {QStringLiteral("VT 1"), QVariant::fromValue(DeviceControl::DeviceInput("VT 2", 2))},
            Settings::MemoryStore);
        Ingest::Input in = input();
        in.restoreSources({});
        // Of the three entries, the string and the number 42 are skipped and only SDI 2 remains.
        QCOMPARE(names(in.sources()), QStringList {"SDI 2"});
        QVERIFY(!in.currentInputSource().isValid());
        Ingest::DeviceInput devices;
        devices.setKey(m_key);
        devices.restoreDeviceInputs({});
        QCOMPARE(devices.deviceInputs(), (QList<DeviceControl::DeviceInput> {DeviceControl::DeviceInput("VT 2", 2)}));
        // An invalid root key stores and restores nothing.
        Ingest::Input keyless;
        keyless.restoreSources({});
        QVERIFY(keyless.sources().isEmpty());
        Settings::instance()->remove(m_key + Settings::Key("input-sources"));
        Settings::instance()->remove(m_key + Settings::Key("device-inputs"));
    }

    void deviceInputs()
    {
        using D = DeviceControl::DeviceInput;
        Ingest::DeviceInput devices;
        devices.setKey(m_key);
        QVERIFY(!devices.haveValidDeviceInput());
        // Setting a list accepts two inputs with id 1, whereas addDeviceInput refuses one that is
        // already held.
        devices.setDeviceInputs({D("VT 1", 1), D("VT 1 alt", 1), D("Cam", 4)});
        QVERIFY(devices.haveValidDeviceInput());
        QVERIFY(!devices.addDeviceInput(D("Cam", 4)));
        // Removing one removes every input of its id.
        QVERIFY(devices.removeDeviceInput(D("VT 1", 1)));
        QCOMPARE(devices.deviceInputs(), QList<D> {D("Cam", 4)});
        // The name matches but the id does not, so nothing is removed.
        QVERIFY(!devices.removeDeviceInput(D("Cam", 5)));
        devices.setDeviceInputs({D("VT 1", 1), D("Cam", 4)});
        // A refresh drops what the server no longer lists, and never adds.
        devices.refreshDeviceInputs({D("Cam", 4), D("New", 9)});
        QCOMPARE(devices.deviceInputs(), QList<D> {D("Cam", 4)});
        devices.refreshDeviceInputs({});
        QCOMPARE(devices.deviceInputs(), QList<D> {D("Cam", 4)});
        Ingest::DeviceInput restored;
        restored.setKey(m_key);
        restored.restoreDeviceInputs({});
        // The restored list lacks VT 1, so the refresh stored its result as well as changing the
        // held list.
        QCOMPARE(restored.deviceInputs(), QList<D> {D("Cam", 4)});
        restored.reset();
        QVERIFY(restored.deviceInputs().isEmpty());
    }

    void fillInMetadataValues_data()
    {
        QTest::addColumn<StringToken>("token");
        QTest::addColumn<QString>("value");
        StringToken freeText(StringToken::FreeText, QString(), {}, QStringLiteral("Default"));
        QTest::newRow("free text, empty, default") << freeText << "Default";
        StringToken kept = freeText;
        kept.setValue(QStringLiteral("Mine"));
        QTest::newRow("free text with a value") << kept << "Mine";
        QTest::newRow("no default") << StringToken(StringToken::FreeText, QString(), {}, QString()) << "";
        QTest::newRow("channel name") << StringToken(StringToken::Channel, QStringLiteral("SDI_CHANNEL"), {}, QString())
                                      << "7";
        QTest::newRow("source name") << StringToken(StringToken::Channel, QStringLiteral("SDI_SOURCE"), {}, QString())
                                     << "Cam A";
        QTest::newRow("other field") << StringToken(StringToken::Channel, QStringLiteral("TAPE"), {}, QString()) << "";
        // The counter value 4 is padded with zeros to three digits.
        QTest::newRow("counter") << StringToken(StringToken::AutoIncrement, 4, 3) << "004";
        StringToken time(StringToken::Time, QStringLiteral("yyyy"), {}, QString());
        time.setValue(QStringLiteral("1999"));
        // The token's own 1999 is replaced by the current year, unlike free text, where a set
        // value wins over the default.
        QTest::newRow("time, always now") << time << QString::number(QDate::currentDate().year());
    }

    void fillInMetadataValues()
    {
        QFETCH(StringToken, token);
        QFETCH(QString, value);
        // "Cam A" is what SDI_SOURCE resolves to and "7" what SDI_CHANNEL resolves to; a field
        // with another name, such as TAPE, comes out empty.
        const StringTokenList filled
            = Ingest::clipNameTokens(StringTokenList {token}, QStringLiteral("Cam A"), QStringLiteral("7"));
        QCOMPARE(filled.first().value(), value);
    }

private:
    // Nothing is restored here: the input starts without sources until the test sets, restores or
    // refreshes them.
    Ingest::Input input()
    {
        Ingest::Input in;
        in.setChannel(m_channel);
        in.setKey(m_key);
        in.setServer(m_servers.proxy());
        return in;
    }

    CaptureStandIns::Servers m_servers;
    Ingest::Source m_a;
    Ingest::Source m_b;
    Ingest::Source m_c;
    // Raised by init before its first use, so the first test runs on channel 1.
    int m_channel = 0;
    Settings::Key m_key;
};

// Runs without a GUI but still with an application object, whose event loop the QTRY checks rely
// on.
QTEST_GUILESS_MAIN(TestCaptureInputs)
#include "tst_captureinputs.moc"
