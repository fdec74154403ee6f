// The ingest client's "/ingest" requests against the stand-in, the user's form over HTTPS on the
// port its setting names: what each call sends (verb, exact path and query, body), how it reads
// the reply, and what it leaves in the thread's last error. Retries are off but in one case.
#include "TestIngestServer.h"

#include "MessageCapture.h"

#include "ingest/client/JSONClient.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

#include <functional>
#include <memory>

using Ingest::JSONClient;
using TestHttp::Reply;

namespace {

// The ids are fixed because separate places must agree on them: init() stores the records, call()
// asks for them, and the data functions build the expected paths from them.
const QUuid input1("{1a1a1a1a-0000-4000-8000-000000000001}");
const QUuid input2("{1a1a1a1a-0000-4000-8000-000000000002}");
const QUuid space1("{5a5a5a5a-0000-4000-8000-000000000001}");
const QUuid space2("{5a5a5a5a-0000-4000-8000-000000000002}");
const QUuid output1("{0f0f0f0f-0000-4000-8000-000000000001}");
const QUuid job1("{10b10b10-0000-4000-8000-000000000001}");
// init() stores no job under this id, so requests for it are refused. jobReplies_data() also uses
// it for job "B", where any id that isn't null will do.
const QUuid unknownJob("{10b10b10-0000-4000-8000-0000000000ff}");

// Builds the record through the client's own data class, so the server hands out the field names
// that the client reads. toMap() gives an empty map for anything that isn't one, so this relies on
// toJSON() returning a map.
QVariantMap channelJSON(int id, const QString &name, const QList<QUuid> &inputs)
{
    Ingest::ChannelData channel;
    channel.setDatabaseID(id);
    channel.setServerID(QUuid("{c0c0c0c0-0000-4000-8000-000000000000}"));
    channel.setChannelName(name);
    channel.setInputs(inputs);
    return channel.toJSON().toMap();
}

// Leaves the database id unset. The tables expect the group stored by init() as 1 and the next
// created one as 2, so the numbers come from the server.
QVariantMap groupJSON(const QString &label)
{
    return Ingest::ChannelGroupData(label, QColor(Qt::red), QStringLiteral("%clipname%")).toJSON().toMap();
}

// A single property is enough for sourcesText() to add its "+p". The stored record has it in both
// cases; whether it shows up depends on what the request asks for.
QVariantMap inputJSON(const QUuid &id, const QString &name)
{
    Ingest::Source source(id, QStringLiteral("matrox"), name, 1);
    Ingest::SourceProperty property;
    property.setName(QStringLiteral("gain"));
    source.setProperties({property});
    return source.toJSON().toMap();
}

QVariantMap spaceJSON(const QUuid &uuid, int id, const QString &name)
{
    Qorm::MediaSpaceData space;
    space.setMediaSpaceID(id);
    space.setMediaSpaceUUID(uuid);
    space.setName(name);
    space.setType(Qorm::SpaceTypeNfs);
    return space.toJSON(0).toMap();
}

// The rate comes as a fraction such as "30000/1001". formatId is the text that formatsText()
// prints, so it is what the expected results contain.
QVariantMap outputJSON(const QString &formatId, const QString &rate)
{
    Ingest::OutputFormat format(QStringLiteral("mxf"), formatId, QStringLiteral("Format ") + formatId,
        Media::VideoEncoding(), Media::FrameRate::fromRationalString(rate), false, true, true, false, false, Qorm::MXF);
    return format.toJSON().toMap();
}

QByteArray png(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray bytes;
    // QBuffer writes straight into bytes, so the array has to outlive it; declaring it first sees
    // to that. badReplies_data() later overwrites part of the returned header.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The form of an id used in paths and queries. The error texts of chunkStopSwitchFailures() use
// toString() instead, with braces.
QString stripped(const QUuid &id)
{
    return uuidToStrippedString(id);
}

// Joins one text per record with commas, so that a single comparison checks content, order and
// count: two channels give "1 Cam A,2 Cam B". An empty list gives an empty text, and so does a
// single record whose text is empty, as in the row "getJob, unknown". Callers must name Record,
// since it can't be deduced from a lambda passed for a std::function.
template<class Record>
QString idsOf(const QList<Record> &records, std::function<QString(const Record &)> id)
{
    QStringList ids;
    for (const Record &record : records)
        ids << id(record);
    return ids.join(QLatin1Char(','));
}

// A default channel prints as "-1 " with the trailing blank, which is what the rows expect where
// no channel could be read.
QString channelsText(const QList<Ingest::ChannelData> &channels)
{
    return idsOf<Ingest::ChannelData>(channels, [](const Ingest::ChannelData &c) {
        return QString::number(c.databaseID()) + QLatin1Char(' ') + c.channelName();
    });
}

QString groupsText(const QList<Ingest::ChannelGroupData> &groups)
{
    return idsOf<Ingest::ChannelGroupData>(groups, [](const Ingest::ChannelGroupData &g) {
        return QString::number(g.databaseID()) + QLatin1Char(' ') + g.label();
    });
}

// The "+p" tells the answers of getAllInputs(true) and getAllInputs(false) apart, which list the
// same names.
QString sourcesText(const QList<Ingest::Source> &sources)
{
    return idsOf<Ingest::Source>(sources, [](const Ingest::Source &s) {
        return s.internalName() + (s.properties().isPresent() ? QStringLiteral("+p") : QString());
    });
}

QString spacesText(const QList<Qorm::MediaSpaceData> &spaces)
{
    return idsOf<Qorm::MediaSpaceData>(spaces, [](const Qorm::MediaSpaceData &s) { return s.name(); });
}

QString formatsText(const QList<Ingest::OutputFormat> &formats)
{
    return idsOf<Ingest::OutputFormat>(formats, [](const Ingest::OutputFormat &f) { return f.formatID(); });
}

// Each call returns its result as text so that one column type serves all rows; this fixes the
// spelling of booleans.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Spells out a null timecode, so it can't be mistaken for an empty text. Other values carry their
// rate, as in "10:00:00:00:25/1".
QString timecodeText(const Media::Timecode &timecode)
{
    return timecode.isNull() ? QStringLiteral("null") : timecode.toString(Media::Timecode::FormatWithRate);
}

// A job as the capture configuration builds it: one channel, a name, the user and the password.
Ingest::JobData newJob(const QString &name, int channel = 1)
{
    Ingest::JobData job;
    job.setJobName(name);
    job.setUser(QStringLiteral("ada"));
    // passwordNeverLogged() searches the log for this text, so it has to be one that wouldn't turn
    // up there for another reason.
    job.setPassword(QStringLiteral("Tr0ub4dor&3"));
    // The channel is named by its database id alone; the other fields stay at their defaults.
    Ingest::JobChannelData jobChannel;
    jobChannel.setDatabaseID(channel);
    job.setChannels({jobChannel});
    return job;
}

// Compares jobs by name only, so jobs in one table need different names to be told apart.
QString jobsText(const QList<Ingest::JobData> &jobs)
{
    return idsOf<Ingest::JobData>(jobs, [](const Ingest::JobData &j) { return j.jobName(); });
}

using Call = std::function<QString(JSONClient &)>;

// client() passes no port, so this setting decides where its requests go. portSettings() changes
// the same key for a moment and has to put it back.
const Settings::Key portKey("ingest-rest-port");

} // namespace

// The tables hold plain data, and the code to run for a row is found by name through call(). That
// lets requests(), jobReplies() and badReplies() share one set of calls: the first runs them
// against the server's own records, the other two against a reply prepared for the row. Each row
// gets fresh records from init() and a new client from client().
class TestIngestRest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void requests_data();
    void requests();
    void emptySourceTypeName();
    void jobReplies_data();
    void jobReplies();
    void passwordNeverLogged();
    void chunkStopSwitchFailures_data();
    void chunkStopSwitchFailures();
    void badReplies_data();
    void badReplies();
    void locationList();
    void allOutputsEmptiedOnFailure();
    void portSettings_data();
    void portSettings();
    void retryWaits();

private:
    std::unique_ptr<JSONClient> client() const;
    // The calls of the tables by row name.
    Call call(const QString &name) const;

    TestIngestServer m_server;
    // Kept for the whole run, because each client made by client() connects over HTTPS and has to
    // accept the server's certificate.
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
};

// The order matters: the certificates and the port are read from the TLS server, so it has to be
// running before either is used.
void TestIngestRest::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY2(m_server.startTls(), qPrintable(m_server.tlsServer().errorString()));
    m_trust.reset(new TestHttp::TrustedCertificates(m_server.tlsServer().certificates()));
    // Without this the client would try its default port, and no test server listens there. The
    // value goes to the memory store only.
    Settings::instance()->setValue(portKey, m_server.tlsPort(), Settings::MemoryStore);
}

void TestIngestRest::cleanupTestCase()
{
    // Takes back what initTestCase() set up, so the port and the trusted certificates end with the
    // run.
    Settings::instance()->remove(portKey);
    m_trust.reset();
}

// Runs before every row. Calls such as deleteJob or createChannelGroup change the stored records,
// and the next row must find them as before. The names and numbers here are the ones
// requests_data() expects, so a change here needs one there.
void TestIngestRest::init()
{
    m_server.reset();
    // The only job with a known id and a timecode, so rows that address a job by id use this one.
    m_server.addJob({{"job_id", stripped(job1)}, {"job_type", "user"}, {"user", "ada"}, {"name", "Morning"},
        {"current_timecode", "10:00:00:00:25/1"}, {"channels", QVariantList {QVariantMap {{"channel_id", 1}}}}});
    // No job id is given. getAllJobs drops jobs without one and still has to list "Import", so the
    // server must supply it. The user name contains "&" and blanks to show that the query is
    // encoded.
    m_server.addJob({{"job_type", Ingest::jobTypeToString(Ingest::JobTypeFileIngest)}, {"user", "bo & co"},
        {"name", "Import"}, {"channels", QVariantList {QVariantMap {{"channel_id", 1}}}}});
    // The only job on channel 2, which makes it the whole answer to getJobsByChannel(2).
    m_server.addJob({{"job_type", "user"}, {"user", "ada"}, {"name", "Studio 2"},
        {"channels", QVariantList {QVariantMap {{"channel_id", 2}}}}});
    // Only channel 1 has an input, so asking for its inputs must give "SDI 1" and leave out "SDI
    // 2".
    m_server.setChannels(
        {channelJSON(1, QStringLiteral("Cam A"), {input1}), channelJSON(2, QStringLiteral("Cam B"), {})});
    m_server.addChannelGroup(groupJSON(QStringLiteral("News")));
    // The clip name is part of the request path, so the stored names are found only if "&" and the
    // blank arrive encoded correctly.
    m_server.setGroupClipNames(1, QStringLiteral("a&b c"),
        {QVariantMap {{"channel_id", 1}, {"name", "A001"}}, QVariantMap {{"channel_id", 2}, {"name", "B001"}}});
    // More than 8 bits can hold. The client's answer is expected to be 300 - 256 = 44.
    m_server.setSetting(QStringLiteral("general"), QStringLiteral("channels"), "300");
    m_server.setSetting(QStringLiteral("general"), QStringLiteral("file-based-ingest-enabled"), "true");
    m_server.setSetting(QStringLiteral("general"), QStringLiteral("add-clip-to-project"), "false");
    // There is no such entry for "ndi", which gives getNDIIngestSupported() a setting the server
    // doesn't know.
    m_server.setSetting(QStringLiteral("matrox"), QStringLiteral("enabled"), "true");
    // 64 x 36, so a thumbnail asked for at half the width must come back as 32 x 18.
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(Qt::green);
    m_server.addInput(inputJSON(input1, QStringLiteral("SDI 1")), picture, QStringLiteral("10:00:00:00:25/1"));
    // Stored without picture or timecode, for the row in which the server has no thumbnail to
    // give.
    m_server.addInput(inputJSON(input2, QStringLiteral("SDI 2")));
    m_server.setSourceTypes({QVariantMap {{"name", "NDI A&B"}, {"type", "ndi"}, {"fixed", false}},
        QVariantMap {{"name", "File"}, {"type", "file"}}});
    m_server.setLocations(
        {spaceJSON(space1, 11, QStringLiteral("Media 1")), spaceJSON(space2, 12, QStringLiteral("Media 2"))});
    // The output has one of the two locations and configuration 5 below has the other. An ignored
    // query would return both and be noticed.
    m_server.setOutputLocations(output1, {spaceJSON(space2, 12, QStringLiteral("Media 2"))});
    m_server.setConfigurationLocations(
        5, QStringLiteral("xdcam"), QStringLiteral("mxf"), {spaceJSON(space1, 11, QStringLiteral("Media 1"))});
    // The two rates differ, so a request for 25/1 leaves only the first format, while a request
    // without a rate returns both.
    m_server.setOutputs({outputJSON(stripped(output1), QStringLiteral("25/1")),
        outputJSON(QStringLiteral("dv"), QStringLiteral("30000/1001"))});
    // A fixed clock lets the getQtTime row compare an exact time.
    m_server.setClock(QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0)));
}

// Makes a client from a user name and password, with the port read from the setting. Retries are
// off so that a failing row costs one request and no waiting; requests() relies on this when it
// counts. retryWaits() turns them on again for its own client.
std::unique_ptr<JSONClient> TestIngestRest::client() const
{
    std::unique_ptr<JSONClient> client(
        new JSONClient(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("secret")));
    client->setRetryEnabled(false);
    client->setTimeout(5);
    return client;
}

// Finds the code for a row by its name. The map is built on first use and then shared, which works
// because the lambdas capture nothing and use only the constants above. An unknown name gives an
// empty function; the tests check for that before they run it. A new row in requests_data() needs
// an entry here under exactly the same name.
Call TestIngestRest::call(const QString &name) const
{
    static const QHash<QString, Call> calls = {
        {"createJob",
            [](JSONClient &c) {
                // The new id can't be known beforehand, so the result is "1" when it is neither
                // null nor the id of the job already stored, and "0" otherwise.
                const QUuid id = c.createJob(newJob("Evening"));
                return QString::number(!id.isNull() && id != job1);
            }},
        {"updateJob",
            [](JSONClient &c) {
                // Has to be built just like lateJob in requests_data(), since the body sent is
                // compared byte for byte with that one.
                Ingest::JobData job = newJob("Morning, late");
                job.setJobID(job1);
                return boolText(c.updateJob(job));
            }},
        {"getJob", [](JSONClient &c) { return jobsText({c.getJob(job1)}); }},
        {"getJob, unknown", [](JSONClient &c) { return jobsText({c.getJob(unknownJob)}); }},
        {"getAllJobs", [](JSONClient &c) { return jobsText(c.getAllJobs()); }},
        {"getJobsByUser, a name with & and blank", [](JSONClient &c) { return jobsText(c.getJobsByUser("bo & co")); }},
        {"getJobsByType, file ingest",
            [](JSONClient &c) { return jobsText(c.getJobsByType(Ingest::JobTypeFileIngest)); }},
        {"getJobsByChannel 2", [](JSONClient &c) { return jobsText(c.getJobsByChannel(2)); }},
        {"startJob", [](JSONClient &c) { return boolText(c.startJob(job1)); }},
        {"startJob, unknown", [](JSONClient &c) { return boolText(c.startJob(unknownJob)); }},
        {"chunkJob at 10:00:00:00",
            [](JSONClient &c) {
                // The rate is part of the timecode and goes out with it, so the expected body ends
                // in "25/1".
                return boolText(c.chunkJob(job1, Media::Timecode(10, 0, 0, 0, Media::FrameRate(25, 1, false))));
            }},
        {"chunkJob now", [](JSONClient &c) { return boolText(c.chunkJob(job1, Media::Timecode())); }},
        {"stopJob", [](JSONClient &c) { return boolText(c.stopJob(job1)); }},
        {"switchCamera 3", [](JSONClient &c) { return boolText(c.switchCamera(job1, 3)); }},
        {"getJobTimecode", [](JSONClient &c) { return timecodeText(c.getJobTimecode(job1)); }},
        {"deleteJob", [](JSONClient &c) { return boolText(c.deleteJob(job1)); }},
        {"deleteJob, unknown", [](JSONClient &c) { return boolText(c.deleteJob(unknownJob)); }},
        {"getAllChannels", [](JSONClient &c) { return channelsText(c.getAllChannels()); }},
        {"getChannel 2", [](JSONClient &c) { return channelsText({c.getChannel(2)}); }},
        {"getChannel 9, unknown", [](JSONClient &c) { return channelsText({c.getChannel(9)}); }},
        {"createChannelGroup",
            [](JSONClient &c) {
                // Returns the number given to the new group. It is 2 in requests(), as init() has
                // already stored group 1.
                return QString::number(c.createChannelGroup(Ingest::ChannelGroupData("Sport", Qt::blue, "S%n")));
            }},
        {"getAllChannelGroups", [](JSONClient &c) { return groupsText(c.getAllChannelGroups()); }},
        {"getChannelGroup 1", [](JSONClient &c) { return groupsText({c.getChannelGroup(1)}); }},
        {"getClipNamesForChannelGroup, name with & and blank",
            [](JSONClient &c) {
                // Joins channel and name with a colon, giving "1:A001,2:B001" for the stored
                // names.
                return idsOf<Ingest::ChannelGroupClipData>(
                    c.getClipNamesForChannelGroup(1, "a&b c"), [](const Ingest::ChannelGroupClipData &d) {
                        return QString::number(d.channelID()) + ":" + d.clipName();
                    });
            }},
        {"updateChannelGroup 1",
            [](JSONClient &c) {
                // The id picks the path and is also part of the body, so this must match the
                // record named late in requests_data().
                Ingest::ChannelGroupData group("Late news", Qt::red, "%clipname%");
                group.setDatabaseID(1);
                return boolText(c.updateChannelGroup(group));
            }},
        {"deleteChannelGroup 1", [](JSONClient &c) { return boolText(c.deleteChannelGroup(1)); }},
        {"deleteChannelGroup 7, unknown", [](JSONClient &c) { return boolText(c.deleteChannelGroup(7)); }},
        {"setNumberOfChannels 4", [](JSONClient &c) { return boolText(c.setNumberOfChannels(4)); }},
        {"getNumberOfChannels, 300 kept to 8 bits",
            [](JSONClient &c) { return QString::number(c.getNumberOfChannels()); }},
        {"setFileIngestEnabled", [](JSONClient &c) { return boolText(c.setFileIngestEnabled(true)); }},
        {"getFileIngestEnabled", [](JSONClient &c) { return boolText(c.getFileIngestEnabled()); }},
        {"setAddClipToProjectEnabled", [](JSONClient &c) { return boolText(c.setAddClipToProjectEnabled(false)); }},
        {"getAddClipToProjectEnabled", [](JSONClient &c) { return boolText(c.getAddClipToProjectEnabled()); }},
        {"getSDIIngestSupported", [](JSONClient &c) { return boolText(c.getSDIIngestSupported()); }},
        {"getNDIIngestSupported, never set", [](JSONClient &c) { return boolText(c.getNDIIngestSupported()); }},
        {"getAllInputs", [](JSONClient &c) { return sourcesText(c.getAllInputs(false)); }},
        {"getAllInputs with properties", [](JSONClient &c) { return sourcesText(c.getAllInputs(true)); }},
        {"getInputs of channel 1", [](JSONClient &c) { return sourcesText(c.getInputs(1)); }},
        {"getInput", [](JSONClient &c) { return sourcesText({c.getInput(input2, false)}); }},
        {"getInput with properties", [](JSONClient &c) { return sourcesText({c.getInput(input1, true)}); }},
        {"getInputThumbnail, width 0",
            [](JSONClient &c) {
                // Width 0 stands for no wish: the query has no width and the picture comes in its
                // stored size.
                const QImage image = c.getInputThumbnail(input1, 0);
                return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
            }},
        {"getInputThumbnailWithTimecode, width 32",
            [](JSONClient &c) {
                // The reply yields a pair. Both halves go into one text, so a right picture with a
                // wrong timecode still fails the row.
                const auto thumbnail = c.getInputThumbnailWithTimecode(input1, 32);
                return QStringLiteral("%1x%2 ").arg(thumbnail.first.width()).arg(thumbnail.first.height())
                    + timecodeText(thumbnail.second);
            }},
        {"getInputThumbnail, no picture",
            [](JSONClient &c) { return QString::number(c.getInputThumbnail(input2, 0).isNull()); }},
        {"getInputTimecode",
            [](JSONClient &c) { return timecodeText(c.getInputTimecode(input1, Media::FrameRate(25, 1, false))); }},
        {"getSourceConfigurationData, name with & and blank",
            [](JSONClient &c) { return c.getSourceConfigurationData("NDI A&B").name(); }},
        {"getSourceConfigurationData, unknown",
            [](JSONClient &c) { return c.getSourceConfigurationData("SDI").name(); }},
        {"allSourceConfigurationData",
            [](JSONClient &c) {
                return idsOf<Ingest::SourceConfigurationData>(
                    c.allSourceConfigurationData(), [](const Ingest::SourceConfigurationData &d) { return d.name(); });
            }},
        {"addInputSource",
            [](JSONClient &c) {
                Ingest::SourceConfigurationData type;
                // An empty property list is included because the same map builds the expected body
                // in requests_data().
                type.fromJSON(QVariantMap {{"name", "NDI A&B"}, {"type", "ndi"}, {"properties", QVariantList()}});
                return c.addInputSource(type).internalName();
            }},
        {"removeInputSource", [](JSONClient &c) { return boolText(c.removeInputSource(input2)); }},
        {"updateInputSourceSetting, no properties",
            [](JSONClient &c) { return boolText(c.updateInputSourceSetting(input1, {})); }},
        {"getAllLocations", [](JSONClient &c) { return spacesText(c.getAllLocations()); }},
        {"getLocations by type", [](JSONClient &c) { return spacesText(c.getLocations(Qorm::SpaceTypeNfs)); }},
        {"getLocations, no configuration nor codec",
            [](JSONClient &c) { return spacesText(c.getLocations(0, Qorm::CodecData())); }},
        {"getLocations of configuration 5 and a codec",
            [](JSONClient &c) { return spacesText(c.getLocations(5, Qorm::CodecData("xdcam", "mxf"))); }},
        {"getLocation", [](JSONClient &c) { return spacesText({c.getLocation(space2)}); }},
        {"getLocationsForOutput", [](JSONClient &c) { return spacesText(c.getLocationsForOutput(output1)); }},
        {"getAllOutputs",
            [](JSONClient &c) {
                // The list already holds one record. The expected count of 2 and the two names
                // show that the call replaces the content; appending would leave three.
                QList<Ingest::OutputFormat> formats {Ingest::OutputFormat()};
                const int size = c.getAllOutputs(formats);
                return QString::number(size) + QLatin1Char(' ') + formatsText(formats);
            }},
        {"getOutput", [](JSONClient &c) { return formatsText({c.getOutput(output1)}); }},
        {"getOutputs, nothing given",
            [](JSONClient &c) {
                // Zero and null arguments are left out of the query, whereas the three booleans
                // are sent even when false.
                return formatsText(
                    c.getOutputs(0, QUuid(), Media::FrameRate(), Qorm::Wrapper(0), 0, false, false, false));
            }},
        {"getOutputs, all given",
            [](JSONClient &c) {
                return formatsText(
                    c.getOutputs(3, input1, Media::FrameRate(25, 1, false), Qorm::MXF, 7, true, false, true));
            }},
        {"getQtTime", [](JSONClient &c) { return c.getQtTime(QUuid()).toString(Qt::ISODate); }},
        {"getTimecode of a source", [](JSONClient &c) { return timecodeText(c.getTimecode(input1)); }},
        {"getTimecode, no source", [](JSONClient &c) { return timecodeText(c.getTimecode(QUuid())); }},
    };
    // value() returns an empty function for a name that isn't in the map, and running that would
    // throw, hence the callers' check.
    return calls.value(name);
}

// Each row name must be a key of call(). The expected result is the text that call returns, and
// the error column holds only the beginning of the message, so a row can leave out the id or the
// details that follow.
void TestIngestRest::requests_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("target"); // path and query as sent
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error"); // the last error's beginning; empty: none

    // Stands both for an empty body and for a request that names no Accept type.
    const QByteArray none;
    const QString i1 = stripped(input1);
    const QString i2 = stripped(input2);
    const QString qvariant = QString::fromLatin1(Util::QVariantContentType);
    // The expected body comes from the same class the client uses. The row therefore shows that
    // the whole record is sent unchanged; it wouldn't notice a renamed field, because both sides
    // would change.
    const QByteArray sport = JSON::VariantToJSON(Ingest::ChannelGroupData("Sport", Qt::blue, "S%n").toJSON());
    Ingest::ChannelGroupData late("Late news", Qt::red, "%clipname%");
    late.setDatabaseID(1);

    const QString j1 = stripped(job1);
    // The job goes out with no id of its own; the reply supplies it.
    QTest::newRow("createJob") << QByteArray("POST") << "/ingest/jobs"
                               << JSON::VariantToJSON(newJob("Evening").toJSON()) << none << "1" << QString();
    // The id is set before toJSON() is called, since the body has to carry it as well as the path.
    Ingest::JobData lateJob = newJob("Morning, late");
    lateJob.setJobID(job1);
    QTest::newRow("updateJob") << QByteArray("PUT") << "/ingest/jobs/" + j1 << JSON::VariantToJSON(lateJob.toJSON())
                               << none << "true" << QString();
    QTest::newRow("getJob") << QByteArray("GET") << "/ingest/jobs/" + j1 << none << none << "Morning" << QString();
    // A refused request gives a default job, whose empty name makes the result empty. Only the
    // error tells this apart from a job without a name.
    QTest::newRow("getJob, unknown") << QByteArray("GET") << "/ingest/jobs/" + stripped(unknownJob) << none << none
                                     << QString() << "GET '/ingest/jobs/";
    QTest::newRow("getAllJobs") << QByteArray("GET") << "/ingest/jobs" << none << none << "Morning,Import,Studio 2"
                                << QString();
    // The blank becomes %20 and "&" becomes %26. Sent as it is, "&" would end the value after "bo
    // " and the server would look for another user.
    QTest::newRow("getJobsByUser, a name with & and blank")
        << QByteArray("GET") << "/ingest/jobs/all?username=bo%20%26%20co" << none << none << "Import" << QString();
    // This filter goes to "/ingest/jobs", while the one by user goes to "/ingest/jobs/all".
    QTest::newRow("getJobsByType, file ingest")
        << QByteArray("GET") << "/ingest/jobs?job_type=file" << none << none << "Import" << QString();
    QTest::newRow("getJobsByChannel 2") << QByteArray("GET") << "/ingest/jobs?channel_id=2" << none << none
                                        << "Studio 2" << QString();
    QTest::newRow("startJob") << QByteArray("PUT") << "/ingest/jobs/" + j1 + "/start" << none << none << "true"
                              << QString();
    // A refusal has to show in two ways: the call returns false and the last error names the
    // request.
    QTest::newRow("startJob, unknown") << QByteArray("PUT") << "/ingest/jobs/" + stripped(unknownJob) + "/start" << none
                                       << none << "false"
                                       << "PUT '/ingest/jobs/";
    // The body repeats the timecode with its rate, so the server needn't know the rate of the
    // source.
    QTest::newRow("chunkJob at 10:00:00:00")
        << QByteArray("PUT") << "/ingest/jobs/" + j1 + "/chunk" << QByteArray(R"({"at":"10:00:00:00:25/1"})") << none
        << "true" << QString();
    // A null timecode means now and sends no body at all, rather than an empty object.
    QTest::newRow("chunkJob now") << QByteArray("PUT") << "/ingest/jobs/" + j1 + "/chunk" << none << none << "true"
                                  << QString();
    QTest::newRow("stopJob") << QByteArray("PUT") << "/ingest/jobs/" + j1 + "/stop" << none << none << "true"
                             << QString();
    // The camera number is the last part of the path, so the request has no body.
    QTest::newRow("switchCamera 3") << QByteArray("PUT") << "/ingest/jobs/" + j1 + "/switchcamera/3" << none << none
                                    << "true" << QString();
    QTest::newRow("getJobTimecode") << QByteArray("GET") << "/ingest/jobs/" + j1 + "/timecode" << none << none
                                    << "10:00:00:00:25/1" << QString();
    QTest::newRow("deleteJob") << QByteArray("DELETE") << "/ingest/jobs/" + j1 << none << none << "true" << QString();
    QTest::newRow("deleteJob, unknown") << QByteArray("DELETE") << "/ingest/jobs/" + stripped(unknownJob) << none
                                        << none << "false"
                                        << "DELETE '/ingest/jobs/";

    QTest::newRow("getAllChannels") << QByteArray("GET") << "/ingest/channels" << none << none << "1 Cam A,2 Cam B"
                                    << QString();
    QTest::newRow("getChannel 2") << QByteArray("GET") << "/ingest/channels/2" << none << none << "2 Cam B"
                                  << QString();
    // The result "-1 " is how channelsText() prints a default channel, since the server knows only
    // channels 1 and 2.
    QTest::newRow("getChannel 9, unknown") << QByteArray("GET") << "/ingest/channels/9" << none << none << "-1 "
                                           << "GET '/ingest/channels/9' failed.";
    // The result is the id from the reply: group 1 exists already, so the new one is 2.
    QTest::newRow("createChannelGroup") << QByteArray("POST") << "/ingest/channels/groups" << sport << none << "2"
                                        << QString();
    QTest::newRow("getAllChannelGroups") << QByteArray("GET") << "/ingest/channels/groups" << none << none << "1 News"
                                         << QString();
    QTest::newRow("getChannelGroup 1") << QByteArray("GET") << "/ingest/channels/groups/1" << none << none << "1 News"
                                       << QString();
    // Here the name is part of the path, yet it is encoded just as in a query: "a&b c" becomes
    // a%26b%20c.
    QTest::newRow("getClipNamesForChannelGroup, name with & and blank")
        << QByteArray("GET") << "/ingest/channels/groups/1/name/a%26b%20c" << none << none << "1:A001,2:B001"
        << QString();
    QTest::newRow("updateChannelGroup 1") << QByteArray("PUT") << "/ingest/channels/groups/1"
                                          << JSON::VariantToJSON(late.toJSON()) << none << "true" << QString();
    QTest::newRow("deleteChannelGroup 1")
        << QByteArray("DELETE") << "/ingest/channels/groups/1" << none << none << "true" << QString();
    QTest::newRow("deleteChannelGroup 7, unknown")
        << QByteArray("DELETE") << "/ingest/channels/groups/7" << none << none << "false"
        << "DELETE '/ingest/channels/groups/7' failed.";

    QTest::newRow("setNumberOfChannels 4")
        << QByteArray("PUT") << "/ingest/settings/general/channels" << QByteArray("4") << none << "true" << QString();
    // 300 is 256 + 44, and the low 8 bits keep 44. No error is expected, so a caller sees nothing
    // of the cut.
    QTest::newRow("getNumberOfChannels, 300 kept to 8 bits")
        << QByteArray("GET") << "/ingest/settings/general/channels" << none << none << "44" << QString();
    QTest::newRow("setFileIngestEnabled") << QByteArray("PUT") << "/ingest/settings/general/file-based-ingest-enabled"
                                          << QByteArray("true") << none << "true" << QString();
    QTest::newRow("getFileIngestEnabled") << QByteArray("GET") << "/ingest/settings/general/file-based-ingest-enabled"
                                          << none << none << "true" << QString();
    // The body is the value being set; the "true" in the result says that the request succeeded.
    QTest::newRow("setAddClipToProjectEnabled") << QByteArray("PUT") << "/ingest/settings/general/add-clip-to-project"
                                                << QByteArray("false") << none << "true" << QString();
    QTest::newRow("getAddClipToProjectEnabled")
        << QByteArray("GET") << "/ingest/settings/general/add-clip-to-project" << none << none << "false" << QString();
    QTest::newRow("getSDIIngestSupported")
        << QByteArray("GET") << "/ingest/settings/matrox/enabled" << none << none << "true" << QString();
    // An unknown setting reads as false but also leaves an error. That error is all that separates
    // it from a setting that is switched off, as in the getAddClipToProjectEnabled row.
    QTest::newRow("getNDIIngestSupported, never set")
        << QByteArray("GET") << "/ingest/settings/ndi/enabled" << none << none << "false"
        << "GET '/ingest/settings/ndi/enabled' failed.";

    QTest::newRow("getAllInputs") << QByteArray("GET") << "/ingest/inputs" << none << none << "SDI 1,SDI 2"
                                  << QString();
    // Both inputs must now show "+p", while the row above gets the same inputs without it.
    QTest::newRow("getAllInputs with properties")
        << QByteArray("GET") << "/ingest/inputs?properties=true" << none << none << "SDI 1+p,SDI 2+p" << QString();
    QTest::newRow("getInputs of channel 1")
        << QByteArray("GET") << "/ingest/inputs?channel_id=1" << none << none << "SDI 1" << QString();
    QTest::newRow("getInput") << QByteArray("GET") << "/ingest/inputs/" + i2 << none << none << "SDI 2" << QString();
    QTest::newRow("getInput with properties")
        << QByteArray("GET") << "/ingest/inputs/" + i1 + "?properties=true" << none << none << "SDI 1+p" << QString();
    QTest::newRow("getInputThumbnail, width 0")
        << QByteArray("GET") << "/ingest/inputs/" + i1 + "/thumbnail" << none << none << "64x36" << QString();
    // The height follows from the stored picture: 36 * 32 / 64 = 18. The timecode is asked for in
    // the query and arrives with the same reply, so there is no second request.
    QTest::newRow("getInputThumbnailWithTimecode, width 32")
        << QByteArray("GET") << "/ingest/inputs/" + i1 + "/thumbnail?width=32&include_timecode=true" << none << none
        << "32x18 10:00:00:00:25/1" << QString();
    // The "1" says that the image is null. The error names the request because the server refused
    // it; badReplies() covers a successful reply that holds no picture.
    QTest::newRow("getInputThumbnail, no picture")
        << QByteArray("GET") << "/ingest/inputs/" + i2 + "/thumbnail" << none << none << "1"
        << "GET '/ingest/inputs/";
    QTest::newRow("getInputTimecode") << QByteArray("GET") << "/ingest/inputs/" + i1 + "/timecode" << none << none
                                      << "10:00:00:00:25/1" << QString();
    QTest::newRow("getSourceConfigurationData, name with & and blank")
        << QByteArray("GET") << "/ingest/inputs/types?name=NDI%20A%26B" << none << none << "NDI A&B" << QString();
    // No stored type has this name, so a default record with an empty name comes back, together
    // with an error.
    QTest::newRow("getSourceConfigurationData, unknown") << QByteArray("GET") << "/ingest/inputs/types?name=SDI" << none
                                                         << none << QString() << "GET '/ingest/inputs/types";
    QTest::newRow("allSourceConfigurationData")
        << QByteArray("GET") << "/ingest/inputs/types" << none << none << "NDI A&B,File" << QString();
    // Built from the same map as in call(), as the two bodies are compared byte for byte.
    Ingest::SourceConfigurationData type;
    type.fromJSON(QVariantMap {{"name", "NDI A&B"}, {"type", "ndi"}, {"properties", QVariantList()}});
    QTest::newRow("addInputSource") << QByteArray("POST") << "/ingest/inputs" << JSON::VariantToJSON(type.toJSON())
                                    << none << "NDI A&B" << QString();
    QTest::newRow("removeInputSource") << QByteArray("DELETE") << "/ingest/inputs/" + i2 << none << none << "true"
                                       << QString();
    // An empty list is sent as "[]" with a content type, not left out like an absent timecode in
    // "chunkJob now".
    QTest::newRow("updateInputSourceSetting, no properties")
        << QByteArray("PUT") << "/ingest/inputs/" + i1 << QByteArray("[]") << none << "true" << QString();

    QTest::newRow("getAllLocations") << QByteArray("GET") << "/ingest/locations" << none << none << "Media 1,Media 2"
                                     << QString();
    QTest::newRow("getLocations by type")
        << QByteArray("GET") << "/ingest/locations?type=" + Qorm::stringFromType(Qorm::SpaceTypeNfs) << none << none
        << "Media 1,Media 2" << QString();
    // The same path as getAllLocations, but this overload asks for the data stream in its Accept
    // header. Configuration 0 and an empty codec add nothing to the query.
    QTest::newRow("getLocations, no configuration nor codec")
        << QByteArray("GET") << "/ingest/locations" << none << QByteArray(Util::QVariantContentType)
        << "Media 1,Media 2" << QString();
    // The server holds only "Media 1" for this combination, so a lost parameter would show in the
    // result. The codec comes before the container, as in CodecData's arguments.
    QTest::newRow("getLocations of configuration 5 and a codec")
        << QByteArray("GET") << "/ingest/locations?configuration_id=5&codec=xdcam&container=mxf" << none
        << QByteArray(Util::QVariantContentType) << "Media 1" << QString();
    QTest::newRow("getLocation") << QByteArray("GET") << "/ingest/locations/" + stripped(space2) << none << none
                                 << "Media 2" << QString();
    QTest::newRow("getLocationsForOutput") << QByteArray("GET") << "/ingest/locations?output_id=" + stripped(output1)
                                           << none << none << "Media 2" << QString();
    // The leading 2 is the returned count, which has to agree with the formats listed after it.
    QTest::newRow("getAllOutputs") << QByteArray("GET") << "/ingest/outputs" << none << none
                                   << "2 " + stripped(output1) + ",dv" << QString();
    QTest::newRow("getOutput") << QByteArray("GET") << "/ingest/outputs/" + stripped(output1) << none << none
                               << stripped(output1) << QString();
    // Both formats are returned because no rate is asked for. In the row that follows, the slash
    // of the rate is sent as %2F and the 29.97 format drops out.
    QTest::newRow("getOutputs, nothing given")
        << QByteArray("GET") << "/ingest/outputs?allow_down_scaling=false&allow_up_scaling=false&allow_ip_convert=false"
        << none << none << stripped(output1) + ",dv" << QString();
    // The up-scaling argument comes first, the down-scaling item first in the query.
    QTest::newRow("getOutputs, all given") << QByteArray("GET")
                                           << "/ingest/outputs?channel_id=3&input_id=" + i1
            + "&frame_rate=25%2F1&wrapper=" + Qorm::wrapperToInternalName(Qorm::MXF)
            + "&configuration_id=7&allow_down_scaling=false&allow_up_scaling=true&allow_ip_convert=true"
                                           << none << none << stripped(output1) << QString();
    QTest::newRow("getQtTime") << QByteArray("GET") << "/ingest/timecode" << none << none << "2024-01-31T12:00:00"
                               << QString();
    QTest::newRow("getTimecode of a source")
        << QByteArray("GET") << "/ingest/timecode?source=" + i1 << none << none << "10:00:00:00:25/1" << QString();
    // The request is the same as in the getQtTime row, so the reply is a clock time. That can't be
    // read as a timecode, and the result is null without an error.
    QTest::newRow("getTimecode, no source")
        << QByteArray("GET") << "/ingest/timecode" << none << none << "null" << QString();
}

// Runs one call and then checks it from both ends: what the client returned and what the server
// received. The error is read last, from the same thread, and no other client call comes in
// between that could change it.
void TestIngestRest::requests()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, target);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, accept);
    QFETCH(QString, result);
    QFETCH(QString, error);

    // The row's name is also the key of the call. A misspelt name ends the row here instead of
    // throwing later.
    const Call run = call(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(run);
    const auto ingest = client();
    QCOMPARE(run(*ingest), result);

    // Exactly one request: no retry, and no extra question asked before or after the real one.
    const QList<TestHttp::Request> requests = m_server.ingestRequests();
    QCOMPARE(requests.size(), 1);
    // Refers into the list above, which is const and lives to the end of the function.
    const TestHttp::Request &request = requests.first();
    QCOMPARE(request.method, verb);
    // The question mark is added only if there is a query, so a row without one also shows that no
    // stray "?" parameters were sent.
    QCOMPARE(request.path + (request.query.isEmpty() ? QString() : QLatin1Char('?') + request.query), target);
    QCOMPARE(request.body, body);
    // Bodies go out and come back as JSON unless a GET asks for another type.
    if (verb == "GET")
        QCOMPARE(request.header("Accept"), accept);
    QVERIFY(request.secure);
    // The user's credentials go with every request.
    QCOMPARE(request.header("Authorization"), "Basic " + QByteArray("ada:secret").toBase64());
    // A request without a body, such as stopJob, isn't held to any content type.
    if (!body.isEmpty())
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    if (error.isEmpty())
        QVERIFY2(!ingest->didError(), qPrintable(ingest->getError()));
    else
        QVERIFY2(ingest->getError().startsWith(error), qPrintable(ingest->getError()));
}

// An empty name must be turned away before a request is made. A failure is caused first, so that
// the test can see whether the second call touches the last error.
void TestIngestRest::emptySourceTypeName()
{
    const auto ingest = client();
    // init() stores one group, so 42 is unknown and the call leaves an error behind.
    QVERIFY(!ingest->getChannelGroup(42).isValid());
    const QString earlier = ingest->getError();
    QVERIFY(!earlier.isEmpty());
    QCOMPARE(ingest->getSourceConfigurationData(QString()).name(), QString());
    // The one request belongs to getChannelGroup; the empty name adds none.
    QCOMPARE(m_server.ingestRequests().size(), 1);
    // No scope was opened, so the earlier failure stays.
    QCOMPARE(ingest->getError(), earlier);
}

// Each row pairs a call with a reply that the server wouldn't give by itself. Lists drop what they
// can't use and go on, whereas a reply of the wrong kind as a whole is an error.
void TestIngestRest::jobReplies_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    Ingest::JobData a = newJob("A");
    a.setJobID(job1);
    Ingest::JobData b = newJob("B");
    b.setJobID(unknownJob);
    // The middle element is a text. It has to be skipped without an error and without losing the
    // job behind it.
    const QByteArray two = JSON::VariantToJSON(QVariantList {a.toJSON(), QStringLiteral("not a job"), b.toJSON()});
    // Two ways to have no usable id: the field is absent here and holds text that is no id in
    // badId. Both jobs must be dropped.
    const QVariantMap noId = newJob("C").toJSON().toMap();
    QVariantMap badId = noId;
    badId.insert(QStringLiteral("job_id"), QStringLiteral("not an id"));
    // The server said 201 but the id can't be read: the result is a null id, shown as "0", and no
    // error. A caller of createJob has to check the id as well as the error.
    QTest::newRow("created: an object, no id") << "createJob"
                                               << "/jobs" << QByteArray(R"({"job_id": "x"})") << "0" << QString();
    QTest::newRow("created: a number") << "createJob"
                                       << "/jobs" << QByteArray("17") << "0" << QString();
    QTest::newRow("list: one element no job") << "getAllJobs"
                                              << "/jobs" << two << "A,B" << QString();
    QTest::newRow("list: jobs without an id are dropped")
        << "getAllJobs"
        << "/jobs" << JSON::VariantToJSON(QVariantList {QVariantMap(), a.toJSON(), noId, badId}) << "A" << QString();
    // A million elements without an id keep no job.
    QByteArray million = "[" + QByteArray("{},").repeated(1000000);
    // repeated() leaves a comma after the last element, which JSON doesn't allow, so it is cut
    // before the bracket is closed. At 3 bytes an element the reply is about 3 MB.
    million.chop(1);
    million += "]";
    QTest::newRow("list: a million elements without an id") << "getAllJobs"
                                                            << "/jobs" << million << QString() << QString();
    QTest::newRow("jobs by user: without an id")
        << "getJobsByUser, a name with & and blank"
        << "/jobs/all" << JSON::VariantToJSON(QVariantList {noId, b.toJSON()}) << "B" << QString();
    // A single job isn't taken for a list of one. The reverse case, a list where one job is
    // expected, is refused in the next row.
    QTest::newRow("list: an object") << "getAllJobs"
                                     << "/jobs" << QByteArray(R"({"name": "A"})") << QString() << "Invalid reply";
    QTest::newRow("job: a list") << "getJob"
                                 << "/jobs/" + stripped(job1) << two << QString() << "Invalid reply";
    // A name that breaks off is not used in part: the whole reply counts as invalid and the result
    // is empty.
    QTest::newRow("job: truncated") << "getJob"
                                    << "/jobs/" + stripped(job1) << QByteArray(R"({"name": "Mor)") << QString()
                                    << "Invalid reply";
    // A password that claims to be 2 GB uncompressed reads as none.
    const QByteArray hugePassword = QByteArray::fromHex("7fffffff789c030000000001").toBase64();
    // Only the password is given up. The name is still read and no error is set.
    QTest::newRow("job: huge claimed password")
        << "getJob"
        << "/jobs/" + stripped(job1) << QByteArray(R"({"name": "Morning", "password": ")") + hugePassword + "\"}"
        << "Morning" << QString();
    // An object in place of the text gives a null timecode, again without an error.
    QTest::newRow("timecode: no text") << "getJobTimecode"
                                       << "/jobs/" + stripped(job1) + "/timecode" << QByteArray(R"({"at": 1})")
                                       << "null" << QString();
    // Job timecodes must bring their own rate. getInputTimecode() is handed a rate by its caller
    // and therefore accepts such bare text, as a row in badReplies_data() shows.
    QTest::newRow("timecode: no rate") << "getJobTimecode"
                                       << "/jobs/" + stripped(job1) + "/timecode" << QByteArray(R"("10:00:00:00")")
                                       << "null" << QString();
}

void TestIngestRest::jobReplies()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, result);
    QFETCH(QString, error);

    // createJob is the only POST in this table. Its success status is 201, the others' is 200;
    // fail() serves here to plant a successful reply.
    const bool post = call == QLatin1String("createJob");
    m_server.fail(post ? "POST" : "GET", path, Reply::json(reply, post ? 201 : 200));
    // The local variable hides the member function of the same name, hence this->.
    const Call run = this->call(call);
    QVERIFY(run);
    const auto ingest = client();
    // The full error text is compared in this test, not just its beginning, so "Invalid reply"
    // must stand alone.
    QCOMPARE(run(*ingest), result);
    if (error.isEmpty())
        QVERIFY2(!ingest->didError(), qPrintable(ingest->getError()));
    else
        QCOMPARE(ingest->getError(), error);
}

// Sends the job through each kind of job request with logging on, then searches everything that
// was logged for the password in several forms.
void TestIngestRest::passwordNeverLogged()
{
    const Ingest::JobData job = newJob("Evening");
    // The job's password as typed and in Base64, the client's own password, and the user and
    // password as the Authorization header encodes them. A log line could give away any of the
    // four.
    const QStringList secrets {job.password(), job.passwordBase64(), QStringLiteral("secret"),
        QString::fromLatin1(QByteArray("ada:secret").toBase64())};
    // Debug messages may be filtered out by default; without this rule the search could pass
    // simply because little was logged.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    // A failing QVERIFY returns from the function at once, and the guard still puts the filter
    // back for the tests that follow.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // Declared outside the block so that the texts outlast the capture object.
    QStringList lines;
    {
        MessageCapture messages(MessageCapture::Swallow);
        const auto ingest = client();
        ingest->enabledLogging(true);
        const QUuid id = ingest->createJob(job);
        QVERIFY(!id.isNull());
        // The update carries the password a second time, now with the id the server gave.
        Ingest::JobData stored = job;
        stored.setJobID(id);
        QVERIFY(ingest->updateJob(stored));
        // The password comes back intact, so it really travelled in both directions and could have
        // been logged in either.
        QCOMPARE(ingest->getJob(id).password(), job.password());
        // The three jobs from init() and the new one.
        QCOMPARE(ingest->getAllJobs().size(), 4);
        QVERIFY(!ingest->getJobsByUser(QStringLiteral("ada")).isEmpty());
        QVERIFY(ingest->startJob(id));
        QVERIFY(ingest->chunkJob(id, Media::Timecode()));
        QVERIFY(ingest->stopJob(id));
        QVERIFY(ingest->deleteJob(id));
        // A server that echoes the job in its refusal.
        m_server.fail("POST", QStringLiteral("/jobs"), Reply::json(JSON::VariantToJSON(job.toJSON()), 500));
        // The reply to this request contains the whole job, so an error text that quotes the reply
        // would contain the password too.
        QVERIFY(ingest->createJob(job).isNull());
        QVERIFY(ingest->didError());
        lines = messages.texts(QtDebugMsg) + messages.texts(QtInfoMsg) + messages.texts(QtWarningMsg)
            + messages.texts(QtCriticalMsg);
        // The last error isn't a log line, but callers are likely to show or log it, so it is
        // searched as well.
        lines << ingest->getError();
    }
    // With nothing captured the loops below would pass without checking anything. This and the
    // next line make sure that the client's messages were really seen.
    QVERIFY(lines.size() > 10);
    QVERIFY(lines.filter(QStringLiteral("Ingest::JSONClient: createJob")).size() >= 1);
    // qAsConst keeps the range loop from detaching the list, which would copy it.
    for (const QString &line : qAsConst(lines)) {
        for (const QString &secret : secrets)
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

// For these three calls the server's own text becomes the error, behind a fixed beginning and the
// job's id.
void TestIngestRest::chunkStopSwitchFailures_data()
{
    QTest::addColumn<int>("action"); // 0 chunk, 1 stop, 2 switch camera
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error");

    // The error text shows the id with braces, while the path uses the bare form below, so both
    // are needed.
    const QString braces = job1.toString();
    const QString j1 = stripped(job1);
    QTest::newRow("chunk, 409 busy") << 0 << "/jobs/" + j1 + "/chunk" << 409 << QByteArray("busy")
                                     << "Failed to chunk job: " + braces + ": busy";
    QTest::newRow("stop, 500 busy") << 1 << "/jobs/" + j1 + "/stop" << 500 << QByteArray("busy")
                                    << "Failed to stop job: " + braces + ": busy";
    // The length is given because the constructor would otherwise stop at the zero byte: 4 + 1 + 6
    // = 11. The expected error ends after "busy", so nothing behind the zero may appear.
    QTest::newRow("stop, text after a zero byte")
        << 1 << "/jobs/" + j1 + "/stop" << 500 << QByteArray("busy\0hidden", 11)
        << "Failed to stop job: " + braces + ": busy";
    // With no text from the server the message still ends in a colon and a blank.
    QTest::newRow("switch, no body") << 2 << "/jobs/" + j1 + "/switchcamera/2" << 404 << QByteArray()
                                     << "Failed to switch camera job: " + braces + ": ";
}

void TestIngestRest::chunkStopSwitchFailures()
{
    QFETCH(int, action);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);

    m_server.fail("PUT", path, Reply::text(status, reply));
    const auto ingest = client();
    // Starts as true, so the check below passes only if the call itself returned false.
    bool done = true;
    if (action == 0)
        done = ingest->chunkJob(job1, Media::Timecode());
    else if (action == 1)
        done = ingest->stopJob(job1);
    else
        done = ingest->switchCamera(job1, 2);
    QVERIFY(!done);
    // Set by the call itself, in place of the "PUT ... failed" text that the startJob row expects.
    QCOMPARE(ingest->getError(), error);
    // The text alone: no status, no time-out.
    QCOMPARE(ingest->getHttpStatusCode(), 0);
    QVERIFY(!ingest->didTimeout());
}

// Replies that arrive with a success status but can't be used. The result column shows the default
// value the caller gets, and most rows expect an error beside it, since the default alone doesn't
// tell a bad reply from an empty one.
void TestIngestRest::badReplies_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("error");

    const QByteArray json("application/json");
    const QByteArray qvariant(Util::QVariantContentType);
    const QString i1 = stripped(input1);
    // A data-stream list that claims far more elements than it holds.
    QByteArray hugeList;
    {
        QDataStream stream(&hugeList, QIODevice::WriteOnly);
        // The layout of streamed values depends on the version, so it is fixed to make these
        // hand-written fields mean what they should.
        stream.setVersion(QDataStream::Qt_5_15);
        // Follows the layout of a streamed QVariant: type, null flag, then the list's count and
        // elements. The count says 2147483647, yet the data ends after the type of the first
        // element. A reader that reserved memory by the count would ask for gigabytes.
        stream << quint32(QMetaType::QVariantList) << quint8(0) << quint32(0x7fffffff)
               << quint32(QMetaType::QVariantMap);
    }
    // Valid streams of the wrong shape: a map where a list is needed, and below it a list whose
    // elements aren't maps.
    const QByteArray streamedMap = Util::qvariantToByteArray(QVariantMap {{"name", "Media 1"}});
    const QByteArray streamedNumbers = Util::qvariantToByteArray(QVariantList {1, 2});
    // The same location in both encodings. Sent under the right and the wrong content type, they
    // show that the header decides how a reply is read and that the client doesn't try the other
    // reader.
    const QByteArray streamedSpaces = Util::qvariantToByteArray(QVariantList {spaceJSON(space1, 11, "Media 1")});
    const QByteArray jsonSpaces = JSON::VariantToJSON(QVariantList {spaceJSON(space1, 11, "Media 1")});
    // A PNG header that claims a picture of 100000 x 100000.
    QByteArray hugePicture = png(4, 4);
    // In a PNG the width and height are two 4-byte numbers at offsets 16 and 20, after the
    // signature and the start of the header chunk. At 4 bytes a pixel the claimed picture would
    // take 40 GB.
    hugePicture.replace(16, 8, QByteArray::fromHex("000186a0000186a0"));

    QTest::newRow("channel: truncated") << "getChannel 2"
                                        << "/channels/2" << QByteArray(R"({"channel_id": 2, "chan)") << json << "-1 "
                                        << "Invalid reply";
    QTest::newRow("channel: a list") << "getChannel 2"
                                     << "/channels/2" << QByteArray("[{\"channel_id\": 2}]") << json << "-1 "
                                     << "Invalid reply";
    QTest::newRow("channel: HTML") << "getChannel 2"
                                   << "/channels/2" << QByteArray("<html>busy</html>") << QByteArray("text/html")
                                   << "-1 "
                                   << "Invalid reply";
    // One channel as an object isn't accepted as a list with one entry, although its fields are
    // fine.
    QTest::newRow("channels: an object") << "getAllChannels"
                                         << "/channels" << QByteArray(R"({"channel_id": 2})") << json << QString()
                                         << "Invalid reply";
    QTest::newRow("channels: truncated") << "getAllChannels"
                                         << "/channels" << QByteArray(R"([{"channel_id": 2},)") << json << QString()
                                         << "Invalid reply";
    QTest::newRow("inputs: a number") << "getAllInputs"
                                      << "/inputs" << QByteArray("3") << json << QString() << "Invalid reply";
    QTest::newRow("input: a text") << "getInput"
                                   << "/inputs/" + stripped(input2) << QByteArray("\"SDI 2\"") << json << QString()
                                   << "Invalid reply";
    // "null" is valid JSON but no list, so it must not pass for a server without groups.
    QTest::newRow("groups: null") << "getAllChannelGroups"
                                  << "/channels/groups" << QByteArray("null") << json << QString() << "Invalid reply";
    // Without a picture the timecode isn't used either: the result is an empty image and a null
    // timecode.
    QTest::newRow("thumbnail: no picture")
        << "getInputThumbnailWithTimecode, width 32"
        << "/inputs/" + i1 + "/thumbnail" << QByteArray("GIF89a") << QByteArray("image/png") << "0x0 null"
        << "Failed to get thumbnail from reply";
    QTest::newRow("thumbnail: huge claimed size")
        << "getInputThumbnail, width 0"
        << "/inputs/" + i1 + "/thumbnail" << hugePicture << QByteArray("image/png") << "0x0"
        << "Failed to get thumbnail from reply";
    // An empty reply and an unreadable one have different error texts; the next row has the other.
    QTest::newRow("input timecode: empty") << "getInputTimecode"
                                           << "/inputs/" + i1 + "/timecode" << QByteArray() << json << "null"
                                           << "Failed to get timecode from reply (reply is empty)";
    QTest::newRow("input timecode: semicolon")
        << "getInputTimecode"
        << "/inputs/" + i1 + "/timecode" << QByteArray("01:02:03;04") << QByteArray("text/plain") << "null"
        << "Failed to get timecode from reply (invalid format)";
    // The reply has no rate, so the one passed by the caller is used: "01:02:03:04" asked for at
    // 25/1 gives "01:02:03:04:25/1".
    QTest::newRow("input timecode: bare text") << "getInputTimecode"
                                               << "/inputs/" + i1 + "/timecode" << QByteArray("01:02:03:04")
                                               << QByteArray("text/plain") << "01:02:03:04:25/1" << QString();
    QTest::newRow("new input: empty reply")
        << "addInputSource"
        << "/inputs" << QByteArray() << json << QString() << "Failed to get ingest source from reply (reply is empty)";
    QTest::newRow("locations: a data stream claiming 2^31 elements")
        << "getLocations of configuration 5 and a codec"
        << "/locations" << hugeList << qvariant << QString() << "Invalid reply";
    QTest::newRow("locations: a streamed map")
        << "getLocations of configuration 5 and a codec"
        << "/locations" << streamedMap << qvariant << QString() << "Invalid reply";
    QTest::newRow("locations: streamed numbers")
        << "getLocations of configuration 5 and a codec"
        << "/locations" << streamedNumbers << qvariant << QString() << "Invalid reply";
    // The bytes are a good data stream, but the header says JSON, so they are read as JSON and
    // refused.
    QTest::newRow("locations: a data stream named JSON")
        << "getLocations of configuration 5 and a codec"
        << "/locations" << streamedSpaces << json << QString() << "Invalid reply";
    // The request asked for a data stream, yet a JSON answer is accepted as long as its header
    // says so.
    QTest::newRow("locations: JSON, read as JSON") << "getLocations of configuration 5 and a codec"
                                                   << "/locations" << jsonSpaces << json << "Media 1" << QString();
    QTest::newRow("locations: JSON named a data stream")
        << "getLocations of configuration 5 and a codec"
        << "/locations" << jsonSpaces << qvariant << QString() << "Invalid reply";
    QTest::newRow("all locations: an object")
        << "getAllLocations"
        << "/locations" << QByteArray("{}") << json << QString() << "Invalid reply";
    QTest::newRow("location: a list") << "getLocation"
                                      << "/locations/" + stripped(space2) << jsonSpaces << json << QString()
                                      << "Invalid reply";
    QTest::newRow("outputs: truncated") << "getOutputs, nothing given"
                                        << "/outputs" << QByteArray("[{\"plugin_id\"") << json << QString()
                                        << "Invalid reply";
    // A text instead of a number gives id 0 and no error, much like the null id of createJob.
    // Callers have to check the id.
    QTest::newRow("group id: no number") << "createChannelGroup"
                                         << "/channels/groups" << QByteArray("\"seven\"") << json << "0" << QString();
}

void TestIngestRest::badReplies()
{
    QFETCH(QString, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, result);
    QFETCH(QString, error);

    // The verb is worked out from the call's name: "add" and "create" mean POST, everything else
    // GET. A row for a call that sends PUT or DELETE would need another case here, or its prepared
    // reply wouldn't be found.
    const QByteArray verb = call.startsWith(QLatin1String("add")) || call.startsWith(QLatin1String("create"))
        ? QByteArray("POST")
        : QByteArray("GET");
    // A success status, so the client gets as far as reading the body; the content type comes from
    // the row because it decides which reader is used.
    m_server.fail(verb, path, Reply::text(verb == "POST" ? 201 : 200, reply, contentType));
    const Call run = this->call(call);
    QVERIFY(run);
    const auto ingest = client();
    QCOMPARE(run(*ingest), result);
    if (error.isEmpty())
        QVERIFY2(!ingest->didError(), qPrintable(ingest->getError()));
    else
        QCOMPARE(ingest->getError(), error);
}

// Calls the list reader directly with prepared values; the server is used only to leave an error
// behind first.
void TestIngestRest::locationList()
{
    const auto ingest = client();
    QVERIFY(!ingest->getChannelGroup(42).isValid());
    QVERIFY(ingest->didError());
    // Has a name but no id, which makes it an invalid location even though it is a proper map.
    Qorm::MediaSpaceData invalid;
    invalid.setName(QStringLiteral("no id"));
    // One record is there from the start, to show whether the reader appends or replaces.
    QList<Qorm::MediaSpaceData> spaces {Qorm::MediaSpaceData()};
    ingest->getLocationListFromJSON(
        {spaceJSON(space1, 11, QStringLiteral("Media 1")), QStringLiteral("not a space"), invalid.toJSON(0)}, spaces);
    // Appended to what the list held; the last refusal's text stays.
    QCOMPARE(spaces.size(), 2);
    QCOMPARE(spaces.at(1).name(), QStringLiteral("Media 1"));
    QCOMPARE(ingest->getError(), QStringLiteral("Media space data is invalid"));

    // This second run has only good input and must clear the error of the first. Since the reader
    // appends, the list is emptied by the caller.
    spaces.clear();
    ingest->getLocationListFromJSON({spaceJSON(space2, 12, QStringLiteral("Media 2"))}, spaces);
    QCOMPARE(spaces.size(), 1);
    QVERIFY(!ingest->didError());
}

// The two old records must be gone after the failure, so a caller can't mistake them for the
// server's answer. The error still tells a failure from a server with no outputs.
void TestIngestRest::allOutputsEmptiedOnFailure()
{
    m_server.fail("GET", QStringLiteral("/outputs"), Reply::text(500, "down"));
    const auto ingest = client();
    QList<Ingest::OutputFormat> formats {Ingest::OutputFormat(), Ingest::OutputFormat()};
    QCOMPARE(ingest->getAllOutputs(formats), 0);
    QVERIFY(formats.isEmpty());
    QVERIFY(ingest->getError().startsWith(QStringLiteral("GET '/ingest/outputs' failed.")));
}

// Shows which setting each kind of client takes its port from. The mode is checked too, because a
// Tovax server changes both its key and its mode with the constructor form.
void TestIngestRest::portSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("form"); // 0 the registry's, 1 the user's
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mode");

    QTest::newRow("ingest, registry") << "ingest-rest-port" << 0 << int(Ingest::IngestServer) << int(Http::HTTPS);
    QTest::newRow("tovax, registry") << "tovax-rest-port" << 0 << int(Ingest::TovaxServer) << int(Http::HTTP);
    QTest::newRow("transcode, user") << "transcode-rest-port" << 1 << int(Ingest::TranscodeServer) << int(Http::HTTPS);
    // The user's form reaches a Tovax server on the ingest port, over HTTPS.
    QTest::newRow("tovax, user") << "ingest-rest-port" << 1 << int(Ingest::TovaxServer) << int(Http::HTTPS);
}

void TestIngestRest::portSettings()
{
    QFETCH(QString, key);
    QFETCH(int, form);
    QFETCH(int, type);
    QFETCH(int, mode);

    const Settings::Key setting(key);
    // For the ingest key this is the test server's port, which retryWaits() still needs
    // afterwards.
    const QVariant before = Settings::instance()->value(setting);
    Settings::instance()->setValue(setting, 40123, Settings::MemoryStore);
    const QHostAddress host(QStringLiteral("192.0.2.7"));
    // The port has to be taken in the constructor: the setting is put back before port() is asked,
    // and 40123 must still be the answer.
    std::unique_ptr<JSONClient> ingest(form == 0
            ? new JSONClient(host, QUuid::createUuid(), Ingest::ServerType(type))
            : new JSONClient(host, QStringLiteral("ada"), QStringLiteral("pw"), Ingest::ServerType(type)));
    // Done before the comparisons, since a failing QCOMPARE returns at once and would leave 40123
    // in place. A key that had no value is removed, so the client's own default applies to it
    // again.
    if (before.isValid())
        Settings::instance()->setValue(setting, before, Settings::MemoryStore);
    else
        Settings::instance()->remove(setting);
    QCOMPARE(int(ingest->port()), 40123);
    QCOMPARE(int(ingest->connectionMode()), mode);
}

void TestIngestRest::retryWaits()
{
    // One 503, then the stand-in's own answer: the base waits 5 s (slept by the test's sleeper).
    int calls = 0;
    // Counts the requests as they arrive: the first gets the 503 and later ones get the channel.
    // The route is set on the TLS server, because that is where client() connects.
    m_server.tlsServer().route("GET", "/ingest/channels", [&calls](const TestHttp::Request &) {
        return ++calls == 1
            ? Reply::text(503, "starting")
            : Reply::json(
                R"([{"channel_id": 4, "channel_name": "D", "server_uuid": "c0c0c0c0-0000-4000-8000-000000000000"}])");
    });
    const auto ingest = client();
    // client() turns retries off, so this test has to turn them on.
    ingest->setRetryEnabled(true);
    QList<int> waits;
    // Records the wait instead of sleeping, which keeps the test from taking the full 5 seconds.
    ingest->setSleeper([&waits](int ms) { waits << ms; });
    QCOMPARE(channelsText(ingest->getAllChannels()), QStringLiteral("4 D"));
    // One wait between two requests. None may follow the successful one, or the list would hold a
    // second entry.
    QCOMPARE(waits, QList<int> {5000});
    QCOMPARE(calls, 2);
    // The 503 of the first try must leave no error once the second has succeeded.
    QVERIFY(!ingest->didError());
}

// Needs no display: the pictures are QImage objects, which work with a QCoreApplication.
QTEST_GUILESS_MAIN(TestIngestRest)
#include "tst_ingestrest.moc"
