// buildQuickSearch over 100,000 typed lines (tags, words, quoted phrases, operators, stars and
// "=", against a template with one asset and one log text field), beside QString::split on a
// QRegularExpression of the same separators, the least any quick search has to do with a line.
// A page of 10,000 clip hits read into a Search::ResultFromCache from the service's JSON text
// and from its data-stream form, beside QJsonDocument::fromJson with toVariant on the same JSON
// text. The set-up checks that both forms read back the same page.
#include "PeerRatios.h"

#include "records/assets/ClipData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/searchdescription/SearchBuilders.h"
#include "records/searchresults/SearchResults.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

// Number of lines in one iteration of both quick search benchmarks, and the factor that turns
// iterations into lines processed.
constexpr int lineCount = 100000;
constexpr int hitCount = 10000;

const QStringList &lines()
{
    static const QStringList made = [] {
        // The first tag is empty, so one line in six starts directly with its word.
        const QStringList tags {QString(), QStringLiteral("#clip "), QStringLiteral("#subclip "),
            QStringLiteral("#sequences "), QStringLiteral("#images "), QStringLiteral("#marker ")};
        QStringList list;
        list.reserve(lineCount);
        for (int i = 0; i < lineCount; ++i) {
            QString line = tags.at(i % tags.size()) + QStringLiteral("interview%1").arg(i);
            if (i % 3 == 0)
                line += QStringLiteral(" \"red car\" OR tape%1*").arg(i % 50);
            if (i % 4 == 1)
                line += QStringLiteral(", =A%1 AND street").arg(i % 700);
            list.append(line);
        }
        return list;
    }();
    return made;
}

// The two fields share the column name and type and differ only in what they extend, assets or
// logs.
Qorm::CustomMetaDataConfigurationData metadataTemplate()
{
    QList<Qorm::CustomMetaDataFieldData> fields;
    for (const auto extends : {Qorm::CustomMetaDataFieldData::Assets, Qorm::CustomMetaDataFieldData::Logs}) {
        Qorm::CustomMetaDataFieldData field;
        field.setDatabaseColumnName(QStringLiteral("note"));
        field.setType(QVariant::String);
        field.setExtends(extends);
        fields.append(field);
    }
    Qorm::CustomMetaDataConfigurationData made;
    made.setFields(fields);
    return made;
}

void BM_QuickSearchBuild(benchmark::State &state)
{
    const Qorm::CustomMetaDataConfigurationData fields = metadataTemplate();
    for (auto _ : state) {
        for (const QString &line : lines())
            benchmark::DoNotOptimize(Search::buildQuickSearch(line, fields));
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}

void BM_QuickSearchRegexSplit(benchmark::State &state)
{
    const QRegularExpression separators(QStringLiteral("(?: AND | & | OR | \\| |[ ,\\n])+"));
    for (auto _ : state) {
        for (const QString &line : lines())
            benchmark::DoNotOptimize(line.split(separators, Qt::SkipEmptyParts));
    }
    state.SetItemsProcessed(state.iterations() * lineCount);
}

// Builds one page that holds the whole result: start 0, with range and total both equal to the
// number of hits. Clip ids run from 1, so the hit at index i has id i + 1, which checked() relies
// on. The name is stored twice, in the row and inside the clip's own JSON under "data".
QVariant pageValue()
{
    QVariantList results;
    results.reserve(hitCount);
    for (int i = 1; i <= hitCount; ++i) {
        Qorm::ClipData clip;
        clip.setClipID(i);
        clip.metaData().setClipName(QStringLiteral("Take %1").arg(i));
        clip.clearDirty();
        results.append(
            QVariantMap {{QStringLiteral("clip_id"), i}, {QStringLiteral("name"), QStringLiteral("Take %1").arg(i)},
                {QStringLiteral("rating"), i % 5}, {QStringLiteral("data"), clip.toJSON(0)}});
    }
    return QVariantMap {{QStringLiteral("cache_id"), QStringLiteral("1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15")},
        {QStringLiteral("total"), hitCount}, {QStringLiteral("start"), 0}, {QStringLiteral("range"), hitCount},
        {QStringLiteral("complete"), true}, {QStringLiteral("results"), results}};
}

// This and streamPage() encode the same pageValue(), so the two page benchmarks differ only in the
// form of the bytes.
const QByteArray &jsonPage()
{
    static const QByteArray text = JSON::VariantToJSON(pageValue());
    return text;
}

const QByteArray &streamPage()
{
    static const QByteArray bytes = Util::qvariantToByteArray(pageValue());
    return bytes;
}

// Body and type belong together: the JSON page is passed without a type, the stream page with
// QVariantContentType. Either way the decoded value then goes through the same fromJSON().
Search::ResultFromCache readPage(const QByteArray &body, const QString &type)
{
    Search::ResultFromCache page;
    page.fromJSON(Util::qvariantFromContent(body, type));
    return page;
}

// The comparison runs once per process and its result is kept, but the error is set on every state
// passed in, so both page benchmarks report it. A caller must return on false before it enters its
// loop.
bool checked(benchmark::State &state)
{
    static const bool same = [] {
        const Search::ResultFromCache json = readPage(jsonPage(), QString());
        const Search::ResultFromCache stream = readPage(streamPage(), QString::fromLatin1(Util::QVariantContentType));
        // Testing both sizes first keeps the at(i) calls below within range.
        if (json.results.size() != hitCount || stream.results.size() != hitCount)
            return false;
        for (int i = 0; i < hitCount; ++i) {
            if (json.results.at(i).clipData.clipID() != i + 1 || stream.results.at(i).clipData.clipID() != i + 1
                || json.results.at(i).name != stream.results.at(i).name)
                return false;
        }
        return json.total == stream.total && json.cacheID == stream.cacheID;
    }();
    if (!same)
        state.SkipWithError("the JSON and data-stream pages read differently");
    return same;
}

void BM_PageFromJSON(benchmark::State &state)
{
    // Besides checking, this call builds both static pages, which keeps their making out of the
    // timed loop.
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(readPage(jsonPage(), QString()));
    state.SetItemsProcessed(state.iterations() * hitCount);
}

void BM_PageFromDataStream(benchmark::State &state)
{
    if (!checked(state))
        return;
    const QString type = QString::fromLatin1(Util::QVariantContentType);
    for (auto _ : state)
        benchmark::DoNotOptimize(readPage(streamPage(), type));
    state.SetItemsProcessed(state.iterations() * hitCount);
}

// Stops at a generic QVariant tree and fills no Search::ResultFromCache, so it does less than the
// two benchmarks it is compared with.
void BM_PageQJsonDocument(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(jsonPage()).toVariant());
    state.SetItemsProcessed(state.iterations() * hitCount);
}

} // namespace

// Both sides run inside this process, so these five keep the library's default CPU time and need
// neither real nor manual time.
BENCHMARK(BM_QuickSearchBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchRegexSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFromJSON)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageFromDataStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageQJsonDocument)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The builders log every line they parse at debug level; a user's quick search is one line.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // BM_PageQJsonDocument is the peer of two benchmarks, so the data-stream form is also measured
    // against parsing the JSON text.
    return Bench::runWithPeers(argc, argv,
        {{"BM_QuickSearchBuild", "BM_QuickSearchRegexSplit"}, {"BM_PageFromJSON", "BM_PageQJsonDocument"},
            {"BM_PageFromDataStream", "BM_PageQJsonDocument"}});
}
