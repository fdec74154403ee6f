// Custom values of log entries: 500 entries × 10 values written one by one with
// CustomLogField::setValue (the type lookup, the row check, the row made in a transaction with
// its first value, one UPDATE per value), and 2,000 entries × 20 fields read (allBasic once,
// CustomLogField::values per entry). Each beside the MariaDB C client running the same
// statements, each prepared once, on the same rows. Compared in processor time.
//
// The server: with ZUREDI_TEST_FIXTURES set, the fixture's MariaDB server that is running;
// otherwise a private one started with the fixture script in a temporary folder and given the
// test schema. The fields are
// made for the run and removed at its end. Figures come from a Release build.
#include "DatabaseBench.h"
#include "PeerRatios.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/custom/CustomMetaDataField.h"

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

namespace Field = SQL::CustomMetaDataField;
using Qorm::CustomMetaDataFieldData;

constexpr int writtenEntries = 500;
// The write benchmarks take the first ten of the fields made, so this must not exceed readFields:
// both index g_fields up to it.
constexpr int writtenFields = 10;
// makeFields inserts in batches of 200 entries, so this has to stay a multiple of 200. With 2,000
// there are ten INSERTs; with 2,100 the last batch would run on to entry 2,199.
constexpr int readEntries = 2000;
constexpr int readFields = 20;
// The entries read lie above those written, so that emptying one range leaves the other.
constexpr int firstReadEntry = 100001;

TestFixtures::ServerInfo g_server;
// Null at the start, and used without a check by run and Statement::prepare, so the connection has
// to be open before either is called.
MYSQL *g_client = nullptr;
// The position in this list is the field number i. typeOfField, valueFor and the column order of
// the C client's SELECT all rely on it, so the list must keep the order of creation.
QList<CustomMetaDataFieldData> g_fields;

// Field i: text, number or flag by turns.
QVariant::Type typeOfField(int i)
{
    // The remainder decides: of fields 0 to 3, 0 and 2 are text, 1 is a number and 3 a flag. The
    // 20 fields read are thus 10 texts, 5 numbers and 5 flags; the 10 written are 5, 3 and 2.
    switch (i % 4) {
    case 1:
        return QVariant::Int;
    case 3:
        return QVariant::Bool;
    default:
        return QVariant::String;
    }
}

// The value depends only on entry and field, so the program and the C client write the same data.
// Entry 7 gives 71 for field 1, true for field 3 (7 + 3 is even) and "take 7 of scene 2" for field
// 2. The texts hold no quotes, which makeFields needs because it puts them straight into its SQL.
QVariant valueFor(int entry, int field)
{
    switch (typeOfField(field)) {
    case QVariant::Int:
        return entry * 10 + field;
    case QVariant::Bool:
        return (entry + field) % 2 == 0;
    default:
        return QStringLiteral("take %1 of scene %2").arg(entry).arg(field);
    }
}

// For statements without a result set only: nothing here fetches one, and an unread result would
// block the next statement on this connection.
bool run(const std::string &statement)
{
    return mysql_real_query(g_client, statement.data(), statement.size()) == 0;
}

// The written entries have the ids 1 to 500, all below firstReadEntry, so the 2,000 rows for
// reading survive the emptying before each write pass.
bool emptyWrittenRows()
{
    return run(
        "DELETE FROM qorm_custom.link_custom_log_entry_data WHERE log_entry_id < " + std::to_string(firstReadEntry));
}

bool makeFields()
{
    for (int i = 0; i < readFields; ++i) {
        const CustomMetaDataFieldData field = Field::createCustomField(QStringLiteral("bench field %1").arg(i),
            typeOfField(i), CustomMetaDataFieldData::Logs, CustomMetaDataFieldData::Normal,
            CustomMetaDataFieldData::Editable, false);
        if (!field.isValid())
            return false;
        // Each field is kept as soon as it is made, so after a failure further on removeFields
        // still finds the ones that exist.
        g_fields.append(field);
    }
    // The rows read: every field holds a value.
    for (int first = 0; first < readEntries; first += 200) {
        std::string insert = "INSERT INTO qorm_custom.link_custom_log_entry_data (log_entry_id";
        for (const CustomMetaDataFieldData &field : qAsConst(g_fields))
            insert += "," + field.key().toStdString();
        insert += ") VALUES ";
        for (int entry = first; entry < first + 200; ++entry) {
            insert += entry == first ? "(" : ",(";
            // The row's id is shifted by firstReadEntry, but its values come from the unshifted
            // entry: row 100001 holds the values of entry 0.
            insert += std::to_string(firstReadEntry + entry);
            for (int i = 0; i < readFields; ++i) {
                const QVariant value = valueFor(entry, i);
                insert += ",";
                // Flags are written as 1 or 0 through toInt, numbers as their digits; only texts
                // get quotes.
                insert += typeOfField(i) == QVariant::String ? "'" + value.toString().toStdString() + "'"
                                                             : std::to_string(value.toInt());
            }
            insert += ")";
        }
        if (!run(insert))
            return false;
    }
    return true;
}

void removeFields()
{
    run("DELETE FROM qorm_custom.link_custom_log_entry_data WHERE log_entry_id >= " + std::to_string(firstReadEntry));
    emptyWrittenRows();
    for (const CustomMetaDataFieldData &field : qAsConst(g_fields))
        Field::deleteCustomField(field.customFieldID());
}

void BM_SetValue(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // Without this, only the first pass would make rows; later ones would find them there and
        // time plain updates. The timer stands still meanwhile, so the DELETE is not counted.
        if (!emptyWrittenRows()) {
            state.SkipWithError("could not empty the rows");
            return;
        }
        state.ResumeTiming();
        for (int entry = 1; entry <= writtenEntries; ++entry) {
            for (int i = 0; i < writtenFields; ++i) {
                if (Field::CustomLogField::setValue(entry, g_fields.at(i).key(), valueFor(entry, i))
                    == Database::Util::UpdateFailed) {
                    state.SkipWithError("setValue failed");
                    // SkipWithError only marks the run as failed; the loop has to be left
                    // explicitly.
                    return;
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * writtenEntries * writtenFields);
}

// A prepared statement with its parameter and result buffers.
struct Statement
{
    // The object owns the handle and closes it at the end of its scope, also when preparing failed
    // after the init. It must not be copied, or two destructors would close one handle; the vector
    // of updates is therefore sized once and never grows.
    MYSQL_STMT *stmt = nullptr;
    bool prepare(const std::string &text)
    {
        stmt = mysql_stmt_init(g_client);
        return stmt && mysql_stmt_prepare(stmt, text.data(), text.size()) == 0;
    }
    ~Statement()
    {
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

// Runs a statement with one text or integer parameter and fetches its single value.
bool fetchOne(MYSQL_STMT *stmt, MYSQL_BIND *parameter, MYSQL_BIND *result)
{
    // The result is stored on the client in full, which leaves the connection free for the next
    // statement before this one is closed.
    if (mysql_stmt_bind_param(stmt, parameter) != 0 || mysql_stmt_execute(stmt) != 0
        || mysql_stmt_bind_result(stmt, result) != 0 || mysql_stmt_store_result(stmt) != 0)
        return false;
    // No row gives MYSQL_NO_DATA and so false. A value cut to its buffer still counts as read.
    const int status = mysql_stmt_fetch(stmt);
    mysql_stmt_free_result(stmt);
    return status == 0 || status == MYSQL_DATA_TRUNCATED;
}

void BM_SetValueClient(benchmark::State &state)
{
    Statement typeOf;
    Statement count;
    Statement insert;
    std::vector<Statement> updates(writtenFields);
    bool ok = typeOf.prepare("SELECT type FROM qorm_custom.custom_fields WHERE( column_key=? )")
        && count.prepare("SELECT COUNT(*) FROM qorm_custom.link_custom_log_entry_data WHERE( log_entry_id=? )")
        && insert.prepare("INSERT INTO qorm_custom.link_custom_log_entry_data (log_entry_id ) VALUES( ? )");
    std::vector<std::string> keys;
    for (int i = 0; i < writtenFields && ok; ++i) {
        keys.push_back(g_fields.at(i).key().toStdString());
        // A column name cannot be a bound parameter, so each field needs an UPDATE of its own.
        ok = updates[i].prepare(
            "UPDATE qorm_custom.link_custom_log_entry_data SET " + keys.back() + "=? WHERE( log_entry_id=? )");
    }
    if (!ok) {
        state.SkipWithError("could not prepare");
        return;
    }
    std::string typeName(64, '\0');
    unsigned long typeLength = 0;
    for (auto _ : state) {
        state.PauseTiming();
        emptyWrittenRows();
        state.ResumeTiming();
        for (int entry = 1; entry <= writtenEntries; ++entry) {
            for (int i = 0; i < writtenFields; ++i) {
                // The binds hold addresses, not values: key, the lengths, rows and id must stay
                // alive until the statements using them have run.
                std::string key = keys[i];
                unsigned long keyLength = 0;
                MYSQL_BIND keyBind = textBind(key, keyLength);
                MYSQL_BIND typeBind = textBind(typeName, typeLength);
                int rows = 0;
                int id = entry;
                MYSQL_BIND idBind = intBind(id);
                MYSQL_BIND rowsBind = intBind(rows);
                if (!fetchOne(typeOf.stmt, &keyBind, &typeBind) || !fetchOne(count.stmt, &idBind, &rowsBind)) {
                    state.SkipWithError("lookup failed");
                    return;
                }
                const QVariant value = valueFor(entry, i);
                // Both are declared outside the branches because the bind still points at one of
                // them when the UPDATE executes.
                std::string text;
                unsigned long textLength = 0;
                int number = 0;
                MYSQL_BIND parameters[2];
                if (value.type() == QVariant::String) {
                    text = value.toString().toStdString();
                    parameters[0] = textBind(text, textLength);
                } else {
                    number = value.toInt();
                    parameters[0] = intBind(number);
                }
                // The order follows the question marks of the UPDATE: the value first, then the
                // entry's id.
                parameters[1] = intBind(id);
                // True for the first field of an entry only, as the pass starts with no rows. That
                // field costs two lookups, BEGIN, INSERT, UPDATE and COMMIT, the other nine two
                // lookups and an UPDATE each: 33 statements per entry, 16,500 per pass.
                const bool made = rows == 0;
                if (made
                    && (!run("BEGIN") || mysql_stmt_bind_param(insert.stmt, &idBind) != 0
                        || mysql_stmt_execute(insert.stmt) != 0)) {
                    state.SkipWithError("insert failed");
                    return;
                }
                if (mysql_stmt_bind_param(updates[i].stmt, parameters) != 0 || mysql_stmt_execute(updates[i].stmt) != 0
                    || (made && mysql_commit(g_client) != 0)) {
                    state.SkipWithError("update failed");
                    return;
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * writtenEntries * writtenFields);
}

void BM_Values(benchmark::State &state)
{
    size_t read = 0;
    for (auto _ : state) {
        // Listed inside the loop, so that every pass pays for it once, as the C client's pass
        // does.
        const QList<CustomMetaDataFieldData> fields = Field::allBasic(CustomMetaDataFieldData::Logs);
        if (fields.size() != readFields) {
            state.SkipWithError("allBasic did not list the fields");
            return;
        }
        for (int entry = 0; entry < readEntries; ++entry) {
            const QMap<QString, QVariant> values = Field::CustomLogField::values(firstReadEntry + entry, fields);
            read += size_t(values.size());
            benchmark::DoNotOptimize(values);
        }
    }
    // The count runs over all passes, each adding 2,000 × 20 = 40,000 values. An entry with a
    // value missing makes the total fall short.
    if (read != size_t(state.iterations()) * readEntries * readFields)
        state.SkipWithError("values did not read every field");
    state.SetItemsProcessed(state.iterations() * readEntries * readFields);
}

void BM_ValuesClient(benchmark::State &state)
{
    Statement list;
    Statement select;
    std::string columns;
    // The columns stand in the order of g_fields, which lets result buffer i take its type from
    // typeOfField(i).
    for (const CustomMetaDataFieldData &field : qAsConst(g_fields))
        columns += (columns.empty() ? "" : ",") + field.key().toStdString();
    if (!list.prepare("SELECT custom_field_id, custom_field_uuid, column_key, type FROM qorm_custom.custom_fields "
                      "WHERE ( extends=? )")
        || !select.prepare(
            "SELECT " + columns + " FROM qorm_custom.link_custom_log_entry_data WHERE( log_entry_id=? )")) {
        state.SkipWithError("could not prepare");
        return;
    }
    struct Cell
    {
        int number = 0;
        std::string text = std::string(256, '\0');
        unsigned long length = 0;
        my_bool null = 0;
    };
    // Sized before binding and never resized, since the binds point into the cells. The longest
    // text, such as "take 1999 of scene 18", has 21 characters and fits easily.
    std::vector<Cell> cells(readFields);
    std::vector<MYSQL_BIND> results(readFields);
    for (int i = 0; i < readFields; ++i) {
        results[i]
            = typeOfField(i) == QVariant::String ? textBind(cells[i].text, cells[i].length) : intBind(cells[i].number);
        results[i].is_null = &cells[i].null;
        // textBind was already given the cell's length; intBind was not, so it is set here.
        if (typeOfField(i) != QVariant::String)
            results[i].length = &cells[i].length;
    }
    size_t read = 0;
    for (auto _ : state) {
        // The field list, as allBasic reads it.
        int kind = CustomMetaDataFieldData::Logs;
        MYSQL_BIND kindBind = intBind(kind);
        int id = 0;
        std::string uuid(64, '\0');
        std::string key(64, '\0');
        std::string type(64, '\0');
        unsigned long lengths[3] = {0, 0, 0};
        MYSQL_BIND listed[4]
            = {intBind(id), textBind(uuid, lengths[0]), textBind(key, lengths[1]), textBind(type, lengths[2])};
        std::vector<std::string> keys;
        if (mysql_stmt_bind_param(list.stmt, &kindBind) != 0 || mysql_stmt_execute(list.stmt) != 0
            || mysql_stmt_bind_result(list.stmt, listed) != 0 || mysql_stmt_store_result(list.stmt) != 0) {
            state.SkipWithError("listing failed");
            return;
        }
        // The key's length cuts off the padding of its 64-byte buffer. A truncated row ends the
        // loop just as the last one does; the list is then short, and the total after the passes
        // shows it.
        while (mysql_stmt_fetch(list.stmt) == 0)
            keys.emplace_back(key.data(), lengths[1]);
        mysql_stmt_free_result(list.stmt);
        for (int entry = 0; entry < readEntries; ++entry) {
            int entryId = firstReadEntry + entry;
            MYSQL_BIND idBind = intBind(entryId);
            // One fetch, as an entry has one row. A missing row or a truncated value counts as a
            // failure here, unlike in fetchOne.
            if (mysql_stmt_bind_param(select.stmt, &idBind) != 0 || mysql_stmt_execute(select.stmt) != 0
                || mysql_stmt_bind_result(select.stmt, results.data()) != 0 || mysql_stmt_store_result(select.stmt) != 0
                || mysql_stmt_fetch(select.stmt) != 0) {
                state.SkipWithError("select failed");
                return;
            }
            mysql_stmt_free_result(select.stmt);
            // Adds the number of listed keys, not of cells, so the final check also covers the
            // field list: 21 keys would give 42,000 per pass instead of 40,000.
            read += keys.size();
            benchmark::DoNotOptimize(cells);
        }
    }
    if (read != size_t(state.iterations()) * readEntries * readFields)
        state.SkipWithError("the C client did not read every field");
    state.SetItemsProcessed(state.iterations() * readEntries * readFields);
}

BENCHMARK(BM_SetValue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetValueClient)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Values)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValuesClient)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    DatabaseBench::Run run;
    // makeFields fills link_custom_log_entry_data without creating it, so the table has to exist
    // before the fill.
    run.schema = true;
    run.fill = makeFields;
    run.empty = removeFields;
    run.measure = [](int argc, char **argv) {
        // The names must match the functions registered with BENCHMARK above; each pair has the
        // program first and the C client second.
        return Bench::runWithPeers(
            argc, argv, {{"BM_SetValue", "BM_SetValueClient"}, {"BM_Values", "BM_ValuesClient"}});
    };
    return DatabaseBench::main(argc, argv, g_server, g_client, run);
}
