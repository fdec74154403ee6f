// The search stand-in answers a search as the service would: the description's tree decides the
// hits (and/or trees, the quick search's wildcards, conditions on texts, numbers and dates, the
// media-space filters), and a condition it cannot judge from a clip is refused, never matched.
#include "TestHttpServer.h"
#include "TestSearchMatching.h"
#include "TestSearchService.h"

#include "interchange/searchdescription/SearchBuilders.h"
#include "interchange/searchdescription/SearchDescription.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(QList<QUuid>)

using namespace Search;

namespace {

const QUuid newsUuid("{5f0c7f6e-1d3b-4c8e-9a51-0c2f3e6a7b10}");
const QUuid sportUuid("{a2b8e1c4-7d65-4f10-8e3a-9b2c1d0e4f57}");

// A clip hit as the service writes it: the clip record under "data", its media space beside.
QVariantMap hit(int id, const QString &name, const QString &tape, const QString &comment, qint64 size,
    const QString &created, int spaceID, const QString &spaceName, const QUuid &spaceUuid, const QString &path)
{
    const QVariantMap location {{"media_space_name", spaceName},
        {"media_space_uuid", spaceUuid.toString(QUuid::WithoutBraces)}, {"userpath", path}};
    const QVariantMap file {{"file_id", id}, {"filesize", size}, {"created", created}, {"modified", created}};
    const QVariantMap record {{"clip_id", id}, {"comment", comment},
        {"metadata", QVariantMap {{"clip_name", name}, {"scene", "1"}, {"take", QString::number(id)}}},
        {"capture", QVariantMap {{"tape", tape}, {"project", "Evening"}}},
        {"video",
            QVariantList {
                QVariantMap {{"file", QVariantMap {{"file", file}, {"locations", QVariantList {location}}}}}}},
        {"mob_ids", QVariantMap {{"tape", "MOB-" + tape}}}};
    QVariantMap result = TestSearch::clipHit(id, record);
    result.insert("media_space_id", spaceID);
    return result;
}

QVariantList hits()
{
    return {hit(1, "Bars and Tone", "T001", "line-up before the interview", 5000, "2024-03-01T10:00:00Z", 1, "News",
                newsUuid, "line-up/bars.mov"),
        hit(2, "Test Pattern", "T002", "", 800, "2024-03-02T08:30:00Z", 2, "Sport", sportUuid, "patterns/test.mxf"),
        hit(3, "Colour Wheel", "T002", "Barsetshire chronicle", 1200, "2024-03-03T23:00:00Z", 1, "News", newsUuid,
            "wheel.mov")};
}

QVariant tree(const Description &description)
{
    return description.search.toJSON(0);
}

QVariant quick(const QString &text)
{
    return tree(buildQuickSearch(text, Qorm::CustomMetaDataConfigurationData()));
}

QVariant filtered(const QList<Filter> &filters, Rule rule = MATCH_ALL)
{
    SearchNode node;
    node.rule = rule;
    node.filters = filters;
    return node.toJSON(0);
}

QVariant withField(const QVariant &node, const QString &fixedField, const QString &match, const QVariant &search)
{
    QVariantMap map = node.toMap();
    const QVariantMap filter {{"field", QVariantMap {{"group", "SEARCH_FILES"}, {"fixed_field", fixedField}}},
        {"match", match}, {"search", search}};
    map.insert("filters", map.value("filters").toList() << filter);
    return map;
}

QList<int> found(const QVariant &search)
{
    QList<int> ids;
    for (const QVariant &entry : hits()) {
        const TestSearch::Verdict verdict = TestSearch::judge(search, entry.toMap());
        if (!verdict.refusal.isEmpty())
            return {-1};
        if (verdict.matches)
            ids << entry.toMap().value("clip_id").toInt();
    }
    return ids;
}

Description inSpace(Description description, const QVariant &space)
{
    if (space.type() == QVariant::String)
        description.adaptSearch(space.toString());
    else if (space.userType() == qMetaTypeId<QList<int>>())
        description.adaptSearch(space.value<QList<int>>());
    else
        description.adaptSearch(space.value<QList<QUuid>>());
    return description;
}

} // namespace

class TestStandInSearch : public QObject
{
    Q_OBJECT

private slots:
    void hitsFound_data();
    void hitsFound();
    void refused_data();
    void refused();
    void serviceAnswersTheFound();
    void serviceRefusesWithoutHits();
};

void TestStandInSearch::hitsFound_data()
{
    QTest::addColumn<QVariant>("search");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("no condition") << QVariant(QVariantMap {{"combine", "MATCH_ALL"}}) << QList<int> {1, 2, 3};
    // Quick search: every token in any of its fields, without regard to case.
    QTest::newRow("quick word") << quick("bars") << QList<int> {1, 3};
    QTest::newRow("quick word in comment only") << quick("interview") << QList<int> {1};
    QTest::newRow("quick nothing has it") << quick("Zanzibar") << QList<int> {};
    QTest::newRow("quick all tokens") << quick("bars tone") << QList<int> {1};
    QTest::newRow("quick all tokens, none has both") << quick("pattern wheel") << QList<int> {};
    QTest::newRow("quick OR") << quick("pattern OR wheel") << QList<int> {2, 3};
    QTest::newRow("quick exact") << quick("=test pattern") << QList<int> {};
    QTest::newRow("quick exact tape") << quick("=t002") << QList<int> {2, 3};
    QTest::newRow("quick prefix") << quick("col*") << QList<int> {3};
    QTest::newRow("quick suffix in file name") << quick("*.mxf") << QList<int> {2};
    QTest::newRow("quick quoted word") << quick("\"bars\"") << QList<int> {1};
    QTest::newRow("quick quoted phrase") << quick("\"and tone\"") << QList<int> {1};
    QTest::newRow("quick folder") << quick("line-up/") << QList<int> {};
    QTest::newRow("quick folder name") << quick("=patterns") << QList<int> {2};
    QTest::newRow("quick only a tag") << quick("#marker") << QList<int> {1, 2, 3};

    QTest::newRow("name equal") << filtered({Filter(CLIPNAME, EQUAL_TO, "test pattern")}) << QList<int> {2};
    QTest::newRow("name not equal") << filtered({Filter(CLIPNAME, IS_NOT_EQUAL_TO, "Test Pattern")})
                                    << QList<int> {1, 3};
    QTest::newRow("comment does not contain")
        << filtered({Filter(COMMENTS, DOES_NOT_CONTAIN, "interview")}) << QList<int> {2, 3};
    QTest::newRow("no sequence name on clips") << filtered({Filter(SEQUENCE_NAME, CONTAINS, "Bars")}) << QList<int> {};
    QTest::newRow("tape, not its mob id") << filtered({Filter(TAPE, BEGINS_WITH, "MOB")}) << QList<int> {};
    QTest::newRow("size greater") << filtered({Filter(FILE_SIZE, GREATER_THAN, 1000)}) << QList<int> {1, 3};
    QTest::newRow("size at most") << filtered({Filter(FILE_SIZE, LESS_THAN_EQUAL_TO, 1200)}) << QList<int> {2, 3};
    QTest::newRow("id equal") << filtered({Filter(CLIP_ID, EQUAL_TO, 2)}) << QList<int> {2};
    QTest::newRow("created on the day") << filtered({Filter(CREATED, EQUAL_TO, QDate(2024, 3, 2))}) << QList<int> {2};
    QTest::newRow("created earlier than the day")
        << filtered({Filter(CREATED, EARLIER_THAN, QDate(2024, 3, 2))}) << QList<int> {1};
    QTest::newRow("created on or after the day")
        << filtered({Filter(CREATED, LATER_THAN_EQUAL_TO, QDate(2024, 3, 2))}) << QList<int> {2, 3};
    QTest::newRow("created later than a moment")
        << filtered({Filter(SearchField(CREATED_TIME), LATER_THAN, QDateTime(QDate(2024, 3, 2), QTime(8, 0), Qt::UTC))})
        << QList<int> {2, 3};

    // All, any, and nodes under nodes.
    QTest::newRow("all of two") << filtered({Filter(TAPE, EQUAL_TO, "T002"), Filter(CLIPNAME, CONTAINS, "wheel")})
                                << QList<int> {3};
    QTest::newRow("any of two") << filtered({Filter(TAPE, EQUAL_TO, "T001"), Filter(CLIPNAME, CONTAINS, "wheel")},
        MATCH_ANY) << QList<int> {1, 3};
    SearchNode either;
    either.rule = MATCH_ANY;
    SearchNode first;
    first.filters = {Filter(TAPE, EQUAL_TO, "T002"), Filter(FILE_SIZE, LESS_THAN, 1000)};
    SearchNode second;
    second.filters = {Filter(CLIPNAME, BEGINS_WITH, "bars")};
    either.children = {first, second};
    QTest::newRow("any of two all") << either.toJSON(0) << QList<int> {1, 2};
    SearchNode narrowed = either;
    narrowed.rule = MATCH_ALL;
    QTest::newRow("all of two all") << narrowed.toJSON(0) << QList<int> {};
    SearchNode filtersAndChildren;
    filtersAndChildren.filters = {Filter(CLIP_ID, GREATER_THAN, 1)};
    filtersAndChildren.children = {either};
    QTest::newRow("filters and children together") << filtersAndChildren.toJSON(0) << QList<int> {2};

    // Media spaces, as the search client narrows a search to one.
    QTest::newRow("space by name") << tree(inSpace(buildQuickSearch("bars", Qorm::CustomMetaDataConfigurationData()),
        QStringLiteral("News"))) << QList<int> {1, 3};
    QTest::newRow("space by name, other space")
        << tree(inSpace(buildQuickSearch("bars", Qorm::CustomMetaDataConfigurationData()), QStringLiteral("Sport")))
        << QList<int> {};
    QTest::newRow("space by one id") << tree(inSpace(Description(), QVariant::fromValue(QList<int> {2})))
                                     << QList<int> {2};
    QTest::newRow("space by ids") << tree(inSpace(Description(), QVariant::fromValue(QList<int> {1, 2})))
                                  << QList<int> {1, 2, 3};
    QTest::newRow("space by uuid") << tree(inSpace(Description(), QVariant::fromValue(QList<QUuid> {sportUuid})))
                                   << QList<int> {2};
}

void TestStandInSearch::hitsFound()
{
    QFETCH(QVariant, search);
    QFETCH(QList<int>, expected);
    QCOMPARE(found(search), expected);
}

void TestStandInSearch::refused_data()
{
    QTest::addColumn<QVariant>("search");

    const QVariant root = QVariantMap {{"combine", "MATCH_ALL"}};
    QVariantMap custom = filtered(
        {Filter(SearchField(SEARCH_ASSETS, QStringLiteral("scene_notes"), QVariant::String), CONTAINS, "bars")})
                             .toMap();
    QTest::newRow("custom field") << QVariant(custom);
    QTest::newRow("unknown field") << withField(root, "FRAME_RATE", "EQUAL_TO", "25");
    QTest::newRow("relative date") << filtered({Filter(CREATED, IS_OLDER_THAN, 7)});
    QTest::newRow("text match on a number") << filtered({Filter(FILE_SIZE, CONTAINS, "5")});
    QTest::newRow("number that is no number") << filtered({Filter(FILE_SIZE, GREATER_THAN, "many")});
    QTest::newRow("date that is no date") << withField(root, "CREATED", "EARLIER_THAN", "yesterday");
    QTest::newRow("order on a text") << filtered({Filter(CLIPNAME, LESS_THAN, "m")});
    QTest::newRow("no match kind") << withField(root, "CLIPNAME", "", "bars");
    QTest::newRow("unknown combine") << QVariant(QVariantMap {{"combine", "MATCH_SOME"}});
    QTest::newRow("not an object") << QVariant(QVariantList {1, 2});
    // A refusal deep down is not hidden by a part that already decides.
    SearchNode any;
    any.rule = MATCH_ANY;
    any.filters = {Filter(CLIPNAME, CONTAINS, "bars")};
    SearchNode deep;
    deep.filters = {Filter(CREATED, IS_NEWER_THAN, 3)};
    any.children = {deep};
    QTest::newRow("refusal under a decided any") << any.toJSON(0);
}

void TestStandInSearch::refused()
{
    QFETCH(QVariant, search);
    QCOMPARE(found(search), QList<int> {-1});
}

namespace {

// A direct search and a cached search with its first page, as the client sends them.
struct Answers
{
    int directStatus = 0;
    QByteArray direct;
    int createStatus = 0;
    QVariantMap created;
    QVariantMap page;
};

Answers ask(quint16 port, const QVariant &search)
{
    QNetworkAccessManager manager;
    const QByteArray body = QJsonDocument::fromVariant(search).toJson(QJsonDocument::Compact);
    const auto send = [&](const QByteArray &verb, const QString &path, const QByteArray &content) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = manager.sendCustomRequest(request, verb, content);
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait();
        reply->deleteLater();
        return qMakePair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
    };
    Answers answers;
    const auto direct = send("GET", QStringLiteral("/search"), body);
    answers.directStatus = direct.first;
    answers.direct = direct.second;
    const auto created = send("POST", QStringLiteral("/search/cached"), body);
    answers.createStatus = created.first;
    answers.created = QJsonDocument::fromJson(created.second).toVariant().toMap();
    const QString cache = answers.created.value("cache_id").toString();
    if (!cache.isEmpty())
        answers.page = QJsonDocument::fromJson(
            send("GET", QStringLiteral("/search/cached/%1?start=0&max_results=50").arg(cache), {}).second)
                           .toVariant()
                           .toMap();
    return answers;
}

QList<int> idsOf(const QVariantList &results)
{
    QList<int> ids;
    for (const QVariant &result : results)
        ids << result.toMap().value("clip_id").toInt();
    return ids;
}

} // namespace

void TestStandInSearch::serviceAnswersTheFound()
{
    TestHttp::Server server;
    TestSearch::Service search;
    search.attach(server);
    QVERIFY(server.start());
    search.setHits(hits());

    const Answers bars = ask(server.port(), quick("Bars"));
    QCOMPARE(bars.directStatus, 200);
    QCOMPARE(idsOf(QJsonDocument::fromJson(bars.direct).toVariant().toList()), (QList<int> {1, 3}));
    QCOMPARE(bars.created.value("results").toInt(), 2);
    QCOMPARE(idsOf(bars.page.value("results").toList()), (QList<int> {1, 3}));
    QCOMPARE(bars.page.value("total").toInt(), 2);

    // Nothing found: no cached search is kept.
    const Answers none = ask(server.port(), quick("Zanzibar"));
    QCOMPARE(none.directStatus, 200);
    QCOMPARE(QJsonDocument::fromJson(none.direct).toVariant().toList(), QVariantList {});
    QCOMPARE(none.created.value("results").toInt(), 0);
    QVERIFY(!none.created.contains("cache_id"));
    QCOMPARE(search.liveCaches().size(), 1);

    const Answers refused = ask(server.port(), filtered({Filter(CREATED, IS_OLDER_THAN, 7)}));
    QCOMPARE(refused.directStatus, 400);
    QCOMPARE(refused.createStatus, 400);
    QCOMPARE(search.liveCaches().size(), 1);
    QCOMPARE(search.searchTrees().size(), 6);
    server.stop();
}

void TestStandInSearch::serviceRefusesWithoutHits()
{
    TestHttp::Server server;
    TestSearch::Service search;
    search.attach(server);
    QVERIFY(server.start());
    const Answers refused
        = ask(server.port(), withField(QVariantMap {{"combine", "MATCH_ALL"}}, "FRAME_RATE", "EQUAL_TO", "25"));
    QCOMPARE(refused.directStatus, 400);
    QCOMPARE(refused.createStatus, 400);
    server.stop();
}

QTEST_GUILESS_MAIN(TestStandInSearch)
#include "tst_standin_search.moc"
