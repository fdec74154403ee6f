// 100,000 log entries with custom fields to JSON text and back: through the records
// (toJSON and JSON::VariantToJSON; JSON::JSONToVariant and fromJSON), beside nlohmann-json doing
// the same work (building the document from the entries, and parsing it into entries) and, for
// writing, QJsonDocument building the same document from the entries. The set-up checks that all
// three write the same bytes.
#include "PeerRatios.h"

#include "records/logentries/LogEntryData.h"
#include "util/json/JSON.h"
#include "util/resourcefiles/ResourceLocation.h"
#include "util/uuid/Uuid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using Qorm::LogEntryData;

namespace {

// Bounds the generated list, the sampled comparison in sameWork and the item count in report, so a
// change here keeps the three in step.
constexpr int entryCount = 100000;
const Media::FrameRate pal(25, 1, false);

// Each value is derived from the index alone, so separate runs measure the same data. The short
// cycles (i % 7, i % 4, i % 100) repeat values among the entries, while the names, ids, UUIDs and
// times stay distinct.
QList<LogEntryData> makeEntries()
{
    QList<LogEntryData> entries;
    entries.reserve(entryCount);
    const QDateTime start(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    for (int i = 0; i < entryCount; ++i) {
        // Entries start 50 frames apart and last 40, so they never overlap: entry 0 covers 900000
        // to 900040 with its mark at 900020, and entry 1 starts at 900050. At 25 frames a second
        // the first one starts at ten hours.
        const qint64 frame = 900000 + qint64(i) * 50;
        LogEntryData entry(Media::Timecode::fromFrameCount(frame, pal),
            Media::Timecode::fromFrameCount(frame + 40, pal), QStringLiteral("Entry %1").arg(i),
            QStringLiteral("Comment on entry %1, take %2").arg(i).arg(i % 7), QColor(i % 256, (i / 256) % 256, 128));
        entry.setDatabaseEntryID(i + 1);
        entry.setCaptureID(7);
        entry.setUuid(QUuid(quint32(i), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
        // The nines keep this UUID different from the entry's own, which is built from the same
        // index, so a reader that mixed up the two fields would fail sameEntry.
        entry.setThumbnailID(uuidToStrippedString(QUuid(quint32(i), 9, 9, 9, 9, 9, 9, 9, 9, 9, 9)) + ".png");
        entry.setMarkTime(Media::Timecode::fromFrameCount(frame + 20, pal));
        // Whole seconds in UTC, because the ISO text of dateText has no milliseconds: a fraction
        // would be lost on the way through the text and the dates would no longer compare equal.
        entry.setCreatedDate(start.addSecs(i));
        entry.setRating(1 + i % 5);
        entry.setUser(QStringLiteral("logger%1").arg(i % 4));
        entry.setApproved(i % 2 == 0);
        entry.setEvent(QStringLiteral("Match %1").arg(i / 1000));
        entry.setSource(i % 3 == 0 ? Qorm::LogEntrySourceImport : Qorm::LogEntrySourceUser);
        // One custom field each of text, integer and date, which takes nlohmannEntry through each
        // of its three type branches. floorObject and nlohmannObject spell out these names and
        // types, so a field added or renamed here must change there too, or sameWork fails.
        entry.setCustomData(QStringLiteral("scene"), QStringLiteral("S%1").arg(i % 100));
        entry.setCustomData(QStringLiteral("take"), i % 9);
        entry.setCustomData(QStringLiteral("shot_date"), QDate(2021, 1, 1).addDays(i % 365));
        entries.append(entry);
    }
    return entries;
}

// Built on the first call and shared from then on. checked makes that first call, which keeps the
// building out of the timed loops.
const QList<LogEntryData> &entries()
{
    static const QList<LogEntryData> list = makeEntries();
    return list;
}

// Used by both comparison writers, so neither gains from a cheaper conversion. The rate is part of
// the text, which lets timecodeFrom read it back with the same format.
QString timecodeText(const Media::Timecode &time)
{
    return time.toString(Media::Timecode::FormatWithRate);
}

QString dateText(const QDateTime &date)
{
    // The conversion to UTC makes the text end in Z whatever time zone the date carries; entry 0
    // gives 2021-03-04T05:06:07Z.
    return date.toTimeSpec(Qt::UTC).toString(Qt::ISODate);
}

QString thumbnailPath(const QString &id)
{
    return ResourceLocation::pathForFilename(ResourceLocation::ResourceTypeImages, id);
}

// ---- through the records

QByteArray recordsToText(const QList<LogEntryData> &list)
{
    // The whole list is first held as variants and only then turned into text, so the measured
    // time covers both steps and the memory for the intermediate tree.
    QVariantList json;
    json.reserve(list.size());
    for (const LogEntryData &entry : list)
        json.append(entry.toJSON(0));
    return JSON::VariantToJSON(json);
}

QList<LogEntryData> recordsFromText(const QByteArray &text)
{
    QList<LogEntryData> list;
    // A parsed value that cannot be converted to a list becomes an empty one here, and the result
    // is then an empty list of entries.
    const QVariantList json = JSON::JSONToVariant(text).toList();
    list.reserve(json.size());
    for (const QVariant &element : json) {
        LogEntryData entry;
        entry.fromJSON(element);
        list.append(entry);
    }
    return list;
}

// ---- the floor: QJsonDocument alone

QJsonObject floorObject(const LogEntryData &entry)
{
    // QJsonObject orders its keys itself, as nlohmann::json does by default, so the order of these
    // inserts has no effect on the bytes. The key names and the form of each value do: one
    // difference makes sameWork fail.
    QJsonObject object;
    object.insert(QStringLiteral("log_entry_id"), entry.databaseEntryID());
    object.insert(QStringLiteral("log_entry_uuid"), uuidToStrippedString(entry.uuid()));
    object.insert(QStringLiteral("capture_id"), entry.captureID());
    object.insert(QStringLiteral("thumbnail"), entry.thumbnailID());
    object.insert(QStringLiteral("thumbnail_path"), thumbnailPath(entry.thumbnailID()));
    object.insert(QStringLiteral("in_time"), timecodeText(entry.inTime()));
    object.insert(QStringLiteral("mark_time"), timecodeText(entry.markTime()));
    object.insert(QStringLiteral("out_time"), timecodeText(entry.outTime()));
    object.insert(QStringLiteral("created_date"), dateText(entry.createdDate()));
    object.insert(QStringLiteral("comment"), entry.comment());
    object.insert(QStringLiteral("rating"), entry.rating());
    object.insert(QStringLiteral("name"), entry.name());
    object.insert(QStringLiteral("user"), entry.user());
    object.insert(QStringLiteral("approved"), entry.approved());
    object.insert(QStringLiteral("event"), entry.event());
    // Gives the form #rrggbb. Entry 300 has red 300 % 256 = 44, green 300 / 256 = 1 and blue 128,
    // hence #2c0180.
    object.insert(QStringLiteral("color"), entry.color().name());
    object.insert(QStringLiteral("source"), Qorm::logEntrySourceToInternalString(entry.source()));
    const QVariantMap custom = entry.customData();
    object.insert(QStringLiteral("custom"),
        QJsonObject {{QStringLiteral("scene"), custom.value(QStringLiteral("scene")).toString()},
            {QStringLiteral("shot_date"), custom.value(QStringLiteral("shot_date")).toDate().toString(Qt::ISODate)},
            {QStringLiteral("take"), custom.value(QStringLiteral("take")).toInt()}});
    // JSON has no date type, so the type names travel beside the values; without them a reader
    // could not tell shot_date from ordinary text.
    object.insert(QStringLiteral("customtypes"),
        QJsonObject {{QStringLiteral("scene"), QStringLiteral("QString")},
            {QStringLiteral("shot_date"), QStringLiteral("QDate")}, {QStringLiteral("take"), QStringLiteral("int")}});
    return object;
}

QByteArray floorToText(const QList<LogEntryData> &list)
{
    QJsonArray array;
    for (const LogEntryData &entry : list)
        array.append(floorObject(entry));
    // Compact leaves out all white space, as dump() without an indent does; an indented form would
    // break the byte comparison.
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// ---- nlohmann-json

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// get throws when the value is not a string, so a field of the wrong type stops the run instead of
// being read as empty text.
QString qtext(const nlohmann::json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

nlohmann::json nlohmannObject(const LogEntryData &entry)
{
    const QVariantMap custom = entry.customData();
    // nlohmann turns a braced list into an object only if each element is a pair that starts with
    // a string. That holds for the outer list and for the two nested ones; an element of another
    // shape would turn its list into an array.
    return nlohmann::json {{"log_entry_id", entry.databaseEntryID()},
        {"log_entry_uuid", utf8(uuidToStrippedString(entry.uuid()))}, {"capture_id", entry.captureID()},
        {"thumbnail", utf8(entry.thumbnailID())}, {"thumbnail_path", utf8(thumbnailPath(entry.thumbnailID()))},
        {"in_time", utf8(timecodeText(entry.inTime()))}, {"mark_time", utf8(timecodeText(entry.markTime()))},
        {"out_time", utf8(timecodeText(entry.outTime()))}, {"created_date", utf8(dateText(entry.createdDate()))},
        {"comment", utf8(entry.comment())}, {"rating", entry.rating()}, {"name", utf8(entry.name())},
        {"user", utf8(entry.user())}, {"approved", entry.approved()}, {"event", utf8(entry.event())},
        {"color", utf8(entry.color().name())}, {"source", utf8(Qorm::logEntrySourceToInternalString(entry.source()))},
        {"custom",
            {{"scene", utf8(custom.value(QStringLiteral("scene")).toString())},
                {"shot_date", utf8(custom.value(QStringLiteral("shot_date")).toDate().toString(Qt::ISODate))},
                {"take", custom.value(QStringLiteral("take")).toInt()}}},
        {"customtypes", {{"scene", "QString"}, {"shot_date", "QDate"}, {"take", "int"}}}};
}

QByteArray nlohmannToText(const QList<LogEntryData> &list)
{
    // Explicitly an array, because a default-constructed value is null and an empty list would
    // then be written as null instead of [].
    nlohmann::json array = nlohmann::json::array();
    for (const LogEntryData &entry : list)
        array.push_back(nlohmannObject(entry));
    const std::string text = array.dump();
    // Copies the text so that this writer returns the same type as the other two; the copy is part
    // of its measured time.
    return QByteArray(text.data(), int(text.size()));
}

Media::Timecode timecodeFrom(const nlohmann::json &value)
{
    return Media::Timecode::fromString(qtext(value), Media::Timecode::FormatWithRate, Media::FrameRate());
}

// The same reading as the record's fromJSON, from nlohmann's values.
LogEntryData nlohmannEntry(const nlohmann::json &object)
{
    LogEntryData entry;
    // operator[] on a const json must not be given a key that is absent, so each read below is
    // guarded by this test. A field missing from the text keeps the value of a new entry.
    const auto has = [&object](const char *key) { return object.contains(key); };
    if (has("log_entry_id"))
        entry.setDatabaseEntryID(object["log_entry_id"].get<int>());
    if (has("capture_id"))
        entry.setCaptureID(object["capture_id"].get<int>());
    // Only the id is read back; thumbnail_path is written by the writers but not used here.
    if (has("thumbnail")) {
        entry.setThumbnailID(qtext(object["thumbnail"]));
        entry.markThumbnailDirty();
    }
    if (has("in_time"))
        entry.setInTime(timecodeFrom(object["in_time"]));
    if (has("mark_time"))
        entry.setMarkTime(timecodeFrom(object["mark_time"]));
    if (has("out_time"))
        entry.setOutTime(timecodeFrom(object["out_time"]));
    if (has("created_date"))
        entry.setCreatedDate(QDateTime::fromString(qtext(object["created_date"]), Qt::ISODate));
    if (has("comment"))
        entry.setComment(qtext(object["comment"]));
    if (has("rating"))
        entry.setSportsRating(object["rating"].get<int>());
    if (has("name"))
        entry.setName(qtext(object["name"]), true);
    if (has("user"))
        entry.setUser(qtext(object["user"]));
    if (has("approved"))
        entry.setApproved(object["approved"].get<bool>());
    if (has("event"))
        entry.setEvent(qtext(object["event"]));
    if (has("color"))
        entry.setColor(QColor(qtext(object["color"])));
    if (has("source"))
        entry.setSource(Qorm::logEntrySourceFromInternalString(qtext(object["source"])));
    if (has("log_entry_uuid"))
        entry.setUuid(QUuid(qtext(object["log_entry_uuid"])));
    if (has("custom")) {
        // Text with custom must also have customtypes, since this lookup has no guard of its own.
        // The writers put both in each object.
        const nlohmann::json &types = object["customtypes"];
        for (const auto &item : object["custom"].items()) {
            // A field without a listed type gets an empty type name and falls through to the text
            // branch below. For entry 14, take is listed as int and is stored as the number 14 % 9
            // = 5, not as text.
            const std::string type = types.value(item.key(), std::string());
            const QString name = QString::fromStdString(item.key());
            if (type == "QDate")
                entry.setCustomData(name, QDate::fromString(qtext(item.value()), Qt::ISODate));
            else if (type == "int")
                entry.setCustomData(name, item.value().get<int>());
            else
                entry.setCustomData(name, qtext(item.value()));
        }
    }
    return entry;
}

QList<LogEntryData> nlohmannFromText(const QByteArray &text)
{
    // Parses straight from the byte range, without a copy into a std::string first. Malformed text
    // throws, and nothing here catches it.
    const nlohmann::json array = nlohmann::json::parse(text.constData(), text.constData() + text.size());
    QList<LogEntryData> list;
    list.reserve(int(array.size()));
    for (const nlohmann::json &object : array)
        list.append(nlohmannEntry(object));
    return list;
}

// Input for both readers and the byte count for report. It comes from the records' own writer, so
// sameWork compares the other two writers against it.
const QByteArray &text()
{
    static const QByteArray bytes = recordsToText(entries());
    return bytes;
}

// Compares the ids, UUID, thumbnail, mark time, date, user and approval explicitly, in addition to
// what equivalentTo covers.
bool sameEntry(const LogEntryData &a, const LogEntryData &b)
{
    return a.equivalentTo(b) && a.databaseEntryID() == b.databaseEntryID() && a.captureID() == b.captureID()
        && a.uuid() == b.uuid() && a.thumbnailID() == b.thumbnailID() && a.markTime() == b.markTime()
        && a.createdDate() == b.createdDate() && a.user() == b.user() && a.approved() == b.approved();
}

// The three writers give the same bytes, and both readers the same entries.
bool sameWork()
{
    const QByteArray &ours = text();
    if (floorToText(entries()) != ours || nlohmannToText(entries()) != ours)
        return false;
    const QList<LogEntryData> fromRecords = recordsFromText(ours);
    const QList<LogEntryData> fromNlohmann = nlohmannFromText(ours);
    // The writers are compared in full, the readers by sample: 101 entries from 0 to 99700. Since
    // 997 is prime and shares no factor with the cycles in makeEntries, the samples fall on
    // different points of each cycle instead of hitting the same values again.
    for (int i = 0; i < entryCount; i += 997) {
        if (!sameEntry(fromRecords.at(i), entries().at(i)) || !sameEntry(fromNlohmann.at(i), entries().at(i)))
            return false;
    }
    return true;
}

bool checked(benchmark::State &state)
{
    // The comparison runs once per process and its answer is kept, although each benchmark asks
    // for it and may be called several times. It also fills entries() and text(), so calling it
    // before the loop is what keeps that work out of the timings.
    static const bool same = sameWork();
    if (!same)
        state.SkipWithError("the writers or readers do not do the same work");
    return same;
}

// Call it after the loop, when the iteration count is final: 10 iterations count as 1,000,000
// items. One text size serves readers and writers alike, because the writers give the same bytes.
void report(benchmark::State &state)
{
    state.SetItemsProcessed(state.iterations() * entryCount);
    state.SetBytesProcessed(state.iterations() * text().size());
}

void BM_RecordsToJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    // DoNotOptimize keeps the compiler from dropping a result that nobody reads. The result is a
    // temporary, so freeing it is timed as well.
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsToText(entries()));
    report(state);
}

void BM_FloorQJsonDocumentBuild(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(floorToText(entries()));
    report(state);
}

// The time includes turning each QString into UTF-8 std::string, which nlohmann needs before it
// can hold the text.
void BM_NlohmannToJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmannToText(entries()));
    report(state);
}

void BM_RecordsFromJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(recordsFromText(text()));
    report(state);
}

void BM_NlohmannFromJSONText(benchmark::State &state)
{
    if (!checked(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmannFromText(text()));
    report(state);
}

} // namespace

BENCHMARK(BM_RecordsToJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorQJsonDocumentBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannToJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordsFromJSONText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannFromJSONText)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The pairs refer to benchmarks by their registered function names, so renaming a function
    // means changing its string here. The records' writer appears twice, against nlohmann and
    // against the floor; reading has no floor.
    return Bench::runWithPeers(argc, argv,
        {{"BM_RecordsToJSONText", "BM_NlohmannToJSONText"}, {"BM_RecordsToJSONText", "BM_FloorQJsonDocumentBuild"},
            {"BM_RecordsFromJSONText", "BM_NlohmannFromJSONText"}});
}
