// What the advanced delete dialog gathers for 1,000 file assets online at 3 places each (three
// media spaces on two hosts, every other place locked, half of those locks run out): each
// place's lock read by its own statement, the rights and the grouping into records. Beside it
// the floor: the same 3,000 lock rows read by the MariaDB C client with one statement, prepared
// once. Compared in processor time.
//
// The server: with ZUREDI_TEST_FIXTURES set, the fixture's MariaDB server; otherwise a private
// one with the test schema, stopped at the end. Only the benchmark's own lock rows (ids from
// 900001) are written and removed again. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/DatabaseUtil.h"
#include "model/assets/File.h"
#include "ui/assetdelete/DeleteGathering.h"

#include <QHostAddress>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <string>
#include <vector>

namespace {

constexpr int firstId = 900001;
constexpr int assetCount = 1000;
constexpr int placesPerAsset = 3;
constexpr int placeCount = assetCount * placesPerAsset;

const QString g_connection = QStringLiteral("velmorant");
const char locksText[] = "SELECT media_space_location_id, until FROM velmorant.locked_locations WHERE "
                         "media_space_location_id BETWEEN ? AND ?";

TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;
QList<AssetEntry> g_entries;

bool run(const QString &statement)
{
    return Database::Util::executeAlterQuery(statement, g_connection, {});
}

void removeRows()
{
    run(QStringLiteral("DELETE FROM velmorant.locked_locations WHERE media_space_location_id >= %1").arg(firstId));
}

bool fillTables()
{
    removeRows();
    QStringList locks;
    for (int i = 0; i < placeCount; i += 2)
        locks << QStringLiteral("(%1, '%2')")
                     .arg(firstId + i)
                     .arg(i % 4 == 0 ? "2099-01-01 10:00:00" : "2001-01-01 10:00:00");
    if (!run(QStringLiteral("INSERT INTO velmorant.locked_locations (media_space_location_id, until) VALUES ")
            + locks.join(',')))
        return false;
    const QStringList spaces = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (int asset = 0; asset < assetCount; ++asset) {
        Qorm::FileData file;
        file.setFileID(firstId + asset);
        file.setFileSize(1 << 20);
        QList<Qorm::LocationData> places;
        for (int place = 0; place < placesPerAsset; ++place) {
            const int id = firstId + asset * placesPerAsset + place;
            places << Qorm::LocationData(firstId + asset, id, spaces.at(place), QUuid(),
                place == 1 ? QStringLiteral("you") : QString(), QStringLiteral("/day/clip%1.mov").arg(asset), false,
                QDateTime(), QVariant());
        }
        g_entries << AssetEntry(
            QExplicitlySharedDataPointer<Qorm::File>(new Qorm::File(Qorm::FileLocationData(file, places, {}, {}, {}))));
    }
    return true;
}

Qorm::MediaSpaceData space(const QString &name, Qorm::MediaSpaceData::MediaSpaceStructureType type, const char *host)
{
    Qorm::MediaSpaceData data;
    data.setName(name);
    data.setType(Qorm::SpaceTypeVelmorant);
    data.setSpaceStructureType(type);
    Qorm::VelmorantCredentials credentials;
    credentials.servers.append(Util::ServerInfo(QHostAddress(QLatin1String(host))));
    data.setVelmorantCredentials(credentials);
    return data;
}

void BM_Gather(benchmark::State &state)
{
    DeleteGatherContext context = DeleteGatherContext::withDatabase();
    context.mediaSpaces = {space("A", Qorm::MediaSpaceData::StructureAvidMxf, "10.0.0.1"),
        space("B", Qorm::MediaSpaceData::StructureManaged, "10.0.0.1"),
        space("C", Qorm::MediaSpaceData::StructureAvidMxf, "10.0.0.2")};
    context.rights.currentUser = QStringLiteral("me");
    context.rights.mayDeleteOwn = true;
    context.rights.mayDeleteAll = true;
    for (auto _ : state) {
        const DeleteGathering gathering = gatherDeleteData(g_entries, context);
        // Locked until 2099: every fourth place; the rest go into one record per asset and space.
        if (gathering.onlineRecords.size() < assetCount * 2) {
            state.SkipWithError("gathering missed places");
            return;
        }
        benchmark::DoNotOptimize(gathering);
    }
    state.SetItemsProcessed(state.iterations() * placeCount);
}

void BM_LockRowsOneQuery(benchmark::State &state)
{
    DatabaseBench::TextStatement locks;
    if (!locks.prepare(g_client, locksText)) {
        state.SkipWithError("could not prepare");
        return;
    }
    int low = firstId;
    int high = firstId + placeCount - 1;
    MYSQL_BIND parameters[2] = {DatabaseBench::intBind(low), DatabaseBench::intBind(high)};
    std::vector<std::vector<std::string>> rows;
    for (auto _ : state) {
        rows.clear();
        if (locks.execute(parameters, &rows) != placeCount / 2) {
            state.SkipWithError("the client missed lock rows");
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * placeCount);
}

BENCHMARK(BM_Gather)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockRowsOneQuery)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = true;
    run.fill = fillTables;
    run.empty = removeRows;
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(argc, argv, {{"BM_Gather", "BM_LockRowsOneQuery"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
