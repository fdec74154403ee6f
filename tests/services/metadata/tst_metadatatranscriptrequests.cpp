#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "records/transcripts/TranscriptionData.h"
#include "records/transcripts/TranscriptionSpeakerData.h"
#include "records/transcripts/TranscriptionWordData.h"

#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

Q_DECLARE_METATYPE(std::function<QVariant(Client &)>)

namespace {

using Call = std::function<QVariant(Client &)>;

Qorm::TranscriptionData transcript(int id)
{
    Qorm::TranscriptionData record;
    record.setTranscriptId(id);
    return record;
}

Qorm::TranscriptionSpeakerData speaker(int id)
{
    Qorm::TranscriptionSpeakerData record;
    record.setSpeakerId(id);
    return record;
}

Qorm::TranscriptionWordData word(int id)
{
    Qorm::TranscriptionWordData record;
    record.setWordId(id);
    record.setSpeakerId(1);
    return record;
}

// One call of every request with the given clip, transcript and item ids.
QList<QPair<QString, Call>> everyRequest(int clip, int tr, int item)
{
    return {
        {"list", [=](Client &c) { return c.getAllClipTranscripts(clip, true, false, true).size(); }},
        {"list by unit", [=](Client &c) { return c.getAllClipTranscriptsWithSpecificTimeUnit(clip, "ms").size(); }},
        {"list by offset", [=](Client &c) { return c.getAllClipTranscriptsWithSpecificTimeOffset(clip, "0").size(); }},
        {"list by source", [=](Client &c) { return c.getAllClipTranscriptsWithSpecificSource(clip, "asr").size(); }},
        {"list by language", [=](Client &c) { return c.getAllClipTranscriptsWithSpecificLanguage(clip, "en").size(); }},
        {"get", [=](Client &c) { return c.getClipTranscript(clip, tr, false, false, false).isValid(); }},
        {"get speakers",
            [=](Client &c) { return c.getClipTranscriptWithSpecificSpeakers(clip, tr, {"S1"}).isValid(); }},
        {"get range", [=](Client &c) { return c.getClipTranscriptWithinTimeRange(clip, tr, {"0-1"}).isValid(); }},
        {"get original", [=](Client &c) { return c.getOriginalClipTranscript(clip, tr); }},
        {"create",
            [=](Client &c) {
                Qorm::TranscriptionData record;
                return c.createClipTranscript(clip, record);
            }},
        {"create variant",
            [=](Client &c) {
                return c.createClipTranscript(clip, QVariant(QVariantMap {{"a", 1}}));
            }},
        {"update",
            [=](Client &c) {
                Qorm::TranscriptionData record = transcript(tr);
                return c.updateClipTranscript(clip, record, false);
            }},
        {"update variant", [=](Client &c) { return c.updateClipTranscript(clip, tr, QVariant(QVariantMap())); }},
        {"delete", [=](Client &c) { return c.deleteClipTranscript(clip, tr); }},
        {"get speaker", [=](Client &c) { return c.getClipTranscriptSpeaker(clip, tr, item).isValid(); }},
        {"create speaker",
            [=](Client &c) {
                Qorm::TranscriptionSpeakerData record;
                return c.createClipTranscriptSpeaker(clip, tr, record);
            }},
        {"update speaker",
            [=](Client &c) {
                Qorm::TranscriptionSpeakerData record = speaker(item);
                return c.updateClipTranscriptSpeaker(clip, tr, record);
            }},
        {"delete speaker", [=](Client &c) { return c.deleteClipTranscriptSpeaker(clip, tr, item); }},
        {"get word", [=](Client &c) { return c.getClipTranscriptWord(clip, tr, item).isValid(); }},
        {"create word",
            [=](Client &c) {
                Qorm::TranscriptionWordData record;
                return c.createClipTranscriptWord(clip, tr, record);
            }},
        {"update word",
            [=](Client &c) {
                Qorm::TranscriptionWordData record = word(item);
                return c.updateClipTranscriptWord(clip, tr, record);
            }},
        {"delete word", [=](Client &c) { return c.deleteClipTranscriptWord(clip, tr, item); }},
    };
}

} // namespace

// Transcripts, their speakers and words against the stand-in.
class TestMetadataTranscriptRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void idChecks_data();
    void idChecks();
    void requestTargets_data();
    void requestTargets();
    void listSkipsRefusedTranscripts();
    void createFromRecord_data();
    void createFromRecord();
    void createFromVariant_data();
    void createFromVariant();
    void updateClearsMarks();

private:
    TestMetadataService m_service;
};

void TestMetadataTranscriptRequests::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataTranscriptRequests::init()
{
    m_service.reset();
}

void TestMetadataTranscriptRequests::idChecks_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("error");
    // Which id is bad, per request, and the text it gives; the first bad id wins.
    const QMap<QString, QStringList> texts {
        {"list", {"Attempted to get all transcripts with an invalid clip id"}},
        {"get",
            {"Attempted to get a transcript with an invalid clip id",
                "Attempted to get a transcript with an invalid transcript id"}},
        {"create", {"Attempted to create a transcript with an invalid clip id"}},
        {"update",
            {"Attempted to update a transcript with an invalid clip id",
                "Attempted to update a transcript with an invalid transcript id"}},
        {"delete",
            {"Attempted to delete transcript with an invalid clip id",
                "Attempted to delete transcript with an invalid transcript id"}},
        {"get speaker",
            {"Attempted to get a transcript's speaker with an invalid clip id",
                "Attempted to get a transcript's speaker with an invalid transcript id",
                "Attempted to get a transcript's speaker with an invalid speaker id"}},
        {"create speaker",
            {"Attempted to create a transcript's speaker with an invalid clip id",
                "Attempted to create a transcript's speaker with an invalid transcript id"}},
        {"update speaker",
            {"Attempted to update a transcript's speaker with an invalid clip id",
                "Attempted to update a transcript's speaker with an invalid transcript id",
                "Attempted to update a transcript's speaker with an invalid speaker id"}},
        {"delete speaker",
            {"Attempted to delete transcript's speaker with an invalid clip id",
                "Attempted to delete  transcript's speaker with an invalid transcript id",
                "Attempted to delete a transcript's speaker with an invalid speaker id"}},
        {"get word",
            {"Attempted to get a transcript's word with an invalid clip id",
                "Attempted to get a transcript's word with an invalid transcript id",
                "Attempted to get a transcript's word with an invalid word id"}},
        {"create word",
            {"Attempted to create a transcript's word with an invalid clip id",
                "Attempted to create a transcript's word with an invalid transcript id"}},
        {"update word",
            {"Attempted to update a transcript's word with an invalid clip id",
                "Attempted to update a transcript's word with an invalid transcript id",
                "Attempted to update a transcript's word with an invalid word id"}},
        {"delete word",
            {"Attempted to delete transcript's word with an invalid clip id",
                "Attempted to delete  transcript's word with an invalid transcript id",
                "Attempted to delete a transcript's word with an invalid word id"}},
    };
    const auto family = [](const QString &name) {
        if (name.startsWith("list"))
            return QString("list");
        const QString verb = name.section(' ', 0, 0);
        if (name.endsWith(" speaker") || name.endsWith(" word"))
            return verb + ' ' + name.section(' ', -1);
        return verb;
    };
    // Bad clip (the transcript and item ids bad too: the clip is checked first), bad
    // transcript (item bad too), bad item; 0 and a negative id alike.
    const int cases[][3] = {{0, -1, 0}, {4, 0, -2}, {4, 9, 0}};
    for (int which = 0; which < 3; ++which) {
        for (const auto &request : everyRequest(cases[which][0], cases[which][1], cases[which][2])) {
            const QStringList known = texts.value(family(request.first));
            if (which >= known.size())
                continue;
            QTest::addRow("%s, id %d bad", qPrintable(request.first), which + 1) << request.second << known.at(which);
        }
    }
}

void TestMetadataTranscriptRequests::idChecks()
{
    QFETCH(Call, call);
    QFETCH(QString, error);
    Client client(m_service.port());
    const QVariant result = call(client);
    QVERIFY(!result.toBool() && result.toInt() == 0);
    QCOMPARE(m_service.server().requestCount(), 0);
    QCOMPARE(client.getError(), error);
}

void TestMetadataTranscriptRequests::requestTargets_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("sent");
    const QMap<QString, QString> targets {
        {"list", "GET /clips/42/transcripts?words=true&statistics=false&summaries=true"},
        {"list by unit", "GET /clips/42/transcripts?time_unit=ms"},
        {"list by offset", "GET /clips/42/transcripts?time_offset=0"},
        {"list by source", "GET /clips/42/transcripts?source=asr"},
        {"list by language", "GET /clips/42/transcripts?language=en"},
        {"get", "GET /clips/42/transcripts/9?words=false&statistics=false&summaries=false"},
        {"get speakers", "GET /clips/42/transcripts/9?speaker=S1"},
        {"get range", "GET /clips/42/transcripts/9?range=0-1"},
        {"get original", "GET /clips/42/transcripts/9/?source_data=true"},
        {"create", "POST /clips/42/transcripts"},
        {"create variant", "POST /clips/42/transcripts"},
        {"update", "PUT /clips/42/transcripts/9"},
        {"update variant", "PUT /clips/42/transcripts/9"},
        {"delete", "DELETE /clips/42/transcripts/9"},
        {"get speaker", "GET /clips/42/transcripts/9/speakers/5"},
        {"create speaker", "POST /clips/42/transcripts/9/speakers"},
        {"update speaker", "PUT /clips/42/transcripts/9/speakers/5"},
        {"delete speaker", "DELETE /clips/42/transcripts/9/speakers/5"},
        {"get word", "GET /clips/42/transcripts/9/words/5"},
        {"create word", "POST /clips/42/transcripts/9/words"},
        {"update word", "PUT /clips/42/transcripts/9/words/5"},
        {"delete word", "DELETE /clips/42/transcripts/9/words/5"},
    };
    for (const auto &request : everyRequest(42, 9, 5))
        QTest::newRow(qPrintable(request.first)) << request.second << targets.value(request.first);
    QTest::newRow("update deleting the source") << Call([](Client &c) {
        Qorm::TranscriptionData record = transcript(9);
        return c.updateClipTranscript(3, record, true);
    }) << "PUT /clips/3/transcripts/9?delete_source=true";
    QTest::newRow("speakers joined, each encoded") << Call([](Client &c) {
        return c.getClipTranscriptWithSpecificSpeakers(3, 9, {"S1", "Ann, Bo&Co", "Zoë"}).isValid();
    }) << "GET /clips/3/transcripts/9?speaker=S1,Ann%2C%20Bo%26Co,Zo%C3%AB";
    QTest::newRow("no speakers") << Call([](Client &c) {
        return c.getClipTranscriptWithSpecificSpeakers(3, 9, {}).isValid();
    }) << "GET /clips/3/transcripts/9?speaker=";
    QTest::newRow("ranges encoded") << Call([](Client &c) {
        return c.getClipTranscriptWithinTimeRange(3, 9, {"00:00:01:00-00:00:02:00", "5+6"}).isValid();
    }) << "GET /clips/3/transcripts/9?range=00%3A00%3A01%3A00-00%3A00%3A02%3A00,5%2B6";
    QTest::newRow("filter encoded") << Call([](Client &c) {
        return c.getAllClipTranscriptsWithSpecificSource(3, "a&language=en").size();
    }) << "GET /clips/3/transcripts?source=a%26language%3Den";
}

void TestMetadataTranscriptRequests::requestTargets()
{
    QFETCH(Call, call);
    QFETCH(QString, sent);
    m_service.server().route("*", "/*", Reply::json("[]"));
    Client client(m_service.port());
    call(client);
    QCOMPARE(MetadataTest::targets(m_service.server().requests()), QStringList {sent});
}

void TestMetadataTranscriptRequests::listSkipsRefusedTranscripts()
{
    m_service.server().route("GET", "/clips/3/transcripts",
        Reply::json(R"([{"transcript_id":1,"source":"a"},)"
                    R"({"transcript_id":2,"time_unit":"ms","words":[{"word_id":1,"speaker_id":1}]},)"
                    R"({"transcript_id":3}, {}])"));
    Client client(m_service.port());
    const QList<Qorm::TranscriptionData> transcripts = client.getAllClipTranscripts(3, true, true, true);
    QCOMPARE(transcripts.size(), 2);
    QCOMPARE(transcripts.at(0).getTranscriptId(), 1);
    QCOMPARE(transcripts.at(1).getTranscriptId(), 3);
    QVERIFY(!transcripts.at(0).isDirty());
    QVERIFY(!client.didError());
}

void TestMetadataTranscriptRequests::createFromRecord_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("stored") << QByteArray(R"({"speaker_id":5,"name":"Ann"})") << 200 << true << 5 << false;
    QTest::newRow("id 0: untouched") << QByteArray(R"({"speaker_id":0,"name":"Ann"})") << 200 << false << -7 << true;
    QTest::newRow("failed: untouched") << QByteArray(R"({"speaker_id":5})") << 500 << false << -7 << true;
}

void TestMetadataTranscriptRequests::createFromRecord()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, result);
    QFETCH(int, id);
    QFETCH(bool, dirty);
    m_service.server().route("POST", "/clips/*", Reply::json(reply, status));
    Client client(m_service.port());
    Qorm::TranscriptionSpeakerData record;
    record.setSpeakerId(-7);
    record.setName("mine");
    QCOMPARE(client.createClipTranscriptSpeaker(3, 9, record), result);
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("name").toString(), QString("mine"));
    QCOMPARE(record.getSpeakerId(), id);
    QCOMPARE(record.isDirty(), dirty);
    QCOMPARE(record.getName(), result ? QString("Ann") : QString("mine"));
}

void TestMetadataTranscriptRequests::createFromVariant_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("result");
    QTest::newRow("stored") << QByteArray(R"({"transcript_id":4})") << 200 << true;
    QTest::newRow("id 0") << QByteArray(R"({"transcript_id":0})") << 200 << false;
    QTest::newRow("failed") << QByteArray(R"({"transcript_id":4})") << 500 << false;
}

void TestMetadataTranscriptRequests::createFromVariant()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(bool, result);
    m_service.server().route("POST", "/clips/*", Reply::json(reply, status));
    Client client(m_service.port());
    const QVariantMap body {{"source", "asr"}, {"languages", QStringList {"en"}}};
    QCOMPARE(client.createClipTranscript(3, QVariant(body)), result);
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("source").toString(), QString("asr"));
}

void TestMetadataTranscriptRequests::updateClearsMarks()
{
    m_service.server().route("PUT", "/clips/*", Reply::json("true"));
    Client client(m_service.port());
    Qorm::TranscriptionWordData record = word(5);
    record.setWord("hello");
    QVERIFY(client.updateClipTranscriptWord(3, 9, record));
    QCOMPARE(MetadataTest::bodyOf(m_service.server().lastRequest()).toMap().value("word").toString(), QString("hello"));
    QVERIFY(!record.isDirty());
    m_service.server().route("PUT", "/clips/*", Reply::json("", 500));
    record.setWord("again");
    QVERIFY(!client.updateClipTranscriptWord(3, 9, record));
    QVERIFY(record.isDirty());
}

QTEST_MAIN(TestMetadataTranscriptRequests)
#include "tst_metadatatranscriptrequests.moc"
