#include "AdminTestClient.h"
#include "CaptureStandIns.h"
#include "GuiGapProbe.h"
#include "StandInTemplates.h"
#include "TestAdminService.h"

#include "ingest/capture/ConfigurationPrivate.h"
#include "media/core/FrameGeometry.h"
#include "media/encodings/VideoEncoding.h"
#include "model/customui/CustomUI.h"
#include "model/storage/StorageServer.h"
#include "records/mediaspaces/VelmorantCredentials.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"

#include <QRegularExpression>

using CaptureStandIns::jobJSON;
using Field = Channel::Configuration::Field;

namespace {

const Media::FrameRate rate25 {25, 1, false};

// Width, wrapper and the ZDW flag are the parts a test varies; the height stays at 576. Width 721,
// for example, gives a frame of 721 by 576, which dualHD uses to step one pixel over its limit.
Ingest::OutputFormat format(const QString &name, Qorm::Wrapper wrapper, bool zdw = false, int width = 720)
{
    Media::VideoEncoding encoding = Media::VideoEncoding::dv50Pal();
    // The frame size and the rectangle are built from the same width, so the picture fills the
    // whole frame whatever width is asked for.
    encoding.setGeometry(Media::FrameGeometry(Media::FrameSize(width, 576), QRect(0, 0, width, 576)), true);
    return Ingest::OutputFormat(
        QStringLiteral("plugin"), name.toLower(), name, encoding, rate25, false, true, zdw, false, false, wrapper);
}

// A space of the system's own storage, mounted on the ingest server as "anna@<name>".
Qorm::MediaSpaceData ownSpace(int id, const QString &name,
    Qorm::MediaSpaceData::MediaSpaceStructureType structure = Qorm::MediaSpaceData::StructureManaged, bool zdw = false)
{
    Qorm::MediaSpaceData space;
    space.setMediaSpaceID(id);
    // A new UUID on each call keeps two spaces apart even when id and name are equal. Tests that
    // compare a location with a space therefore use the member kept from initTestCase and not a
    // freshly built one.
    space.setMediaSpaceUUID(QUuid::createUuid());
    space.setName(name);
    space.setType(Qorm::SpaceTypeVelmorant);
    space.setSpaceStructureType(structure);
    Qorm::VelmorantCredentials credentials;
    credentials.username = QStringLiteral("anna");
    // The ZDW flag belongs to the credentials of the space, so a space whose credentials are
    // replaced loses it.
    credentials.zdw = zdw;
    space.setVelmorantCredentials(credentials);
    return space;
}

// A channel whose inputs a test decides.
class TestChannel : public Ingest::Configuration
{
public:
    // The private part is created here and handed to the base, and p() reaches the same object
    // again through d(). The channel number goes in twice, as the base takes two numbers.
    explicit TestChannel(int channel)
        : Ingest::Configuration(new Ingest::ConfigurationPrivate(this), channel, channel)
    {
    }
    // Shutting down here, in the most derived destructor, means the overrides and members below
    // still exist while it runs. A base destroyed without a shutdown logs the warning that
    // shutdownWarning expects.
    ~TestChannel() override { shutdown(); }

    // Gives tests the calls made on the private part, such as setServer, restoreFromSettings and
    // setRootKey.
    Ingest::ConfigurationPrivate *p() const { return d(); }

    // Two channels, both on, are also what an output reports when nothing usable is stored, so the
    // round-trip and bad-settings tests compare with exactly this value.
    QBitArray audioChannels() const override { return QBitArray(2, true); }
    bool dataChannels() const override { return false; }
    // The arguments are ignored: whatever the source or wrapper, the list a test has put in
    // formats is offered. Tests that set a format fill that list first.
    QList<Ingest::OutputFormat> outputFormats(
        const QList<Ingest::Source> &, Qorm::Wrapper, const QString &) const override
    {
        return formats;
    }
    bool haveValidSource() const override { return validSource; }
    bool supportsChunking() const override { return chunking; }
    bool supportsCropping() const override { return cropping; }
    QList<Media::FrameFormat> sourceFrameFormats() const override { return {}; }

    QList<Ingest::OutputFormat> formats;
    // These are plain fields so that a test can change them on a living channel: chunkingAndCrop
    // withdraws support after values were set, and cannotRecord takes the source away and gives it
    // back.
    bool validSource = true;
    bool chunking = true;
    bool cropping = true;
};

// These constants are built in the order they stand, so format and rate25 have to come before
// them. Their wrappers decide the space: News takes QuickTime, Sport/Live takes Op-Atom, and the
// ZDW format is refused by both as long as the ZDW filter is on, because neither space has the ZDW
// flag.
const Ingest::OutputFormat proRes = format(QStringLiteral("ProRes 422"), Qorm::QuickTime);
const Ingest::OutputFormat opAtom = format(QStringLiteral("DNxHD"), Qorm::MXFOpAtom);
const Ingest::OutputFormat zdwFormat = format(QStringLiteral("XDCAM ZDW"), Qorm::MXFOp1a, true);

QList<Ingest::OutputFormat> allFormats()
{
    return {proRes, opAtom, zdwFormat};
}

// Describes a job in the configuring state with one channel and one source. Project, scene and
// custom values come from the caller, so two jobs can be made to agree on some values and differ
// in others.
Ingest::JobData configuringJob(const QString &project, const QString &scene, const QVariantMap &custom = {})
{
    Ingest::JobData job;
    job.setJobID(QUuid::createUuid());
    job.setState(JobStateConfiguring);
    job.setUser(QStringLiteral("anna"));
    Ingest::JobChannelData channel;
    channel.setChannelPosition(1);
    Ingest::JobSourceData source(QUuid::createUuid(), QStringLiteral("Cam"), Ingest::TimecodeSource(1), 0);
    Ingest::JobOutputData out;
    out.container = Qorm::QuickTime;
    out.codec = proRes.username();
    out.project = project;
    out.scene = scene;
    for (auto it = custom.cbegin(); it != custom.cend(); ++it)
        out.setCustomData(it.key(), it.value());
    // The token list gets a single entry whose value is set apart from its text. Index 0 can thus
    // be replaced by a test, while index 5 lies beyond the list.
    StringToken fixed(StringToken::FreeText, QString(), {}, QString());
    fixed.setValue(QStringLiteral("Cam"));
    out.clipnameTokens << fixed;
    source.addOutput(out);
    // Adding the same output twice gives the source two equal outputs, matching the two a channel
    // has by default, so tests can read both output(0) and output(1) of a job.
    source.addOutput(out);
    channel.addSource(source);
    job.addChannel(channel);
    return job;
}

// A QSignalSpy is itself a list of argument lists, so it can be passed directly. Order and repeats
// are kept: a field signalled twice shows up twice and makes a comparison fail.
QStringList changedFields(const QList<QVariantList> &spy)
{
    QStringList names;
    for (const QVariantList &args : spy)
        names << Channel::fieldName(args.first().value<Field>());
    return names;
}

} // namespace

Q_DECLARE_METATYPE(Ingest::RequiredFields)

class TestOutputConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase keeps Qt Test from running the test functions at all, so
        // they may rely on the servers being up.
        QVERIFY(m_templates.start());
        QVERIFY(m_servers.start());
        QVERIFY(m_admin.start());
        m_admin.addUser(1, QStringLiteral("anna"), QStringLiteral("secret"), {}, true);
        m_news = ownSpace(1, QStringLiteral("News"));
        m_sport = ownSpace(2, QStringLiteral("Sport/Live"), Qorm::MediaSpaceData::StructureAvidMxf);
        // The archive and the read-only space are there to be left out: five spaces are
        // registered, but allowedMediaSpaces expects three of them.
        Qorm::MediaSpaceData archive = ownSpace(3, QStringLiteral("Vault"));
        archive.setArchive(true);
        Qorm::MediaSpaceData readOnly = ownSpace(4, QStringLiteral("Library"));
        readOnly.setReadOnly(true);
        m_dots = ownSpace(5, QStringLiteral(".."));
        // The spaces travel as JSON with their UUIDs, so what the storage server hands back later
        // can be compared with the members kept here.
        for (const Qorm::MediaSpaceData &space : {m_news, m_sport, archive, readOnly, m_dots})
            m_admin.addMediaSpace(space.toJSON(0).toMap(), {QStringLiteral("anna")});
        const quint16 port = m_admin.port();
        User::current().setUserName(QStringLiteral("anna"));
        User::current().setPassword(QStringLiteral("secret"));
        Storage::Server *storage = Storage::Server::instance();
        // The port is captured by value, because the storage server keeps this maker and may call
        // it after this function has returned. It has to be set before the first request for media
        // spaces below.
        storage->setAdminClientMaker([port](const Credentials &credentials) {
            return std::make_unique<TestAdmin::StandInClient>(port, credentials.userName(), credentials.password());
        });
        // The spy must exist before the request, or a quick answer could be missed. The first
        // mediaSpaces() call sets off the fetch, and the call after the wait reads its result.
        QSignalSpy fetched(storage, &Storage::Server::mediaSpacesChanged);
        storage->mediaSpaces();
        QVERIFY(fetched.wait());
        QCOMPARE(storage->mediaSpaces().size(), 5);
        // Starts the run without a template, the same state that cleanup returns to after each
        // row.
        QVERIFY(StandInTemplates::Service::use(0));
    }

    // Every test function and row has a channel of its own, so no settings are left over.
    void init()
    {
        // A test may have dropped the proxy, as cannotRecord does, so the connection is made anew
        // each time.
        QVERIFY(m_servers.connect());
        // These keys do not contain a channel number, so moving to a new channel would not reset
        // them. A left-over max-outputs of 4, for example, would give later channels four outputs.
        for (const QString &key : {"max-outputs", "allow-dual-hd", "ignore-zdw-filter"})
            Settings::instance()->remove(Settings::Key(key));
        // The number is raised before the test body runs, once per data row, so the first row
        // works with channel 101.
        ++m_channel;
    }

    // The chosen template is shared through CustomUI. One left in place would filter the spaces
    // and add required fields in the tests that follow, and this runs even when the test itself
    // has failed.
    void cleanup() { QVERIFY(StandInTemplates::Service::use(0)); }

    void cleanupTestCase()
    {
        m_servers.stop();
        m_templates.stop();
    }

    // ---- the channel base

    void activeAndServer()
    {
        TestChannel channel(m_channel);
        QSignalSpy changes(&channel, &Channel::Configuration::configurationChanged);
        // A channel starts inactive, so this is no change and must stay silent. The doubled calls
        // further down check the same for setting a value that already holds.
        channel.setActive(false);
        QCOMPARE(changes.count(), 0);
        channel.setActive(true);
        channel.setActive(true);
        QCOMPARE(changedFields(changes), QStringList {"ACTIVE"});
        changes.clear();
        channel.p()->setServer(m_servers.proxy());
        channel.p()->setServer(m_servers.proxy());
        QCOMPARE(changedFields(changes), QStringList {"SERVER"});
        QCOMPARE(channel.managedServer(), m_servers.proxy());
        changes.clear();
        channel.p()->setServer(nullptr);
        QCOMPARE(changedFields(changes), QStringList {"SERVER"});
        // No connection is left to the old server.
        changes.clear();
        // The signal is emitted by hand on the proxy, which outlives its use by this channel. A
        // connection left over would show up as a further change.
        emit m_servers.proxy()->connectionChanged(true);
        QCOMPARE(changes.count(), 0);
        channel.setActive(false);
    }

    void shutdownWarning()
    {
        // The base class is used directly because TestChannel shuts itself down in its destructor
        // and would never produce the warning.
        auto unshut = std::make_unique<Channel::Configuration>(new Channel::ConfigurationPrivate(nullptr), 1, 1);
        // ignoreMessage also demands the message: the test fails if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, "ConfigurationPrivate::DTOR@: hasn't been shutdown properly");
        unshut.reset();
        auto shut = std::make_unique<Channel::Configuration>(new Channel::ConfigurationPrivate(nullptr), 1, 1);
        shut->shutdown();
        shut.reset();
    }

    void fieldNames_data()
    {
        // The column holds plain integers so that values such as -1 can be tried as well. Numbers
        // 15 and 17 lie between named ones and still read as UNKNOWN.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "VALID";
        QTest::newRow("5") << 5 << "MOUNT_POINT";
        QTest::newRow("11") << 11 << "CAN_RECORD";
        QTest::newRow("clip name") << 15 << "UNKNOWN";
        QTest::newRow("router sources") << 17 << "UNKNOWN";
        QTest::newRow("19") << 19 << "DUMMY";
        QTest::newRow("20") << 20 << "UNKNOWN";
        QTest::newRow("negative") << -1 << "UNKNOWN";
    }

    void fieldNames()
    {
        QFETCH(int, field);
        QFETCH(QString, name);
        QCOMPARE(Channel::fieldName(Field(field)), name);
        QString text;
        QDebug(&text) << Field(field);
        // QDebug puts a space after what it prints, hence the trimming before the comparison.
        QCOMPARE(text.trimmed(), name);
    }

    void connections()
    {
        TestChannel channel(m_channel);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression("^Configuration::connectDiskFilledUp - no target for connection to"));
        // Each of the first three calls fails in its own way: no target, a slot that does not
        // exist, and a connection that was never made. All of them have to end in a warning and
        // return normally.
        channel.connectDiskFilledUp(nullptr, SLOT(deleteLater()));
        QObject target;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("connectRecordingFailed - failed to connect"));
        channel.connectRecordingFailed(&target, SLOT(noSuchSlot(QString)));
        QTest::ignoreMessage(QtWarningMsg, "Configuration::disconnectDiskFillingUp - failed to disconnect");
        channel.disconnectDiskFillingUp(&target, SLOT(deleteLater()));
        QSignalSpy changes(&channel, &Channel::Configuration::configurationChanged);
        channel.connectConfigurationChanged(&target, SLOT(deleteLater()));
        // The first disconnect finds the connection and the second finds nothing left. The
        // expected text is matched exactly and names a different method from the one called, so a
        // change to the logged text has to be repeated here.
        channel.disconnectConfigurationChanged(&target, SLOT(deleteLater()));
        QTest::ignoreMessage(QtWarningMsg, "Configuration::disconnectValueChanged - failed to disconnect");
        channel.disconnectConfigurationChanged(&target, SLOT(deleteLater()));
    }

    // ---- outputs and their settings

    void outputCount_data()
    {
        // The stored number is held between 2 and 4: 9 reads as 4 and -7 as 2. A text is converted
        // first, so "3" counts as 3, while "many" falls back to 2.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("outputs");
        QTest::newRow("absent") << QVariant() << 2;
        QTest::newRow("0") << QVariant(0) << 2;
        QTest::newRow("1") << QVariant(1) << 2;
        QTest::newRow("3") << QVariant(3) << 3;
        QTest::newRow("4") << QVariant(4) << 4;
        QTest::newRow("9") << QVariant(9) << 4;
        QTest::newRow("negative") << QVariant(-7) << 2;
        QTest::newRow("a text") << QVariant(QStringLiteral("many")) << 2;
        QTest::newRow("a number in text") << QVariant(QStringLiteral("3")) << 3;
    }

    void outputCount()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, outputs);
        // An invalid variant stands for a key that is absent: init has removed it and nothing is
        // written, so the channel sees its default.
        if (stored.isValid())
            Settings::instance()->setValue(Settings::Key("max-outputs"), stored);
        TestChannel channel(m_channel);
        QCOMPARE(channel.outputs(), outputs);
        // Each output has a settings group of its own below the channel. For channel 101 and
        // output 0 the key is "ingest/101/output0", the layout that channelKey rebuilds for the
        // other tests.
        for (int i = 0; i < outputs; ++i)
            QCOMPARE(channel.p()->output(i).key.toString(), QStringLiteral("ingest/%1/output%2").arg(m_channel).arg(i));
    }

    // What one channel stores comes back to the next made for the same channel.
    void settingsRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("outputs");
        // Six keys times three output counts give 18 rows. newRow copies the name, so the
        // temporary string behind qPrintable need not live on.
        for (int outputs : {2, 3, 4})
            for (const char *key : {"output-codec", "is-chunking", "chunk-length-seconds", "audio-channels",
                     "data-channels", "cropping-rect"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2 outputs").arg(key).arg(outputs))) << key << outputs;
    }

    void settingsRoundTrip()
    {
        QFETCH(QString, key);
        QFETCH(int, outputs);
        Settings::instance()->setValue(Settings::Key("max-outputs"), outputs);
        // The last output is used to try the highest valid index. Output 0 is then checked in
        // several branches to show that the value did not spill over to it.
        const int last = outputs - 1;
        // Four bits with just the third one set differ from the default of two set bits in both
        // length and content, so a default cannot pass for the stored value.
        QBitArray audio(4);
        audio.setBit(2);
        {
            // The inner block destroys the first channel before the second is made, so the value
            // can reach the second one through the settings alone.
            TestChannel first(m_channel);
            first.formats = allFormats();
            if (key == "output-codec")
                first.setOutputFormat(proRes, last, true);
            else if (key == "is-chunking")
                first.setChunkingEnabled(true, last);
            else if (key == "chunk-length-seconds")
                first.setChunkLength(120, last);
            else if (key == "audio-channels")
                first.setEnabledAudioChannels(audio, last, true);
            else if (key == "data-channels")
                first.setEnabledDataChannels(true, last);
            else if (key == "cropping-rect")
                first.setCropCoordinates(QRect(8, 4, 704, 568), last);
        }
        TestChannel second(m_channel);
        second.formats = allFormats();
        second.p()->restoreFromSettings();
        if (key == "output-codec") {
            QCOMPARE(second.outputFormat(last).username(), proRes.username());
            // Nothing was stored for output 0, so it stays without a valid format although another
            // output of the same channel has one.
            QVERIFY(!second.haveValidOutput(0));
        } else if (key == "is-chunking") {
            QVERIFY(second.chunkingEnabled(last));
            // Only the switch was set, not a length, so turning chunking on must bring its own
            // length of 300 seconds.
            QCOMPARE(second.chunkLength(last), 300);
        } else if (key == "chunk-length-seconds") {
            QCOMPARE(second.chunkLength(last), 120);
        } else if (key == "audio-channels") {
            QCOMPARE(second.enabledAudioChannel(last), audio);
            QCOMPARE(second.enabledAudioChannel(0), QBitArray(2, true));
        } else if (key == "data-channels") {
            QVERIFY(second.enabledDataChannel(last));
            QVERIFY(!second.enabledDataChannel(0));
        } else if (key == "cropping-rect") {
            // The rectangle leaves 8 pixels left and right and 4 above and below in a 720 by 576
            // frame: 8 + 704 + 8 = 720 and 4 + 568 + 4 = 576.
            QCOMPARE(second.cropCoordinates(last), QRect(8, 4, 704, 568));
            QCOMPARE(second.cropCoordinates(0), QRect());
        }
    }

    // Stored values of the wrong type or out of range read as the default.
    void badSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("codec as text") << "output-codec" << QVariant(QStringLiteral("ProRes 422"));
        QTest::newRow("codec as number") << "output-codec" << QVariant(3);
        QTest::newRow("audio as text") << "audio-channels" << QVariant(QStringLiteral("11"));
        QTest::newRow("data as text") << "data-channels" << QVariant(QStringLiteral("maybe"));
        QTest::newRow("chunk length as text") << "chunk-length-seconds" << QVariant(QStringLiteral("long"));
        QTest::newRow("negative chunk length") << "chunk-length-seconds" << QVariant(-60);
        QTest::newRow("crop of two numbers") << "cropping-rect" << QVariant(QStringLiteral("1, 2"));
        QTest::newRow("crop upside down") << "cropping-rect" << QVariant(QStringLiteral("10, 10, -30, -30"));
        QTest::newRow("crop as number") << "cropping-rect" << QVariant(5);
        QTest::newRow("chunking as text") << "is-chunking" << QVariant(QStringLiteral("often"));
    }

    void badSettings()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        // The value is written past the channel's setters, which is how a type or range the
        // setters would not produce gets into the settings.
        Settings::instance()->setValue(
            Settings::Key(QStringLiteral("ingest/%1/output0/").arg(m_channel) + key), stored);
        TestChannel channel(m_channel);
        channel.formats = allFormats();
        channel.p()->restoreFromSettings();
        // The same checks run for each row, so a bad value under one key must also leave the
        // settings beside it at their defaults.
        QVERIFY(!channel.haveValidOutput(0));
        QCOMPARE(channel.enabledAudioChannel(0), QBitArray(2, true));
        QVERIFY(!channel.enabledDataChannel(0));
        // Text that is no number gives the default of 300, while a negative number reads as 0. For
        // the row "long", toInt() yields 0, which is not below 0, so 300 is expected; the row with
        // -60 expects 0.
        QCOMPARE(channel.chunkLength(0), key == "chunk-length-seconds" && stored.toInt() < 0 ? 0 : 300);
        QVERIFY(!channel.chunkingEnabled(0));
        QCOMPARE(channel.cropCoordinates(0), QRect());
    }

    void invalidRootKey()
    {
        TestChannel channel(m_channel);
        channel.p()->setRootKey(Settings::Key());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^restoreFromSettings: root key is invalid:"));
        channel.p()->restoreFromSettings();
        // With an invalid root even the fallback passed in is not returned: the answer is an
        // invalid variant and not "x".
        QCOMPARE(channel.value(Settings::Key("tape-prefix"), QStringLiteral("x")), QVariant());
        channel.setValue(Settings::Key("tape-prefix"), QStringLiteral("T"));
        // A write below an empty root would land on the bare key, so that is where the test looks
        // for it.
        QVERIFY(!Settings::instance()->haveValue(Settings::Key("tape-prefix")));
    }

    void tapePrefix()
    {
        // The prefix is stored once for the channel, not per output, and both outputs have to pick
        // it up. No restoreFromSettings call is needed for that.
        Settings::instance()->setValue(channelKey("tape-prefix"), QStringLiteral("TP"));
        TestChannel channel(m_channel);
        QCOMPARE(channel.outputMetaData(0).tape, QStringLiteral("TP"));
        QCOMPARE(channel.outputMetaData(1).tape, QStringLiteral("TP"));
    }

    // A ZDW codec turns chunking on with a length of five minutes unless one is stored.
    void zdwChunking_data()
    {
        QTest::addColumn<QVariant>("storedLength");
        QTest::addColumn<int>("length");
        QTest::newRow("none stored") << QVariant() << 300;
        // A stored 0 counts as no length, so it is replaced by 300; a stored 60 is kept.
        QTest::newRow("0 stored") << QVariant(0) << 300;
        QTest::newRow("60 stored") << QVariant(60) << 60;
    }

    void zdwChunking()
    {
        QFETCH(QVariant, storedLength);
        QFETCH(int, length);
        if (storedLength.isValid())
            Settings::instance()->setValue(channelKey("output0/chunk-length-seconds"), storedLength);
        TestChannel channel(m_channel);
        channel.formats = allFormats();
        channel.setOutputFormat(zdwFormat, 0, true);
        // The test sets the format and nothing else. Taking a ZDW codec turns chunking on as a
        // side effect and writes the length it settled on to the settings, even when that is the
        // default.
        QVERIFY(channel.chunkingEnabled(0));
        QCOMPARE(channel.chunkLength(0), length);
        QCOMPARE(Settings::instance()->value(channelKey("output0/chunk-length-seconds")).toInt(), length);
    }

    void outputFormatChanges()
    {
        TestChannel channel(m_channel);
        channel.formats = allFormats();
        QSignalSpy changes(&channel, &Channel::Configuration::configurationChanged);
        channel.setOutputFormat(proRes, 0, true);
        // The order is part of the check. A media space is chosen along with the format, yet
        // MOUNT_POINT is not signalled here.
        QCOMPARE(changedFields(changes), (QStringList {"CAN_RECORD", "OUTPUT_FORMAT"}));
        // The news space is the first that takes QuickTime; its default folder goes with it.
        QCOMPARE(channel.mediaSpace(0).name(), QStringLiteral("News"));
        QCOMPARE(channel.outputMetaData(0).locations.size(), 1);
        changes.clear();
        channel.setOutputFormat(proRes, 0, true);
        QCOMPARE(changes.count(), 0);
        QTest::ignoreMessage(QtWarningMsg, "there are only 2 available");
        // Two outputs give the valid indexes 0 and 1, so index 2 is answered with a warning and
        // the call returns without harm to the others.
        channel.setOutputFormat(opAtom, 2, true);
        // Op-Atom goes only to the Avid structured space.
        channel.setOutputFormat(opAtom, 0, true);
        // The News space chosen earlier cannot stay, because its managed structure does not take
        // Op-Atom, so the change of format also moves the output to another space.
        QCOMPARE(channel.mediaSpace(0).name(), QStringLiteral("Sport/Live"));
        // No format: no locations.
        channel.setOutputFormat(Ingest::OutputFormat(), 0, true);
        QVERIFY(channel.outputMetaData(0).locations.isEmpty());
    }

    void chunkingAndCrop()
    {
        TestChannel channel(m_channel);
        channel.setChunkingEnabled(true, 0);
        // Switching on without a length gives 300, and switching off sets the length to 0, so
        // length and switch move together.
        QCOMPARE(channel.chunkLength(0), 300);
        channel.setChunkingEnabled(false, 0);
        QCOMPARE(channel.chunkLength(0), 0);
        QVERIFY(!channel.chunkingEnabled(0));
        channel.setChunkLength(0, 1);
        QCOMPARE(Settings::instance()->value(channelKey("output1/is-chunking")).toBool(), false);
        // The corners are the wrong way round: the width comes to 5 - 10 + 1 = -4, which makes the
        // rectangle invalid. It is stored as an empty text and reads back as an empty rectangle,
        // yet the output still counts the crop as present.
        channel.setCropCoordinates(QRect(QPoint(10, 10), QPoint(5, 5)), 0);
        QCOMPARE(Settings::instance()->value(channelKey("output0/cropping-rect")).toString(), QString());
        QCOMPARE(channel.cropCoordinates(0), QRect());
        QVERIFY(channel.outputMetaData(0).croppingRect.isPresent());
        // From here on the channel claims no support, so both setters must warn and leave the
        // values as they are; the length stays 0 instead of becoming 60.
        channel.chunking = false;
        channel.cropping = false;
        QTest::ignoreMessage(QtWarningMsg, "Configuration::setChunkLength - chunking not supported");
        channel.setChunkLength(60, 0);
        QTest::ignoreMessage(QtWarningMsg, "Configuration::setCropCoordinates - crop not supported");
        channel.setCropCoordinates(QRect(0, 0, 10, 10), 0);
        QCOMPARE(channel.chunkLength(0), 0);
        // With the last argument false the value applies to this channel but is not written to the
        // settings, as the two checks below show.
        channel.setEnabledAudioChannels(QBitArray(3, true), 1, false);
        QCOMPARE(channel.enabledAudioChannel(1), QBitArray(3, true));
        QVERIFY(!Settings::instance()->haveValue(channelKey("output1/audio-channels")));
    }

    // ---- media spaces

    void validMediaSpace_data()
    {
        QTest::addColumn<int>("structure");
        QTest::addColumn<int>("wrapper");
        QTest::addColumn<bool>("formatZDW");
        QTest::addColumn<bool>("spaceZDW");
        QTest::addColumn<bool>("ignoreZDW");
        QTest::addColumn<bool>("valid");
        using S = Qorm::MediaSpaceData;
        const QList<QPair<int, const char *>> structures {{S::StructureAvidMxf, "avidmxf"},
            {S::StructureManaged, "managed"}, {S::StructureUnmanaged, "unmanaged"},
            {S::StructureUniversal, "universal"}, {S::StructureAvidStyle, "avidstyle"}, {S::StructureAcl, "acl"},
            {S::StructureNone, "none"}, {S::StructureAvidIsis, "avidisis"}};
        const QList<QPair<int, const char *>> wrappers {{Qorm::MXFOpAtom, "OpAtom"}, {Qorm::MXFOp1a, "Op1a"},
            {Qorm::Universal, "Universal"}, {Qorm::QuickTime, "QuickTime"}};
        // Eight structures, four wrappers and four ZDW cases make 128 rows. The ZDW rule can only
        // take a space away: wherever it passes, the result of the wrapper rule stands unchanged.
        for (const auto &s : structures)
            for (const auto &w : wrappers) {
                const bool avid = s.first == S::StructureAvidMxf || s.first == S::StructureAvidStyle
                    || s.first == S::StructureAvidIsis;
                // Op-Atom needs one of the three Avid structures, Op1a takes anything but AvidMxf,
                // Universal needs the universal structure, and QuickTime takes neither Avid nor
                // universal ones. AvidStyle, for example, takes Op-Atom and Op1a but not
                // QuickTime.
                bool valid = false;
                if (w.first == Qorm::MXFOpAtom)
                    valid = avid;
                else if (w.first == Qorm::MXFOp1a)
                    valid = s.first != S::StructureAvidMxf;
                else if (w.first == Qorm::Universal)
                    valid = s.first == S::StructureUniversal;
                else
                    valid = !avid && s.first != S::StructureUniversal;
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(s.second, w.second)))
                    << s.first << w.first << false << false << false << valid;
                // A ZDW format needs a ZDW space unless the filter is off.
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, ZDW on a plain space").arg(s.second, w.second)))
                    << s.first << w.first << true << false << false << false;
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, ZDW, filter off").arg(s.second, w.second)))
                    << s.first << w.first << true << false << true << valid;
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, ZDW on a ZDW space").arg(s.second, w.second)))
                    << s.first << w.first << true << true << false << valid;
            }
    }

    void validMediaSpace()
    {
        QFETCH(int, structure);
        QFETCH(int, wrapper);
        QFETCH(bool, formatZDW);
        QFETCH(bool, spaceZDW);
        QFETCH(bool, ignoreZDW);
        QFETCH(bool, valid);
        Settings::instance()->setValue(Settings::Key("ignore-zdw-filter"), ignoreZDW);
        // The space is built on the spot and not registered with the admin server, so the answer
        // has to come from the format, the space and the filter setting.
        const Qorm::MediaSpaceData space
            = ownSpace(9, QStringLiteral("S"), Qorm::MediaSpaceData::MediaSpaceStructureType(structure), spaceZDW);
        QCOMPARE(Ingest::validMediaSpace(format(QStringLiteral("F"), Qorm::Wrapper(wrapper), formatZDW), space), valid);
    }

    void validMediaSpaceOtherTypes()
    {
        Qorm::MediaSpaceData smb = ownSpace(9, QStringLiteral("Share"));
        // Only the type changes; the managed structure set by ownSpace remains. QuickTime is still
        // accepted, while Universal and ZDW formats are refused.
        smb.setType(Qorm::SpaceTypeSmb);
        QVERIFY(Ingest::validMediaSpace(proRes, smb));
        QVERIFY(!Ingest::validMediaSpace(format(QStringLiteral("U"), Qorm::Universal), smb));
        QVERIFY(!Ingest::validMediaSpace(zdwFormat, smb));
        QVERIFY(!Ingest::validMediaSpace(proRes, Qorm::MediaSpaceData()));
        // An empty format passes this single check, but allowedMediaSpacesForFormat at the end
        // returns no space for it. Callers must not take the one result for the other.
        QVERIFY(Ingest::validMediaSpace(Ingest::OutputFormat(), smb));
        Qorm::MediaSpaceData archive = ownSpace(9, QStringLiteral("Vault"));
        archive.setArchive(true);
        QVERIFY(!Ingest::validMediaSpace(proRes, archive));
        TestChannel channel(m_channel);
        QVERIFY(channel.allowedMediaSpacesForFormat(channel.allowedMediaSpaces(), Ingest::OutputFormat()).isEmpty());
    }

    void allowedMediaSpaces()
    {
        TestChannel channel(m_channel);
        QStringList names;
        for (const Qorm::MediaSpaceData &space : channel.allowedMediaSpaces())
            names << space.name();
        // The expected order is that of registration, with spaces 3 and 4 left out, the one being
        // an archive and the other read-only.
        QCOMPARE(names, (QStringList {"News", "Sport/Live", ".."}));
        // A template that lists spaces lets only those through.
        Qorm::CustomMetaDataConfigurationData data;
        data.setSpaces({{m_sport.mediaSpaceUUID(), m_sport.name()}});
        // The template is chosen while the channel already exists, so the channel has to follow
        // the current template at each request and cannot keep an earlier list.
        QVERIFY(useTemplate(40, data));
        names.clear();
        for (const Qorm::MediaSpaceData &space : channel.allowedMediaSpaces())
            names << space.name();
        QCOMPARE(names, QStringList {"Sport/Live"});
    }

    // Space names never nest settings keys nor climb out of the output's.
    void mediaSpaceKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("segment");
        QTest::newRow("plain") << "News"
                               << "News";
        QTest::newRow("with a space") << "News Room"
                                      << "News Room";
        // A bare slash would split the name into two levels of settings keys, so it is written as
        // %2F.
        QTest::newRow("slash") << "Sport/Live"
                               << "Sport%2FLive";
        QTest::newRow("backslash") << "a\\b"
                                   << "a%5Cb";
        // The escape sign itself must be escaped. Otherwise a space really named "Sport%2FLive"
        // would share its key with "Sport/Live".
        QTest::newRow("percent") << "100%"
                                 << "100%25";
        QTest::newRow("dot dot") << ".."
                                 << "%2E%2E";
        QTest::newRow("dot") << "."
                             << "%2E";
        // Dots are escaped when they make up the whole name, as in "." and "..". Inside a longer
        // name they are harmless and stay.
        QTest::newRow("dots inside") << "a..b"
                                     << "a..b";
        // An empty name still needs a segment of its own, or its folder would be stored directly
        // among the keys of the output.
        QTest::newRow("empty") << ""
                               << "%00";
    }

    void mediaSpaceKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, segment);
        QCOMPARE(Ingest::mediaSpaceKeySegment(name), segment);
        TestChannel channel(m_channel);
        Qorm::MediaSpaceData space = ownSpace(1, name);
        // The folder is kept per output and per space, so an output that changes its space does
        // not take the other space's folder with it.
        channel.setOutputDirectory(space, QStringLiteral("shows/"), 0, true);
        QCOMPARE(
            Settings::instance()->value(channelKey(QStringLiteral("output0/%1/output-dir").arg(segment))).toString(),
            QStringLiteral("shows/"));
        // Under its own segment only: never nested, never beside the output's own keys.
        QCOMPARE(Settings::instance()->keys(channelKey(QStringLiteral("output0/") + segment)).size(), 1);
        // The folder key lies one segment deeper, so this list must be empty; keys() therefore
        // returns just the keys directly below the given path.
        QVERIFY(Settings::instance()->keys(channelKey(QStringLiteral("output0"))).isEmpty());
        if (name.contains('/'))
            QVERIFY(
                Settings::instance()->keys(channelKey(QStringLiteral("output0/") + name.section('/', 0, 0))).isEmpty());
        QCOMPARE(channel.outputDirectory(space, 0), QStringLiteral("shows/"));
    }

    void outputDirectories()
    {
        TestChannel channel(m_channel);
        channel.formats = allFormats();
        channel.setOutputFormat(proRes, 0, true);
        // A folder that climbs out of the space is never stored for the server: the default.
        channel.setOutputDirectory(m_news, QStringLiteral("../../etc"), 0, true);
        QCOMPARE(channel.outputMetaData(0).locations.first().directory(), m_news.defaultDirectory(Qorm::QuickTime));
        // The refused path may show up neither in the location meant for the server nor in the
        // getter. The default depends on the wrapper, which is why QuickTime is passed in.
        QCOMPARE(channel.outputDirectory(m_news, 0), m_news.defaultDirectory(Qorm::QuickTime));
        // An empty folder is a valid way to ask for the default: the settings hold an empty text,
        // while the location carries the default folder.
        channel.setOutputDirectory(m_news, QString(), 0, true);
        QCOMPARE(Settings::instance()->value(channelKey("output0/News/output-dir")).toString(), QString());
        QCOMPARE(channel.outputMetaData(0).locations.first().directory(), m_news.defaultDirectory(Qorm::QuickTime));
    }

    void mediaSpaceRoundTrip()
    {
        {
            TestChannel first(m_channel);
            first.formats = allFormats();
            // The format goes first because setting it may choose a space and a folder by itself.
            // The two calls after it then have the last word.
            first.setOutputFormat(opAtom, 1, true);
            first.setMediaSpace(m_sport, 1, true);
            first.setOutputDirectory(m_sport, QStringLiteral("avid/"), 1, true);
        }
        TestChannel second(m_channel);
        second.formats = allFormats();
        second.p()->restoreFromSettings();
        second.p()->refreshMediaSpaces();
        QCOMPARE(second.mediaSpace(1).name(), m_sport.name());
        // The settings hold the space by its name, as setMediaSpaceSignals shows, whereas a
        // location holds the UUID. The second channel thus has to find the space again among the
        // known ones.
        QCOMPARE(second.outputMetaData(1).locations.first().mediaSpaceID(), m_sport.mediaSpaceUUID());
    }

    void setMediaSpaceSignals()
    {
        TestChannel channel(m_channel);
        QSignalSpy changes(&channel, &Channel::Configuration::configurationChanged);
        channel.setMediaSpace(m_news, 0, true);
        QCOMPARE(changedFields(changes), (QStringList {"CAN_RECORD", "MOUNT_POINT"}));
        QCOMPARE(Settings::instance()->value(channelKey("output0/mountpoint")).toString(), QStringLiteral("News"));
        changes.clear();
        // The same space without a server: nothing.
        channel.setMediaSpace(m_news, 0, true);
        QCOMPARE(changes.count(), 0);
    }

    void setMediaSpaceWithoutWaiting_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("answered") << false;
        QTest::newRow("server given up meanwhile") << true;
    }

    // An active channel moved to a mounted space reads its disk use again without waiting;
    // CAN_RECORD and MOUNT_POINT follow the answer, and nothing follows for a server given up.
    void setMediaSpaceWithoutWaiting()
    {
        QFETCH(bool, dropped);
        TestChannel channel(m_channel);
        // The channel starts on another space so that the later move to News is a real change.
        // Activity and server are set before the spy exists, which keeps ACTIVE and SERVER out of
        // the expected list.
        channel.setMediaSpace(m_sport, 0, true);
        channel.setActive(true);
        channel.p()->setServer(m_servers.proxy());
        m_servers.ingest().setMountedKeys(QStringList {"anna@News"});
        // The mount is reported through the event loop, so the test waits until the proxy knows of
        // it. Moving the channel earlier would find the space not yet mounted.
        QTRY_VERIFY(m_servers.proxy()->isMounted(m_news));
        // The total is 2 to the 40th bytes and serves below as a mark that this very answer has
        // arrived. The ull suffix is needed, as a shift by 40 does not fit a 32-bit int.
        m_servers.ingest().setDiskInfo(QStringLiteral("anna@News"), DiskInfo(1ull << 40, 1ull << 30));
        const QString object = TestRpc::IngestServerScript::objectName();
        // The proxy is shared and may have been asked before, so the later checks count from this
        // number and not from zero.
        const int asks = m_servers.rpc().callCount(object, 27);
        QSignalSpy changes(&channel, &Channel::Configuration::configurationChanged);
        // Holding replies back for 400 ms makes sure that the lines right after setMediaSpace run
        // before an answer can come. A change of space that waited for its answer would be caught
        // there.
        m_servers.rpc().setReplyDelay(400);
        {
            GuiGapProbe probe(400);
            channel.setMediaSpace(m_news, 0, true);
            QCOMPARE(channel.mediaSpace(0).name(), QStringLiteral("News"));
            // The new space is visible at once, but no change is announced yet: the signals wait
            // for the disk use to arrive.
            QVERIFY(changes.isEmpty());
            if (dropped)
                channel.p()->setServer(nullptr);
            // The request goes out even when the server was given up in between. The long limit
            // costs nothing on success, because the macro returns as soon as the values match.
            QTRY_COMPARE_WITH_TIMEOUT(m_servers.rpc().callCount(object, 27), asks + 1, 20000);
            // The proxy keeps the answer either way; the window ran while it was held.
            QTRY_COMPARE_WITH_TIMEOUT(m_servers.proxy()->knownMediaSpaceDiskInfo(m_news).total, 1ull << 40, 20000);
            if (!dropped)
                QTRY_VERIFY_WITH_TIMEOUT(changedFields(changes).contains(QLatin1String("MOUNT_POINT")), 20000);
            QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
        }
        // The delay belongs to the shared server and would slow the following tests if it stayed.
        // The events still pending are then handled, so that a late, unwanted signal is part of
        // the comparison.
        m_servers.rpc().setReplyDelay(0);
        QCoreApplication::processEvents();
        QCOMPARE(
            changedFields(changes), dropped ? QStringList {"SERVER"} : (QStringList {"CAN_RECORD", "MOUNT_POINT"}));
        channel.setActive(false);
    }

    // ---- recording readiness

    // The last known disk use answers at once, and an old one is read again without waiting:
    // CAN_RECORD follows a changed answer, not a refused one nor one for a server given up.
    void canRecord_data()
    {
        QTest::addColumn<quint64>("available");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("mounted");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("can");
        // The first three rows mark the limits: 1073741824 bytes, 2 to the 30th, are enough and
        // one byte less is not; 98 percent in use is accepted and 99 is not.
        QTest::newRow("1 GiB, 98 %") << quint64(1073741824) << 98 << true << "answer" << true;
        QTest::newRow("1 GiB less a byte") << quint64(1073741823) << 98 << true << "answer" << false;
        QTest::newRow("99 %") << quint64(1073741824) << 99 << true << "answer" << false;
        QTest::newRow("plenty, not mounted") << quint64(1) << 10 << false << "answer" << false;
        QTest::newRow("refused") << quint64(1073741824) << 10 << true << "refused" << false;
        QTest::newRow("server given up meanwhile") << quint64(1073741824) << 10 << true << "dropped" << false;
    }

    void canRecord()
    {
        QFETCH(quint64, available);
        QFETCH(int, percent);
        QFETCH(bool, mounted);
        QFETCH(QString, reply);
        QFETCH(bool, can);
        TestChannel channel(m_channel);
        channel.formats = allFormats();
        channel.setOutputFormat(proRes, 0, true);
        channel.p()->setServer(m_servers.proxy());
        QCOMPARE(channel.mediaSpace(0).name(), QStringLiteral("News"));
        DiskInfo info;
        info.total = 1ull << 40;
        info.available = available;
        info.usagePercent = percent;
        m_servers.ingest().setMountedKeys(mounted ? QStringList {"anna@News"} : QStringList());
        QTRY_COMPARE(m_servers.proxy()->isMounted(m_news), mounted);
        m_servers.ingest().setDiskInfo(QStringLiteral("anna@News"), info);
        const QString object = TestRpc::IngestServerScript::objectName();
        if (reply == "refused") {
            // The two expected warnings belong to two failed reads: one is started inside the
            // timed block, the other by the last canRecord call further down.
            m_servers.rpc().handle(object, 27, TestRpc::Answer::exception("QRPC::OrbException", "broken"));
            // Refused, nothing is kept: the next read asks again.
            for (int n = 0; n < 2; ++n)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("getMountDiskInfo\\(\\)\\] caught exception"));
        }
        const int asks = m_servers.rpc().callCount(object, 27);
        QSignalSpy changes(&channel, &Channel::Configuration::configurationChanged);
        m_servers.rpc().setReplyDelay(400);
        {
            GuiGapProbe probe(400);
            // Nothing read yet: nothing known, so no recording.
            QVERIFY(!channel.canRecord(0));
            // canRecord answers from what is known and starts a read behind the scenes, but only
            // when the space is mounted. Without a mount there is nothing to ask.
            QCOMPARE(channel.p()->isReadingDiskInfo(), mounted);
            // One read at a time.
            QVERIFY(!channel.canRecord(0));
            if (reply == "dropped")
                channel.p()->setServer(nullptr);
            // A read counts as over when it was answered or refused and also when the server was
            // given up, so this wait ends for each kind of reply.
            QTRY_VERIFY_WITH_TIMEOUT(!channel.p()->isReadingDiskInfo(), 20000);
            // canRecord was called twice above, yet one request is expected, because the second
            // call finds a read already under way.
            if (reply != "dropped")
                QTRY_COMPARE_WITH_TIMEOUT(m_servers.rpc().callCount(object, 27), asks + (mounted ? 1 : 0), 20000);
            // A server with no mounts at all is still asked for them on each read.
            if (mounted) {
                QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
            }
        }
        m_servers.rpc().setReplyDelay(0);
        QCoreApplication::processEvents();
        if (reply == "dropped") {
            QCOMPARE(changedFields(changes), QStringList {"SERVER"});
            return;
        }
        // CAN_RECORD is signalled when an answer arrives, including the rows where that answer
        // means no. A refusal or a missing mount signals nothing.
        QCOMPARE(changedFields(changes), mounted && reply == "answer" ? QStringList {"CAN_RECORD"} : QStringList());
        // This call has a side effect: after a refusal nothing is known, so it starts the second
        // read that the next lines check and wait for.
        QCOMPARE(channel.canRecord(0), can);
        // What came is young: nothing more is asked.
        QCOMPARE(channel.p()->isReadingDiskInfo(), reply == "refused");
        QTRY_VERIFY(!channel.p()->isReadingDiskInfo());
        // In all, an answered read costs one request, a refused one two, and a space that is not
        // mounted none.
        QCOMPARE(m_servers.rpc().callCount(object, 27), asks + (mounted ? (reply == "refused" ? 2 : 1) : 0));
    }

    void cannotRecord()
    {
        TestChannel channel(m_channel);
        channel.formats = allFormats();
        channel.setOutputFormat(proRes, 0, true);
        QVERIFY(!channel.canRecord(0)); // no server
        // The source is taken away before the server is given, so the next refusal can only be due
        // to the source.
        channel.validSource = false;
        channel.p()->setServer(m_servers.proxy());
        QVERIFY(!channel.canRecord(0));
        // The source is valid again and the server is there, which leaves the missing format of
        // output 1 as the reason for the next refusal.
        channel.validSource = true;
        QVERIFY(!channel.canRecord(1)); // no format
        // The proxy goes away while the channel still uses it, and the channel must then report no
        // server instead of keeping a stale pointer. The next init connects again.
        m_servers.dropProxy();
        QCOMPARE(channel.server(), nullptr);
        QVERIFY(!channel.canRecord(0));
    }

    void dualHD_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QVariant>("allow");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("720, not allowed") << 720 << QVariant(false) << true;
        QTest::newRow("721, not allowed") << 721 << QVariant(false) << false;
        QTest::newRow("721, allowed") << 721 << QVariant(true) << true;
        QTest::newRow("721, default") << 721 << QVariant() << true;
        // Qt turns a text into false if it is empty, "0" or "false", and into true otherwise. So
        // "perhaps" allows a second output, as the default does, while "false" forbids it.
        QTest::newRow("1920, a text") << 1920 << QVariant(QStringLiteral("perhaps")) << true;
        QTest::newRow("1920, \"false\"") << 1920 << QVariant(QStringLiteral("false")) << false;
    }

    void dualHD()
    {
        QFETCH(int, width);
        QFETCH(QVariant, allow);
        QFETCH(bool, enabled);
        if (allow.isValid())
            Settings::instance()->setValue(Settings::Key("allow-dual-hd"), allow);
        const Ingest::OutputFormat hd = format(QStringLiteral("HD"), Qorm::QuickTime, false, width);
        TestChannel channel(m_channel);
        channel.formats = {hd};
        // Only output 0 gets the format. A width above 720 there switches output 1 off unless dual
        // HD is allowed, and output 0 itself stays enabled in every row.
        channel.setOutputFormat(hd, 0, true);
        QCOMPARE(channel.isOutputEnabled(1), enabled);
        QVERIFY(channel.isOutputEnabled(0));
    }

    // ---- metadata and clip names

    void metaData()
    {
        TestChannel channel(m_channel);
        const QVariantMap values {{"clipname", "Clip"}, {"field_reporter", "Ada"}};
        // The return value tells whether anything changed: true for the first call, false when the
        // same values are set again below.
        QVERIFY(channel.p()->setOutputMetaData(values));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(channel.outputMetaData(i).clipname, QStringLiteral("Clip"));
            QCOMPARE(channel.outputMetaData(i).customData("field_reporter").toString(), QStringLiteral("Ada"));
        }
        QVERIFY(!channel.p()->setOutputMetaData(values));
        // One warning is expected from each of the two outputs. Keys are case-sensitive, so
        // "Field_reporter" is unknown although "field_reporter" was accepted as custom data.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^unknown: \"Field_reporter\""));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^unknown: \"Field_reporter\""));
        QVERIFY(!channel.setOutputMetaData(QStringLiteral("Field_reporter"), QStringLiteral("Bo"), false));
        QTest::ignoreMessage(QtWarningMsg, "clearFileMetaData:");
        channel.clearOutputMetaData();
        QCOMPARE(channel.outputMetaData(0).clipname, QString());
        QVERIFY(channel.outputMetaData(0).customData().isEmpty());
    }

    void clipNames()
    {
        TestChannel channel(m_channel);
        channel.setAutoClipName(QStringLiteral("Auto"), {});
        QCOMPARE(channel.outputMetaData(0).clipname, QStringLiteral("Auto"));
        // An explicit name outranks automatic ones: "Auto 2" is passed over while "Mine" stands.
        // Setting an empty explicit name lifts this, and the next automatic name gets through.
        channel.setExplicitClipName(QStringLiteral("Mine"), {});
        channel.setAutoClipName(QStringLiteral("Auto 2"), {});
        QCOMPARE(channel.outputMetaData(1).clipname, QStringLiteral("Mine"));
        channel.setExplicitClipName(QString(), {});
        channel.setAutoClipName(QStringLiteral("Auto 3"), {});
        QCOMPARE(channel.outputMetaData(1).clipname, QStringLiteral("Auto 3"));
        // No configuration jobs: a token changes nothing.
        QSignalSpy progress(&channel, &Channel::Configuration::updatingConfiguration);
        channel.setClipNameToken(0, StringToken(StringToken::FreeText, QStringLiteral("x"), {}, QString()));
        QCOMPARE(progress.count(), 0);
    }

    void incrementClipName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("next");
        QTest::newRow("Clip") << "Clip"
                              << "Clip-1";
        QTest::newRow("Clip-1") << "Clip-1"
                                << "Clip-2";
        QTest::newRow("Clip_7") << "Clip_7"
                                << "Clip_8";
        // The number after the last separator goes up by one, but its width is not kept: 09
        // becomes 10 because that has two digits anyway, while 007 in the next row becomes 8.
        QTest::newRow("Take-09") << "Take-09"
                                 << "Take-10";
        QTest::newRow("Shot_007") << "Shot_007"
                                  << "Shot_8";
        QTest::newRow("A-B_2") << "A-B_2"
                               << "A-B_3";
        QTest::newRow("A_B") << "A_B"
                             << "A_B-1";
        QTest::newRow("empty") << ""
                               << "-1";
        // A separator with no digits behind it does not count as a number, so "-1" is added to the
        // whole name.
        QTest::newRow("trailing separator") << "Clip-"
                                            << "Clip--1";
        // 99999999999 is larger than a 32-bit int can hold, at most 2147483647. The result is the
        // same as if the number had been 0.
        QTest::newRow("too large") << "Clip_99999999999"
                                   << "Clip_1";
        QTest::newRow("digits only") << "123"
                                     << "123-1";
    }

    void incrementClipName()
    {
        QFETCH(QString, name);
        QFETCH(QString, next);
        QCOMPARE(Ingest::incrementClipName(name), next);
    }

    void substitutions_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("number");
        QTest::addColumn<QVariant>("result");
        // The values in brackets are a width and an offset. "%n(2)" with number 3 gives "03";
        // "%N(3,10)" with number 2 gives 2 + 10 = 12, padded to "012", and shows that the
        // upper-case letter works too.
        QTest::newRow("%n(2)") << QVariant("Cam %n(2)") << 3 << QVariant("Cam 03");
        QTest::newRow("width and offset") << QVariant("Cam %N(3,10)") << 2 << QVariant("Cam 012");
        // A bracket that is not closed is no argument: the "%n" is replaced and the rest of the
        // text stays. Letters in a bracket are treated alike, but three numbers are swallowed
        // without any padding.
        QTest::newRow("unterminated") << QVariant("Cam %n(2") << 4 << QVariant("Cam 4(2");
        QTest::newRow("unknown token") << QVariant("Cam %q") << 4 << QVariant("Cam %q");
        QTest::newRow("letters in bracket") << QVariant("Cam %n(x)") << 4 << QVariant("Cam 4(x)");
        QTest::newRow("three values") << QVariant("Cam %n(1,2,3)") << 4 << QVariant("Cam 4");
        QTest::newRow("not a text") << QVariant(7) << 4 << QVariant(7);
    }

    void substitutions()
    {
        QFETCH(QVariant, value);
        QFETCH(int, number);
        QFETCH(QVariant, result);
        QCOMPARE(Ingest::maybeDoSubstitutions(value, number), result);
    }

    // "%n" numbers the configuration jobs, when there is more than one.
    void clipNamesOverJobs_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("three") << 3 << QStringList {"Cam 01", "Cam 02", "Cam 03"};
        // With a single job there is nothing to number, so the token stays in the name as it was
        // typed.
        QTest::newRow("one") << 1 << QStringList {"Cam %n(2)"};
    }

    void clipNamesOverJobs()
    {
        QFETCH(int, jobs);
        QFETCH(QStringList, names);
        TestChannel channel(m_channel);
        const Ingest::JobPointers list = loadedJobs(jobs);
        channel.setConfigurationJobs(list);
        QSignalSpy progress(&channel, &Channel::Configuration::updatingConfiguration);
        QVERIFY(channel.setOutputMetaData(QStringLiteral("clipname"), QStringLiteral("Cam %n(2)"), false));
        QStringList seen;
        for (const Ingest::JobPointer &job : list) {
            seen << job->output(0).clipname;
            // The number counts jobs, not outputs, so both outputs of one job carry the same name.
            QCOMPARE(job->output(1).clipname, job->output(0).clipname);
        }
        QCOMPARE(seen, names);
        QCOMPARE(progress.last(), (QVariantList {jobs, jobs}));
        // There is one more progress signal than there are jobs: three jobs give four signals, the
        // last of them saying 3 of 3.
        QCOMPARE(progress.count(), jobs + 1);
        // Sent to the server as well.
        Ingest::JobData stored;
        QVERIFY(stored.fromJSON(m_servers.rest().job(list.last()->jobID())));
        QCOMPARE(stored.channels().first().sources().first().outputs().first().clipname, names.last());
        // The same again changes no job.
        progress.clear();
        QVERIFY(!channel.setOutputMetaData(QStringLiteral("clipname"), QStringLiteral("Cam %n(2)"), false));
        QCOMPARE(progress.count(), 1);
        // Handing over an empty list ends configuration-job mode while the jobs still exist; the
        // local list is destroyed before the channel.
        channel.setConfigurationJobs({});
    }

    void clipNameTokenOverJobs()
    {
        TestChannel channel(m_channel);
        const Ingest::JobPointers list = loadedJobs(3);
        channel.setConfigurationJobs(list);
        StringToken token(StringToken::FreeText, QString(), {}, QString());
        token.setValue(QStringLiteral("Cam %n"));
        channel.setClipNameToken(0, token);
        // Here the token text is not numbered by job: "%n" becomes 1 in each of the three, unlike
        // a name set through setOutputMetaData.
        for (const Ingest::JobPointer &job : list)
            QCOMPARE(job->output(0).clipname, QStringLiteral("Cam 1"));
        // An index beyond the tokens leaves the outputs alone.
        channel.setClipNameToken(5, token);
        QCOMPARE(list.first()->output(0).clipname, QStringLiteral("Cam 1"));
        channel.setConfigurationJobs({});
    }

    void jobsModeSetters()
    {
        TestChannel channel(m_channel);
        channel.formats = allFormats();
        const Ingest::JobPointers list = loadedJobs(2);
        // The spy is set up before the jobs are handed over, because taking on jobs announces five
        // fields at once, with JOBS as the last.
        QSignalSpy changes(&channel, &Channel::Configuration::configurationChanged);
        channel.setConfigurationJobs(list);
        QCOMPARE(
            changedFields(changes), (QStringList {"INGEST_SOURCE", "CROP", "OUTPUT_FORMAT", "MOUNT_POINT", "JOBS"}));
        channel.setChunkLength(90, 1);
        // In this mode a setter writes to the same output of every job, and the getters of the
        // channel then give the value back.
        for (const Ingest::JobPointer &job : list)
            QCOMPARE(job->output(1).chunkLengthSeconds, 90);
        QCOMPARE(channel.chunkLength(1), 90);
        QVERIFY(channel.chunkingEnabled(1));
        // Store false in configuration-job mode changes nothing.
        channel.setOutputFormat(opAtom, 0, false);
        QCOMPARE(list.first()->output(0).container, Qorm::QuickTime);
        changes.clear();
        channel.setOutputFormat(opAtom, 0, true);
        // A space is chosen for the format just as without jobs: Op-Atom moves both jobs from
        // QuickTime to the Avid structured space, named in the location by its UUID.
        for (const Ingest::JobPointer &job : list) {
            QCOMPARE(job->output(0).container, Qorm::MXFOpAtom);
            QCOMPARE(job->output(0).locations.first().mediaSpaceID(), m_sport.mediaSpaceUUID());
        }
        QCOMPARE(changedFields(changes), (QStringList {"CAN_RECORD", "OUTPUT_FORMAT"}));
        QCOMPARE(channel.outputFormat(0).username(), opAtom.username());
        QCOMPARE(channel.mediaSpace(0).name(), m_sport.name());
        // A third output is appended to each source.
        channel.setOutputFormat(proRes, 1, true);
        channel.setConfigurationJobs({});
    }

    // ---- required fields

    void requiredFields_data()
    {
        QTest::addColumn<QList<int>>("searchFields");
        QTest::addColumn<bool>("universal");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("no template") << QList<int>() << false << QStringList {"clipname"};
        QTest::newRow("no template, universal") << QList<int>() << true << QStringList {"clipname", "tape"};
        // The clip name is always required and the universal wrapper adds the tape. A template
        // asking for both again must not list them twice; it adds just its own reporter field at
        // the end.
        QTest::newRow("clip name and tape again") << QList<int> {Search::CLIPNAME, Search::TAPE} << true
                                                  << QStringList {"clipname", "tape", "field_reporter"};
        QTest::newRow("tape without universal")
            << QList<int> {Search::TAPE} << false << QStringList {"clipname", "tape", "field_reporter"};
        QTest::newRow("comments") << QList<int> {Search::COMMENTS} << false
                                  << QStringList {"clipname", "comment", "field_reporter"};
    }

    void requiredFields()
    {
        QFETCH(QList<int>, searchFields);
        QFETCH(bool, universal);
        QFETCH(QStringList, keys);
        // An empty list stands for no template. Otherwise each row takes a new id, so it cannot
        // meet a template already known under the same number.
        if (searchFields.isEmpty())
            QVERIFY(StandInTemplates::Service::use(0));
        else
            QVERIFY(useTemplate(m_nextTemplate++, requiring(searchFields)));
        TestChannel channel(m_channel);
        if (universal) {
            const Ingest::OutputFormat u = format(QStringLiteral("U"), Qorm::Universal);
            channel.formats = {u};
            // The universal format sits on the second output, so the tape rule has to look beyond
            // the first one.
            channel.setOutputFormat(u, 1, false);
        }
        QStringList found;
        for (const Ingest::RequiredField &field : channel.requiredFields())
            found << field.key;
        QCOMPARE(found, keys);
        QVERIFY(channel.isRequiredField(Search::CLIPNAME));
        QCOMPARE(channel.isRequiredField(Search::TAPE), keys.contains("tape"));
    }

    void checkRequiredFields()
    {
        QVERIFY(useTemplate(50, requiring({Search::COMMENTS, Search::FILENAME})));
        TestChannel channel(m_channel);
        QSignalSpy needed(&channel, &Ingest::Configuration::needRequiredFields);
        QVERIFY(!channel.checkRequiredFields());
        QCOMPARE(needed.count(), 1);
        const QStringList names = needed.last().first().toStringList();
        // The four are the clip name, the comments, the file name and the reporter field from
        // useTemplate. The signal carries names meant for the user, not keys, with the custom
        // field last.
        QCOMPARE(names.size(), 4);
        QCOMPARE(names.first(), QStringLiteral("Clip name"));
        QCOMPARE(names.last(), QStringLiteral("FIELD_REPORTER"));
        // Tokens count as a clip name; a file-name field is never filled.
        StringTokenList tokens;
        tokens << StringToken(StringToken::FixedText, QStringLiteral("A"), {}, QString());
        channel.setClipNameTokens(tokens);
        channel.setOutputMetaData(QStringLiteral("comment"), QStringLiteral("windy"), false);
        channel.setOutputMetaData(QStringLiteral("field_reporter"), QStringLiteral("Ada"), false);
        needed.clear();
        QVERIFY(!channel.checkRequiredFields());
        // With tokens, comment and reporter filled in, the file name alone is left, so the check
        // still fails.
        QCOMPARE(needed.last().first().toStringList(), QStringList {Search::fieldAsUserName(Search::FILENAME)});
    }

    // Two configuration jobs that disagree: what they agree on is kept.
    void disagreeingJobs()
    {
        QVERIFY(useTemplate(51, requiring({Search::PROJECT, Search::SCENE})));
        TestChannel channel(m_channel);
        // The two jobs share the project and the clip name token but differ in the scene, and each
        // has a custom field that the other lacks.
        const Ingest::JobPointers list {loaded(configuringJob("Show", "1", {{"field_reporter", "Ada"}})),
            loaded(configuringJob("Show", "2", {{"field_mood", "calm"}}))};
        channel.setConfigurationJobs(list);
        const Ingest::JobOutputData agreed = channel.outputMetaData(0);
        QCOMPARE(agreed.project, QStringLiteral("Show"));
        QCOMPARE(agreed.scene, QString());
        // A custom value found in one job and absent in the other counts as a disagreement, so
        // neither field survives.
        QVERIFY(agreed.customData().isEmpty());
        QCOMPARE(agreed.clipnameTokens.size(), 1);
        QSignalSpy needed(&channel, &Ingest::Configuration::needRequiredFields);
        // The check looks at the merged values: the scene is reported as missing although each job
        // has one, while the shared project is not.
        QVERIFY(!channel.checkRequiredFields());
        QVERIFY(needed.last().first().toStringList().contains(Search::fieldAsUserName(Search::SCENE)));
        QVERIFY(!needed.last().first().toStringList().contains(Search::fieldAsUserName(Search::PROJECT)));
        channel.setConfigurationJobs({});
    }

    void checkAudioAllowed()
    {
        TestChannel channel(m_channel);
        // One ignoreMessage covers one message, and each call logs its own, hence the repetition
        // before the second call.
        QTest::ignoreMessage(QtWarningMsg, "TODO restore max audio channel checks if needed");
        QVERIFY(channel.checkAudioAllowed());
        QTest::ignoreMessage(QtWarningMsg, "TODO restore max audio channel checks if needed");
        QVERIFY(channel.checkAudioAllowed());
    }

    void autoIncrement()
    {
        TestChannel channel(m_channel);
        // Without a template there is no clip name format and so no counter to move, which gives
        // false.
        QVERIFY(!channel.autoIncrementStringToken());
        Qorm::CustomMetaDataConfigurationData data;
        StringTokenList counters;
        // The first counter starts at 1 with three digits, so a single step makes it "002", as
        // checked below.
        counters << StringToken(StringToken::AutoIncrement, 1, 3)
                 << StringToken(StringToken::FixedText, "_", {}, QString())
                 << StringToken(StringToken::AutoIncrement, 5, 1);
        data.setClipNameFormat(counters);
        QVERIFY(useTemplate(52, data));
        // This refers to the live list of the current template, which the increment changes in
        // place. The earlier text is therefore copied first, and the reference is not used again
        // once another template is chosen.
        const StringTokenList &format = CustomUI::instance()->configuration().data().clipNameFormat().value();
        const QString before = format.text();
        QVERIFY(channel.autoIncrementStringToken());
        QVERIFY(format.text() != before);
        QCOMPARE(format.at(0).counterString(), QStringLiteral("002"));
        Qorm::CustomMetaDataConfigurationData texts;
        StringTokenList plain;
        plain << StringToken(StringToken::FixedText, "A", {}, QString());
        texts.setClipNameFormat(plain);
        QVERIFY(useTemplate(53, texts));
        // A format made of fixed text has no counter, so having a template is not enough for a
        // true result.
        QVERIFY(!channel.autoIncrementStringToken());
    }

private:
    // A template with the field "reporter" required, and the search fields required.
    static Qorm::CustomMetaDataConfigurationData requiring(const QList<int> &searchFields)
    {
        // Just the search fields are set here. The reporter field is added by useTemplate to
        // whatever data it is given.
        Qorm::CustomMetaDataConfigurationData data;
        QList<Search::Field> fields;
        for (int f : searchFields)
            fields << Search::Field(f);
        data.setRequiredFields(fields);
        return data;
    }

    // Takes the data by value because id, name and fields are filled in here. The field and the
    // template must be stored and offered before the template is chosen, and true is returned only
    // if CustomUI then really shows this id.
    bool useTemplate(int id, Qorm::CustomMetaDataConfigurationData data)
    {
        Qorm::CustomMetaDataFieldData reporter
            = StandInTemplates::field(1, QStringLiteral("field_reporter"), QVariant::String);
        reporter.setRequiredField(true);
        data.setConfigurationID(id);
        data.setName(QStringLiteral("Template %1").arg(id));
        data.setFields({reporter});
        m_templates.service().put(QStringLiteral("custom_metadata_fields"), 1, reporter.toJSON(0).toMap());
        m_templates.service().put(QStringLiteral("custom_metadata_configurations"), id, data.toJSON(0).toMap());
        // The whole list of offered templates is sent each time, so those from earlier tests stay
        // on offer beside the new one.
        m_offered << id;
        m_templates.service().setUserTemplates(m_offered);
        return StandInTemplates::Service::use(id) && CustomUI::instance()->configuration().id() == id;
    }

    Ingest::JobPointer loaded(const Ingest::JobData &data)
    {
        Ingest::JobPointer job(new Ingest::Job);
        m_servers.rest().addJob(jobJSON(data));
        job->setServer(m_servers.proxy());
        if (!job->syncJob(data.jobID()))
            return {};
        return job;
    }

    Ingest::JobPointers loadedJobs(int count)
    {
        Ingest::JobPointers jobs;
        // The running number becomes the scene, so the jobs share a project but have the scenes
        // "0", "1" and so on.
        for (int i = 0; i < count; ++i)
            jobs << loaded(configuringJob(QStringLiteral("Show"), QString::number(i)));
        return jobs;
    }

    // Builds a key below the channel of the current row, such as "ingest/101/tape-prefix". It must
    // match the root a TestChannel uses, and a key kept past the row would point to an old
    // channel.
    Settings::Key channelKey(const QString &path) const
    {
        return Settings::Key(QStringLiteral("ingest/%1/").arg(m_channel) + path);
    }

    // Qt Test runs all functions on one object, so the servers and counters below last for the
    // whole run.
    StandInTemplates::Service m_templates;
    CaptureStandIns::Servers m_servers;
    TestAdminService m_admin;
    Qorm::MediaSpaceData m_news;
    Qorm::MediaSpaceData m_sport;
    Qorm::MediaSpaceData m_dots;
    QList<int> m_offered {4, 5, 6};
    // Starts above the ids that tests pass by hand, 40 and 50 to 53, so generated templates do not
    // collide with them.
    int m_nextTemplate = 60;
    int m_channel = 100;
};

// Provides an application object with an event loop but no GUI, which the waits and signals need.
// The class is declared in a source file, so its generated meta-object code has to be included
// right after.
QTEST_GUILESS_MAIN(TestOutputConfiguration)
#include "tst_outputconfiguration.moc"
