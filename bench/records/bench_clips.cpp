// 10,000 clips (one video and eight audio essences over two files, two online locations each)
// to JSON text and back through the records (toJSON and JSON::VariantToJSON; JSON::JSONToVariant
// and fromJSON), beside the floor (QJsonDocument writing and parsing the same document) and
// nlohmann-json writing and parsing it. The floor and nlohmann hold the document ready-made: what
// they cost is text alone, so the ratios show what the clip records add on top. The set-up
// checks that all three write the same bytes and that the clips read back write them again.
#include "records/assets/ClipData.h"
#include "util/json/JSON.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using Qorm::ClipData;

namespace {

constexpr int clipCount = 10000;
const Media::FrameRate pal(25, 1, false);

Qorm::FileLocationData mediaFile(int id, const QString &name)
{
    Qorm::FileData file(Util::FileType::mxfopatom(), 100000000LL + id,
        QStringLiteral("2:%1").arg(id, 32, 16, QLatin1Char('0')).toLatin1(),
        QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC), QDateTime(QDate(2026, 1, 2), QTime(4, 5, 6), Qt::UTC),
        false);
    file.setFileID(id);
    file.assetData().setAssetID(id);
    Qorm::FileLocationData location(file);
    const QUuid space(QStringLiteral("{00000000-0000-0000-0000-0000000000aa}"));
    for (int copy = 0; copy < 2; ++copy) {
        location.addMediaSpaceLocation(Qorm::LocationData(id, id * 2 + copy, QStringLiteral("News %1").arg(copy), space,
            QString(), QStringLiteral("/Volumes/News%1/Avid MediaFiles/MXF/1/%2").arg(copy).arg(name), false,
            QDateTime(), QVariant()));
    }
    return location;
}

ClipData makeClip(int i)
{
    const Qorm::FileLocationData videoFile = mediaFile(2 * i + 1, QStringLiteral("clip%1V.mxf").arg(i));
    const Qorm::FileLocationData audioFile = mediaFile(2 * i + 2, QStringLiteral("clip%1A.mxf").arg(i));
    ClipData clip;
    clip.setClipID(i + 1);
    clip.assetData().setAssetID(100000 + i);
    clip.assetData().setClipID(i + 1);
    clip.assetData().setComments(QStringLiteral("Interview %1").arg(i));
    clip.metaData().setClipName(QStringLiteral("Take %1").arg(i));
    clip.capture().setProject(QStringLiteral("News"));

    Qorm::VideoEssenceData video;
    video.setEssenceID(9 * i + 1);
    video.setFileLocationData(videoFile);
    video.setClipID(i + 1);
    video.setFrameSize(Media::FrameSize(1920, 1080));
    video.setFrameRate(pal);
    video.setTimecodeStart(Media::Timecode::fromFrameCount(900000 + i, pal));
    video.setTimecodeEnd(Media::Timecode::fromFrameCount(900000 + i + 1500, pal));
    clip.setVideoEssence({video});
    for (int channel = 1; channel <= 8; ++channel) {
        Qorm::AudioEssenceData audio(1, channel, 24, 48000, QStringLiteral("pcm24le"));
        audio.setEssenceID(9 * i + 1 + channel);
        audio.setFileLocationData(channel <= 4 ? videoFile : audioFile);
        audio.setClipID(i + 1);
        audio.setSampleCount(Maybe<long long>(2880000));
        clip.audioEssence() << audio;
    }
    clip.setProxyFile(i + 7,
        QStringLiteral("%1.mp4").arg(QUuid(quint32(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10).toString().mid(1, 36)),
        Media::ProxyTypeStreaming);
    clip.setMobIDs(QStringLiteral("master-%1").arg(i), QString(), {QStringLiteral("v-%1").arg(i)}, {},
        {QStringLiteral("a-%1").arg(i)});
    clip.clearDirty();
    return clip;
}

const QList<ClipData> &clips()
{
    static const QList<ClipData> list = [] {
        QList<ClipData> made;
        made.reserve(clipCount);
        for (int i = 0; i < clipCount; ++i)
            made << makeClip(i);
        return made;
    }();
    return list;
}

QByteArray recordsToText(const QList<ClipData> &list)
{
    QVariantList json;
    json.reserve(list.size());
    for (const ClipData &clip : list)
        json.append(clip.toJSON(0));
    return JSON::VariantToJSON(json);
}

QList<ClipData> recordsFromText(const QByteArray &text)
{
    QList<ClipData> list;
    const QVariantList json = JSON::JSONToVariant(text).toList();
    list.reserve(json.size());
    for (const QVariant &element : json) {
        ClipData clip;
        clip.fromJSON(element);
        list.append(clip);
    }
    return list;
}

const QByteArray &text()
{
    static const QByteArray bytes = recordsToText(clips());
    return bytes;
}

const QJsonDocument &floorDocument()
{
    static const QJsonDocument document = QJsonDocument::fromJson(text());
    return document;
}

const nlohmann::json &nlohmannDocument()
{
    static const nlohmann::json document
        = nlohmann::json::parse(text().constData(), text().constData() + text().size());
    return document;
}

QByteArray nlohmannToText()
{
    const std::string dumped = nlohmannDocument().dump();
    return QByteArray(dumped.data(), int(dumped.size()));
}

// The three writers give the same bytes; the clips read back write them again.
bool sameWork()
{
    const QByteArray &ours = text();
    if (floorDocument().toJson(QJsonDocument::Compact) != ours || nlohmannToText() != ours)
        return false;
    return recordsToText(recordsFromText(ours)) == ours;
}

bool checked(benchmark::State &state)
{
    static const bool same = sameWork();
    if (!same)
        state.SkipWithError("the writers or readers do not do the same work");
    return same;
}

void report(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * clipCount);
    state.SetBytesProcessed(state.iterations() * text().size());
}

void BM_ClipsToJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsToText(clips()));
    report(state);
}

void BM_ClipsFloorQJsonDocumentWrite(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(floorDocument().toJson(QJsonDocument::Compact));
    report(state);
}

void BM_ClipsNlohmannWrite(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmannToText());
    report(state);
}

void BM_ClipsFromJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsFromText(text()));
    report(state);
}

void BM_ClipsFloorQJsonDocumentParse(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(text()));
    report(state);
}

void BM_ClipsNlohmannParse(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(text().constData(), text().constData() + text().size()));
    report(state);
}

} // namespace

BENCHMARK(BM_ClipsToJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipsFloorQJsonDocumentWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipsNlohmannWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipsFromJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipsFloorQJsonDocumentParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipsNlohmannParse)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
