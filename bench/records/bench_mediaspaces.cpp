// 100,000 media spaces (SMB shares with their credentials, scan lists and space users) to JSON
// text and back through the records (toJSON and JSON::VariantToJSON; JSON::JSONToVariant and
// fromJSON), beside nlohmann-json doing the same work with the same records: its document built
// from the records' variant forms inside the timed loop and written, and the text parsed and
// handed to the records. The set-up checks that both write the same bytes and that the spaces
// either side reads back write them again.
#include "NlohmannVariants.h"
#include "PeerRatios.h"

#include "records/mediaspaces/MediaSpaceData.h"
#include "util/json/JSON.h"

#include <benchmark/benchmark.h>

using Qorm::MediaSpaceData;

namespace {

// The literal "secret-99999" in sameWork is the password of the last space, so a change to this
// count must change that literal too.
constexpr int spaceCount = 100000;

// Each varying field comes from i alone, so two runs build the same records. For i = 51 the id is
// 52, the user "editor1", the password "secret-51" and the share "share51".
MediaSpaceData makeSpace(int i)
{
    // The dates are fixed and in UTC, so the written text depends neither on the clock nor on the
    // machine's time zone.
    MediaSpaceData space(i + 1, QUuid(quint32(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10), QStringLiteral("Space %1").arg(i),
        Qorm::SpaceTypeSmb, MediaSpaceData::StructureUnmanaged, QString(),
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), QDateTime(), false, false, true,
        1000000000000ull + quint64(i), 1000ull * quint64(i), QDateTime(QDate(2026, 1, 3), QTime(), Qt::UTC),
        QStringLiteral("pass"), QDateTime(), true, {QStringLiteral("*.mxf"), QStringLiteral("*.mov")},
        {QStringLiteral(".DS_Store")}, true, true, false);
    Qorm::SMBCredentials smb;
    // The remainder leaves 50 distinct user names over the whole list; the space user below takes
    // the same expression, so both names in a space agree.
    smb.username = QStringLiteral("editor%1").arg(i % 50);
    smb.password = QStringLiteral("secret-%1").arg(i);
    smb.share = QStringLiteral("share%1").arg(i);
    smb.host = QHostAddress(quint32(0x0A000000u + quint32(i)));
    smb.domain = QStringLiteral("STUDIO");
    space.setSMBCredentials(smb);
    space.setUserAccessLevel(Qorm::AccessEdit);
    Qorm::SpaceUser user;
    user.username = QStringLiteral("editor%1").arg(i % 50);
    space.setSpaceUsers(Maybe<QList<Qorm::SpaceUser>>({user}));
    space.clearDirty();
    return space;
}

// Built on the first call and then shared. Each benchmark reaches it through checked() before its
// loop, which keeps the building out of the timings.
const QList<MediaSpaceData> &spaces()
{
    static const QList<MediaSpaceData> list = [] {
        QList<MediaSpaceData> made;
        made.reserve(spaceCount);
        for (int i = 0; i < spaceCount; ++i)
            made << makeSpace(i);
        return made;
    }();
    return list;
}

QByteArray recordsToText(const QList<MediaSpaceData> &list)
{
    QVariantList json;
    json.reserve(list.size());
    for (const MediaSpaceData &space : list)
        json.append(space.toJSON(0));
    return JSON::VariantToJSON(json);
}

QList<MediaSpaceData> recordsFromText(const QByteArray &text)
{
    // A variant that cannot convert to a list gives an empty one here, so such a failure shows up
    // as a byte mismatch in sameWork.
    QList<MediaSpaceData> list;
    const QVariantList json = JSON::JSONToVariant(text).toList();
    list.reserve(json.size());
    for (const QVariant &element : json) {
        MediaSpaceData space;
        space.fromJSON(element);
        list.append(space);
    }
    return list;
}

// Both reading benchmarks parse this one text, and its size is the byte count behind the rates of
// all four.
const QByteArray &text()
{
    static const QByteArray bytes = recordsToText(spaces());
    return bytes;
}

QByteArray nlohmannToText(const QList<MediaSpaceData> &list)
{
    // Starting from an explicit array makes an empty list write as [] and not as null, which a
    // default-constructed value would give.
    nlohmann::json array = nlohmann::json::array();
    for (const MediaSpaceData &space : list)
        array.push_back(Bench::toNlohmann(space.toJSON(0)));
    const std::string text = array.dump();
    return QByteArray(text.data(), int(text.size()));
}

QList<MediaSpaceData> nlohmannFromText(const QByteArray &text)
{
    // Malformed text makes parse throw, and nothing here catches it.
    const nlohmann::json array = nlohmann::json::parse(text.constData(), text.constData() + text.size());
    QList<MediaSpaceData> list;
    list.reserve(int(array.size()));
    for (const nlohmann::json &object : array) {
        MediaSpaceData space;
        space.fromJSON(Bench::fromNlohmann(object));
        list.append(space);
    }
    return list;
}

// Both write the same bytes; the spaces either side reads back write them again.
bool sameWork()
{
    const QByteArray &ours = text();
    // The comparisons alone would also hold if both sides dropped the same field; finding the last
    // password proves that the credentials and the final space reached the text.
    return nlohmannToText(spaces()) == ours && recordsToText(recordsFromText(ours)) == ours
        && recordsToText(nlohmannFromText(ours)) == ours && ours.contains("secret-99999");
}

// The comparison runs once per process, whichever benchmark comes first, and the others reuse its
// result. SkipWithError does not leave the benchmark function, so the caller must return on false.
bool checked(benchmark::State &state)
{
    static const bool same = sameWork();
    if (!same)
        state.SkipWithError("the records and nlohmann-json do not do the same work");
    return same;
}

void report(benchmark::State &state)
{
    // Read after the loop, when iterations() is final: 3 iterations count as 300,000 spaces.
    state.SetItemsProcessed(state.iterations() * spaceCount);
    state.SetBytesProcessed(state.iterations() * text().size());
}

void BM_MediaSpacesToJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsToText(spaces()));
    report(state);
}

void BM_MediaSpacesNlohmannToText(benchmark::State &state)
{
    if (!checked(state))
        return;
    // The cost of toJSON(0) falls on both writers, so the ratio between them understates the
    // difference in the steps that follow it.
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmannToText(spaces()));
    report(state);
}

void BM_MediaSpacesFromJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsFromText(text()));
    report(state);
}

void BM_MediaSpacesNlohmannFromText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmannFromText(text()));
    report(state);
}

} // namespace

BENCHMARK(BM_MediaSpacesToJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaSpacesNlohmannToText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaSpacesFromJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MediaSpacesNlohmannFromText)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // These strings must match the registered function names; no benchmark here takes an argument,
    // so the names carry no "/number" suffix.
    return Bench::runWithPeers(argc, argv,
        {{"BM_MediaSpacesToJSONText", "BM_MediaSpacesNlohmannToText"},
            {"BM_MediaSpacesFromJSONText", "BM_MediaSpacesNlohmannFromText"}});
}
