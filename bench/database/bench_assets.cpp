// Assets and files over SQL: 10,000 clip assets loaded whole with SQL::Asset::getAsset (the row,
// the custom field list and values, the clip, the site link and the site); SQL::FileData::fileID
// of 100,000 two-hash lists over 100,000 file rows (one statement each: the row holds the newer
// hash); 10,000 assets made with five custom values each by SQL::Asset::createAsset (the insert,
// the custom value row and five value writes, in one transaction). Each beside the MariaDB C
// client running the same statements, each prepared once, on the same rows. Compared in
// processor time.
//
// The server: with ZUREDI_TEST_FIXTURES set, the fixture's MariaDB server that is running (its
// asset, file and custom value tables are emptied); otherwise a private one started with the
// fixture script in a temporary folder and given the test schema. Figures come from a Release
// build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/assets/Asset.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/files/FileData.h"
#include "util/uuid/Uuid.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using DatabaseBench::intBind;
using DatabaseBench::textBind;

// The row counts are shared by the filling, the loops and the checks after them. makeRows inserts
// assets in whole batches of 1000, so a count of 10,500 would leave 11,000 rows in the table. The
// count must stay below firstCreatedAsset, or emptyCreated would delete loaded rows.
constexpr int loadedAssets = 10000;
constexpr int fileRows = 100000;
constexpr int createdAssets = 10000;
// The assets made lie above those loaded, so that emptying one range leaves the other.
constexpr int firstCreatedAsset = 1000000;
// The position matters, not just the name: entry i pairs with entry i of gCustomTypes, and
// BM_CreateAssetClient chooses the value to bind by the same index (0 and 1 integers, 2 a double,
// 3 and 4 texts). The column names are also written out in the statements of makeRows and
// BM_GetAssetClient, so a change here must be made there too.
const char *const gCustomKeys[] = {"field_1", "field_2", "field_3", "field_4", "field_5"};
const char *const gCustomTypes[] = {"bool", "int", "double", "QString", "QDateTime"};

// Both are set by DatabaseBench::main, which takes them by reference, connects the client before
// it calls makeRows and closes it after the measuring. Nothing here may use them earlier or later
// than that.
TestFixtures::ServerInfo g_server;
MYSQL *g_client = nullptr;

// For statements that return no rows: a result set would stay unread on the connection and make
// the next command fail. On false the message stays in g_client, where DatabaseBench::main reads
// it if the filling fails.
bool run(const std::string &statement)
{
    return mysql_real_query(g_client, statement.data(), statement.size()) == 0;
}

// Gives 32 bytes that are unique for each pair of number and salt: the number padded with zeros to
// 31 characters, then the salt. For 42 and 'b' that is 29 zeros followed by "42b".
QByteArray digestOf(int i, char salt)
{
    return QByteArray::number(i).rightJustified(31, '0') + salt;
}

// The text is put in as it is, with no escaping, so it must not contain a quote or a backslash.
std::string quoted(const QByteArray &text)
{
    return "'" + text.toStdString() + "'";
}

// Makes the next asset inserted get the id 1,000,000 again. The counter is reset last because it
// can't go below an id still in the table. Without the reset, assets made after the filling would
// continue from 10,001, where this function would not delete them. The first statement that fails
// stops the rest.
bool emptyCreated()
{
    return run("DELETE FROM velmorant.assets WHERE asset_id >= " + std::to_string(firstCreatedAsset))
        && run("DELETE FROM qorm_custom.link_custom_asset_meta_data WHERE asset_id >= "
            + std::to_string(firstCreatedAsset))
        && run("ALTER TABLE velmorant.assets AUTO_INCREMENT = " + std::to_string(firstCreatedAsset));
}

// Assets 1 to 10,000 (clip assets of clips 1 to 10,000, at site 1, with five custom values) and
// files 1 to 100,000 holding the newer of their two hashes.
bool makeRows()
{
    // The rows below are inserted with fixed ids, so whatever an earlier run left on a fixture's
    // server has to go first or the ids would collide.
    const char *tables[] = {"velmorant.assets", "velmorant.clips", "velmorant.sites", "velmorant.link_assets_sites",
        "velmorant.files", "qorm_custom.custom_fields", "qorm_custom.link_custom_asset_meta_data"};
    for (const char *table : tables) {
        if (!run(std::string("DELETE FROM ") + table))
            return false;
    }
    // The id 1 is the one the links below use and BM_GetAsset expects from siteData().
    if (!run("INSERT INTO velmorant.sites (site_id, uuid, name, label, is_local) VALUES (1, "
             "'a1a1a1a1-0000-4000-8000-000000000001', 'here', 'Here', 1)"))
        return false;
    // All five get 0 in the extends column, the value BM_GetAssetClient binds when it asks for the
    // field list and expects five rows.
    for (int i = 0; i < 5; ++i) {
        if (!run("INSERT INTO qorm_custom.custom_fields (custom_field_id, custom_field_uuid, column_key, name, type, "
                 "extends) VALUES ("
                + std::to_string(i + 1) + ", UUID(), '" + gCustomKeys[i] + "', 'f" + std::to_string(i) + "', '"
                + gCustomTypes[i] + "', 0)"))
            return false;
    }
    // One statement carries 1000 rows to save round trips: the first pass covers ids 1 to 1000,
    // the tenth 9001 to 10,000.
    for (int first = 1; first <= loadedAssets; first += 1000) {
        std::string assets = "INSERT INTO velmorant.assets (asset_id, asset_type, comments, uuid, revision, "
                             "last_modified) VALUES ";
        std::string clips = "INSERT INTO velmorant.clips (clip_id, asset_id) VALUES ";
        std::string links = "INSERT INTO velmorant.link_assets_sites (site_id, asset_id) VALUES ";
        std::string values = "INSERT INTO qorm_custom.link_custom_asset_meta_data (asset_id, field_1, field_2, "
                             "field_3, field_4, field_5) VALUES ";
        for (int id = first; id < first + 1000; ++id) {
            const std::string n = std::to_string(id);
            const std::string sep = id == first ? "" : ",";
            assets += sep + "(" + n + ", 3, 'take " + n + "', UUID(), 2, '2024-03-01 10:00:00')";
            // The clip has the id of its asset, which lets BM_GetAsset check the clip by comparing
            // it with the id it asked for.
            clips += sep + "(" + n + ", " + n + ")";
            links += sep + "(1, " + n + ")";
            values += sep + "(" + n + ", 1, " + n + ", 2.5, 'scene " + n + "', '2024-03-01 10:00:00')";
        }
        if (!run(assets) || !run(clips) || !run(links) || !run(values))
            return false;
    }
    // Fifty statements of 2000 rows. Only the hash with salt 'b' is stored, so of the two hashes
    // hashesOf gives for an id, the 'a' one matches no row and each lookup finds exactly one file.
    for (int first = 1; first <= fileRows; first += 2000) {
        std::string files = "INSERT INTO velmorant.files (file_id, filesize, hash) VALUES ";
        for (int id = first; id < first + 2000; ++id)
            files += std::string(id == first ? "" : ",") + "(" + std::to_string(id) + ", 1000, "
                + quoted(Qorm::Hash(Qorm::Hash::V2, digestOf(id, 'b')).toVersionedString()) + ")";
        if (!run(files))
            return false;
    }
    // Comes after the loaded assets are in, so that the counter is moved from just above them to
    // the range of the created ones.
    return emptyCreated();
}

// Prepares on g_client, which must be connected by then. The benchmarks keep these as local
// variables, so each statement is closed before DatabaseBench::main closes the client.
struct Statement : DatabaseBench::TextStatement
{
    bool prepare(const std::string &text) { return TextStatement::prepare(g_client, text); }
};

void BM_GetAsset(benchmark::State &state)
{
    int loaded = 0;
    for (auto _ : state) {
        for (int id = 1; id <= loadedAssets; ++id) {
            const Qorm::AssetData asset = SQL::Asset::getAsset(id, false);
            // Adds 1 only if the clip, the site and all five custom values came with the asset, so
            // a partial load shows up as a failure and not as a faster time.
            loaded += asset.clipID() == id && asset.siteData().databaseId() == 1 && asset.customData().size() == 5;
            benchmark::DoNotOptimize(asset);
        }
    }
    // The total covers all iterations: three of them must give 30,000.
    if (loaded != int(state.iterations()) * loadedAssets)
        state.SkipWithError("getAsset did not load every asset whole");
    state.SetItemsProcessed(state.iterations() * loadedAssets);
}

// Six statements stand for one getAsset call. They are prepared before the loop, so the time holds
// only their execution and the fetching of their rows as text.
void BM_GetAssetClient(benchmark::State &state)
{
    Statement row, fields, values, clip, siteLink, site;
    if (!row.prepare("SELECT asset_id,asset_type,comments,thumbnail,uuid,last_modified,revision,nle_id,version,"
                     "version_creation_time,version_collection_uuid FROM velmorant.assets WHERE asset_id = ?")
        || !fields.prepare("SELECT custom_field_id, custom_field_uuid, column_key, type FROM qorm_custom.custom_fields "
                           "WHERE ( extends=? )")
        || !values.prepare(
            "SELECT field_1,field_2,field_3,field_4,field_5 FROM qorm_custom.link_custom_asset_meta_data WHERE( "
            "asset_id=? )")
        || !clip.prepare("SELECT clip_id FROM velmorant.clips WHERE asset_id = ?")
        || !siteLink.prepare("SELECT site_id FROM velmorant.link_assets_sites WHERE asset_id = ?")
        || !site.prepare("SELECT uuid,name,label,color,hostname,is_local,deleted,connected,storage FROM "
                         "velmorant.sites WHERE site_id = ?")) {
        state.SkipWithError("could not prepare");
        return;
    }
    int loaded = 0;
    for (auto _ : state) {
        for (int id = 1; id <= loadedAssets; ++id) {
            int assetId = id;
            int kind = 0;
            // The binds keep the addresses of assetId and kind, not their values, so those must
            // live until the last execute. One bind serves four statements, as each takes the
            // asset's id as its single parameter.
            MYSQL_BIND idBind = intBind(assetId);
            MYSQL_BIND kindBind = intBind(kind);
            // execute returns the number of rows fetched: one from each statement except the field
            // list, which gives five. The first wrong count stops the chain.
            const bool ok = row.execute(&idBind) == 1 && fields.execute(&kindBind) == 5 && values.execute(&idBind) == 1
                && clip.execute(&idBind) == 1 && siteLink.execute(&idBind) == 1;
            // The cells keep the text of the last row fetched, so this has to follow the execute
            // of siteLink. For these rows the text is "1". If the chain above stopped early, ok is
            // false and the site is not asked for.
            int siteId = std::atoi(siteLink.cells[0].c_str());
            MYSQL_BIND siteBind = intBind(siteId);
            loaded += ok && site.execute(&siteBind) == 1;
            benchmark::DoNotOptimize(site.cells);
        }
    }
    if (loaded != int(state.iterations()) * loadedAssets)
        state.SkipWithError("the C client did not load every asset");
    state.SetItemsProcessed(state.iterations() * loadedAssets);
}

// The same list feeds both lookups, the program's and the client's: first the V1 hash that no row
// holds, then the V2 hash stored by makeRows.
QList<Qorm::Hash> hashesOf(int id)
{
    return {Qorm::Hash(Qorm::Hash::V1, digestOf(id, 'a')), Qorm::Hash(Qorm::Hash::V2, digestOf(id, 'b'))};
}

void BM_FileIdOfHashes(benchmark::State &state)
{
    // Made before the timing, as a caller would have them.
    std::vector<QList<Qorm::Hash>> lists;
    // The list for file id is at index id - 1, as the ids start at 1.
    for (int id = 1; id <= fileRows; ++id)
        lists.push_back(hashesOf(id));
    int found = 0;
    for (auto _ : state) {
        // Comparing with the id, and not just with a failure value, also catches a lookup that
        // finds the wrong file.
        for (int id = 1; id <= fileRows; ++id)
            found += SQL::FileData::fileID(lists[size_t(id - 1)]) == id;
    }
    if (found != int(state.iterations()) * fileRows)
        state.SkipWithError("fileID did not find every file");
    state.SetItemsProcessed(state.iterations() * fileRows);
}

void BM_FileIdOfHashesClient(benchmark::State &state)
{
    Statement select;
    if (!select.prepare(
            "SELECT file_id, filesize, hash FROM velmorant.files WHERE hash=? OR hash=? ORDER BY file_id")) {
        state.SkipWithError("could not prepare");
        return;
    }
    // The hash texts are made ahead here as well, so that neither side of the pair is timed making
    // them. They are not const because textBind needs a writable buffer.
    std::vector<std::pair<std::string, std::string>> lists;
    for (int id = 1; id <= fileRows; ++id) {
        const QList<Qorm::Hash> hashes = hashesOf(id);
        lists.emplace_back(
            hashes.at(0).toVersionedString().toStdString(), hashes.at(1).toVersionedString().toStdString());
    }
    int found = 0;
    for (auto _ : state) {
        for (int id = 1; id <= fileRows; ++id) {
            auto &hashes = lists[size_t(id - 1)];
            // textBind stores the address of each length in the bind, so the array has to outlive
            // the execute below.
            unsigned long lengths[2];
            MYSQL_BIND parameters[2] = {textBind(hashes.first, lengths[0], MYSQL_TYPE_BLOB),
                textBind(hashes.second, lengths[1], MYSQL_TYPE_BLOB)};
            // The row count is tested first, so the cell is read only when this execute has just
            // filled it.
            found += select.execute(parameters) == 1 && std::atoi(select.cells[0].c_str()) == id;
        }
    }
    if (found != int(state.iterations()) * fileRows)
        state.SkipWithError("the C client did not find every file");
    state.SetItemsProcessed(state.iterations() * fileRows);
}

// The custom values follow gCustomKeys and gCustomTypes in order: a bool, an integer, a double, a
// text and a date. For i = 7 the texts are "take 7" and "scene 7" and the integer is 7.
Qorm::AssetData assetToCreate(int i)
{
    Qorm::AssetData asset;
    asset.setAssetDataType(Qorm::ClipAssetType);
    asset.setComments(QStringLiteral("take %1").arg(i));
    asset.setCustomData(QStringLiteral("field_1"), true);
    asset.setCustomData(QStringLiteral("field_2"), i);
    asset.setCustomData(QStringLiteral("field_3"), 2.5);
    asset.setCustomData(QStringLiteral("field_4"), QStringLiteral("scene %1").arg(i));
    asset.setCustomData(QStringLiteral("field_5"), QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
    return asset;
}

// Building the assets and deleting those of the previous iteration happen while the timing is
// paused. Each iteration thus starts with fresh objects and a table that holds only the loaded
// assets. The rows of the last iteration stay until emptyCreated or makeRows runs again.
void BM_CreateAsset(benchmark::State &state)
{
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Qorm::AssetData> assets;
        for (int i = 0; i < createdAssets; ++i)
            assets.push_back(assetToCreate(i));
        if (!emptyCreated()) {
            state.SkipWithError("could not empty the rows");
            return;
        }
        state.ResumeTiming();
        for (Qorm::AssetData &asset : assets)
            made += SQL::Asset::createAsset(asset);
    }
    if (made != int(state.iterations()) * createdAssets)
        state.SkipWithError("createAsset failed");
    state.SetItemsProcessed(state.iterations() * createdAssets);
}

// Sends 22 commands for each asset: BEGIN, the insert, the count, the custom value row and the
// savepoint, then three for each of the five values, then the release and the commit. The texts
// are made inside the timed part, since the program makes them for each row too.
void BM_CreateAssetClient(benchmark::State &state)
{
    Statement insert, count, makeRow, typeOf;
    // A column name can't be a parameter, so each field needs its own statement. The vector gets
    // its full size at once and must not grow: a copied Statement would hold the same handle,
    // which would then be closed twice.
    std::vector<Statement> updates(5);
    bool ok = insert.prepare("INSERT INTO velmorant.assets (asset_type, comments, thumbnail, uuid, last_modified, "
                             "revision, nle_id, version, version_creation_time, version_collection_uuid) VALUES (?, ?, "
                             "?, ?, ?, ?, ?, ?, ?, ?)")
        && count.prepare("SELECT COUNT(*) FROM qorm_custom.link_custom_asset_meta_data WHERE( asset_id=? )")
        && makeRow.prepare("INSERT INTO qorm_custom.link_custom_asset_meta_data (asset_id ) VALUES( ? )")
        && typeOf.prepare("SELECT type FROM qorm_custom.custom_fields WHERE( column_key=? )");
    for (int i = 0; i < 5 && ok; ++i)
        ok = updates[size_t(i)].prepare(std::string("UPDATE qorm_custom.link_custom_asset_meta_data SET ")
            + gCustomKeys[i] + "=? WHERE( asset_id=? )");
    if (!ok) {
        state.SkipWithError("could not prepare");
        return;
    }
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!emptyCreated()) {
            state.SkipWithError("could not empty the rows");
            return;
        }
        state.ResumeTiming();
        for (int i = 0; i < createdAssets; ++i) {
            // The values as the program binds them: the texts it makes for each row.
            int type = 3;
            int revision = 1;
            std::string comments = QStringLiteral("take %1").arg(i).toStdString();
            // Stays empty and is bound as an empty text of length 0, not as NULL.
            std::string thumbnail;
            std::string uuid = uuidToStrippedString(createRandomUuid()).toStdString();
            std::string modified
                = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
            unsigned long lengths[4];
            // none points to this flag, which must therefore live until the insert has run.
            my_bool null = 1;
            MYSQL_BIND none;
            std::memset(&none, 0, sizeof none);
            none.buffer_type = MYSQL_TYPE_NULL;
            none.is_null = &null;
            // In the order of the columns in the insert. The last four, nle_id to
            // version_collection_uuid, share the one NULL bind.
            MYSQL_BIND parameters[10] = {intBind(type), textBind(comments, lengths[0]), textBind(thumbnail, lengths[1]),
                textBind(uuid, lengths[2]), textBind(modified, lengths[3]), intBind(revision), none, none, none, none};
            if (!run("BEGIN") || insert.execute(parameters) < 0) {
                fprintf(stderr, "%s\n", mysql_stmt_error(insert.stmt));
                state.SkipWithError("insert failed");
                return;
            }
            // The id the server gave to the row just inserted, 1,000,000 for the first asset after
            // emptyCreated. Every later statement for this asset uses it.
            int id = int(mysql_stmt_insert_id(insert.stmt));
            MYSQL_BIND idBind = intBind(id);
            // The 1 here is the number of rows returned, not the count in it: SELECT COUNT(*)
            // gives one row even though no custom value row exists yet and the count is 0.
            if (count.execute(&idBind) != 1 || makeRow.execute(&idBind) < 0 || !run("SAVEPOINT values_of_asset")) {
                state.SkipWithError("custom value row failed");
                return;
            }
            for (int f = 0; f < 5; ++f) {
                std::string key = gCustomKeys[f];
                unsigned long keyLength = 0;
                MYSQL_BIND keyBind = textBind(key, keyLength);
                // Used for the first two fields only: 1 for the bool, i for the integer.
                int number = f == 0 ? 1 : i;
                double real = 2.5;
                // Only the fields at 3 and 4 bind this text. For the earlier ones it is made but
                // not sent.
                std::string text
                    = f == 3 ? QStringLiteral("scene %1").arg(i).toStdString() : std::string("2024-03-01T10:00:00");
                unsigned long textLength = 0;
                MYSQL_BIND value = f < 2 ? intBind(number) : textBind(text, textLength);
                // The double replaces the text bind made above. Clearing the whole struct first
                // also drops the pointer to textLength.
                if (f == 2) {
                    std::memset(&value, 0, sizeof value);
                    value.buffer_type = MYSQL_TYPE_DOUBLE;
                    value.buffer = &real;
                }
                // The value comes first and the id second, as the placeholders stand in SET and
                // WHERE.
                MYSQL_BIND update[2] = {value, intBind(id)};
                // The type lookup and the count are repeated for every value to match the
                // program's statements. Their results are only checked for being one row each, as
                // the client already knows what to bind.
                if (typeOf.execute(&keyBind) != 1 || count.execute(&idBind) != 1
                    || updates[size_t(f)].execute(update) < 0) {
                    state.SkipWithError("value write failed");
                    return;
                }
            }
            // An asset counts as made only once its commit succeeds, and the commit is not sent if
            // the release fails.
            made += run("RELEASE SAVEPOINT values_of_asset") && mysql_commit(g_client) == 0;
        }
    }
    if (made != int(state.iterations()) * createdAssets)
        state.SkipWithError("the C client failed to make an asset");
    state.SetItemsProcessed(state.iterations() * createdAssets);
}

// The benchmarks run in this order by default, so the loading and lookup ones are measured before
// the creating ones add their rows to the asset table.
BENCHMARK(BM_GetAsset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetAssetClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileIdOfHashes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileIdOfHashesClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAsset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAssetClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    run.schema = true;
    // Called by DatabaseBench::main once the client is connected. If it returns false, nothing is
    // measured and the program returns 1.
    run.fill = makeRows;
    // With no function here, DatabaseBench::main skips the emptying. On a fixture's server the
    // rows stay until the next makeRows deletes them; a private server is stopped and its
    // temporary folder removed.
    run.empty = {};
    // Each pair puts the program's benchmark before its C client counterpart. The names must match
    // the functions registered above, so renaming one means changing it here too.
    run.measure = [](int argc, char **argv) {
        return Bench::runWithPeers(argc, argv,
            {{"BM_GetAsset", "BM_GetAssetClient"}, {"BM_FileIdOfHashes", "BM_FileIdOfHashesClient"},
                {"BM_CreateAsset", "BM_CreateAssetClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
