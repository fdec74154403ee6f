// Groups of allowed values: made, found, read, renamed and deleted; their values read, replaced,
// sorted, added, changed and deleted one by one.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "database/custom/CustomMetaDataFieldValues.h"

#include <QtTest>

using Database::Connection;
using DatabaseTest::DirectConnection;

namespace Groups = SQL::CustomMetaDataFieldValues;

namespace {

const QString gValues = QStringLiteral("qorm_custom.custom_group_values");
const QString gGroups = QStringLiteral("qorm_custom.custom_groups");

using Values = QList<Qorm::CustomMetaDataFieldValuesDataValue>;

bool addGroup(DirectConnection &direct, int groupId, const QString &name)
{
    return direct.exec(
        QStringLiteral("INSERT INTO qorm_custom.custom_groups (group_id, name) VALUES (?, ?)"), {groupId, name});
}

// Whether any statement of the log writes.
bool wrote(const DatabaseTest::StatementLog &log)
{
    for (const QString &statement : log.statements()) {
        // "query: \"INSERT ...\" values"
        const QString word = statement.section(QLatin1Char('"'), 1).section(QLatin1Char(' '), 0, 0).toUpper();
        if (word == QLatin1String("INSERT") || word == QLatin1String("UPDATE") || word == QLatin1String("DELETE"))
            return true;
    }
    return false;
}

// Writes the row as given, without the trimming and the duplicate check of addValueToGroup(), so
// that tests can store texts such as " pear " beside "pear". Ids are left to the server, and the
// tests take their order as the order of insertion.
bool addValue(DirectConnection &direct, int groupId, const QString &text, const QString &thumbnail)
{
    return direct.exec(
        QStringLiteral("INSERT INTO qorm_custom.custom_group_values (group_id, value, thumbnail) VALUES (?, ?, ?)"),
        {groupId, text, thumbnail});
}

// "text=thumbnail" per row of the group, in row order.
QStringList storedRows(DirectConnection &direct, int groupId)
{
    QStringList rows;
    const int count = direct.count(gValues + QStringLiteral(" WHERE group_id=?"), {groupId});
    for (int i = 0; i < count; ++i) {
        // One query per row, with the order by id keeping the offsets stable. CONCAT gives NULL
        // when the thumbnail is NULL, so such a row appears as an empty string, not as "pear=".
        const QString row = direct
                                .value(QStringLiteral("SELECT CONCAT(value, '=', thumbnail) FROM %1 WHERE group_id=? "
                                                      "ORDER BY group_value_id LIMIT 1 OFFSET %2")
                                           .arg(gValues)
                                           .arg(i),
                                    {groupId})
                                .toString();
        rows.append(row);
    }
    return rows;
}

// Same order as storedRows(), so an index means the same row in both lists. Tests compare ids to
// tell rows that were kept from rows deleted and written anew with equal text.
QList<int> storedIds(DirectConnection &direct, int groupId)
{
    QList<int> ids;
    const int count = direct.count(gValues + QStringLiteral(" WHERE group_id=?"), {groupId});
    for (int i = 0; i < count; ++i) {
        ids.append(direct
                       .value(QStringLiteral("SELECT group_value_id FROM %1 WHERE group_id=? ORDER BY group_value_id "
                                             "LIMIT 1 OFFSET %2")
                                  .arg(gValues)
                                  .arg(i),
                           {groupId})
                       .toInt());
    }
    return ids;
}

} // namespace

// Tests set up and check the tables through a direct connection and change them through Groups, so
// the code under test does not vouch for itself. FailureInjector makes statements on a table fail,
// to show that a failed change leaves the old rows.
class TestCustomValueGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void getGroupValues();
    void sortGroupValues_data();
    void sortGroupValues();
    void failedRewriteKeepsValues();
    void createFindAndRead();
    void rename();
    void deleteGroup();
    void replaceValues_data();
    void replaceValues();
    void failedReplaceKeepsValues();
    void addValueToGroup_data();
    void addValueToGroup();
    void updateValueInGroup_data();
    void updateValueInGroup();
    void deleteValueFromGroup();
    void refusedIds_data();
    void refusedIds();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
};

void TestCustomValueGroups::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
}

// Runs before every data row. Group 1 starts without values; group 2 holds "zebra" before
// "aardvark", which is out of order, so a sort that reached it would swap the rows and show.
void TestCustomValueGroups::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty({gValues, gGroups}), qPrintable(direct.lastError()));
    QVERIFY2(addGroup(direct, 1, QStringLiteral("Fruit")), qPrintable(direct.lastError()));
    QVERIFY(addGroup(direct, 2, QStringLiteral("Animals")));
    // Another group, which no operation on group 1 may touch.
    QVERIFY2(addValue(direct, 2, QStringLiteral("zebra"), QStringLiteral("z")), qPrintable(direct.lastError()));
    QVERIFY(addValue(direct, 2, QStringLiteral("aardvark"), QStringLiteral("a")));
}

void TestCustomValueGroups::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestCustomValueGroups::getGroupValues()
{
    DirectConnection direct;
    // Stored as " pear ", "Apple", "pear" and read as "pear", "Apple": texts are compared in
    // trimmed form, the first of equal texts stays with its own id and thumbnail, and row order is
    // kept, not sorted.
    QVERIFY(addValue(direct, 1, QStringLiteral(" pear "), QStringLiteral("t-pear")));
    QVERIFY(addValue(direct, 1, QStringLiteral("Apple"), QString()));
    QVERIFY(addValue(direct, 1, QStringLiteral("pear"), QStringLiteral("t-pear-2")));
    const QList<int> ids = storedIds(direct, 1);

    const QList<Qorm::CustomMetaDataFieldValuesDataValue> values = Groups::getGroupValues(1);
    QCOMPARE(values.size(), 2);
    QCOMPARE(values.at(0).id(), ids.at(0));
    QCOMPARE(values.at(0).value(), QStringLiteral("pear"));
    QCOMPARE(values.at(0).thumbnailID(), QStringLiteral("t-pear"));
    QCOMPARE(values.at(1).id(), ids.at(1));
    QCOMPARE(values.at(1).value(), QStringLiteral("Apple"));
    QVERIFY(Groups::getGroupValues(3).isEmpty());
}

void TestCustomValueGroups::sortGroupValues_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("sorted");

    // The orders are the same in the C locale and in a language's collation.
    QTest::newRow("unsorted") << QStringList {"pear=p", "Apple=a", "banana=b", " cherry =c"}
                              << QStringList {"Apple=a", "banana=b", "cherry=c", "pear=p"};
    // Even a sorted group is written anew: the check for new ids in sortGroupValues() holds for
    // this row as well.
    QTest::newRow("sorted already") << QStringList {"a=1", "b=2"} << QStringList {"a=1", "b=2"};
    // "b " is trimmed to "b" and so repeats the first text; the first row's thumbnail 1 stays and
    // 3 is lost.
    QTest::newRow("repeated text kept once") << QStringList {"b=1", "a=2", "b =3"} << QStringList {"a=2", "b=1"};
    QTest::newRow("one value") << QStringList {"only=o"} << QStringList {"only=o"};
    QTest::newRow("no values") << QStringList {} << QStringList {};
}

void TestCustomValueGroups::sortGroupValues()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, sorted);
    DirectConnection direct;
    // Splits at the first '=': " cherry =c" gives the text " cherry " with its spaces and the
    // thumbnail "c". A text in the data must hold no '=' itself.
    for (const QString &row : qAsConst(stored))
        QVERIFY(addValue(direct, 1, row.section(QLatin1Char('='), 0, 0), row.section(QLatin1Char('='), 1)));
    const QList<int> oldIds = storedIds(direct, 1);
    const QStringList otherGroup = storedRows(direct, 2);

    QVERIFY(Groups::sortGroupValues(1));

    QCOMPARE(storedRows(direct, 1), sorted);
    // The order of a group is the order of its ids, so sorting replaces the rows by new ones. An
    // id that a caller holds from before the sort no longer names a value of the group.
    for (const int id : storedIds(direct, 1))
        QVERIFY(!oldIds.contains(id));
    QCOMPARE(storedRows(direct, 2), otherGroup);
}

void TestCustomValueGroups::failedRewriteKeepsValues()
{
    DirectConnection direct;
    QVERIFY(addValue(direct, 1, QStringLiteral("pear"), QStringLiteral("p")));
    QVERIFY(addValue(direct, 1, QStringLiteral("apple"), QStringLiteral("a")));
    const QList<int> oldIds = storedIds(direct, 1);

    // Made after the rows are stored, so that the failure meets the sort and not the setup.
    DatabaseTest::FailureInjector failing(direct, QStringLiteral("qorm_custom.custom_group_values"));
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QVERIFY(!Groups::sortGroupValues(1));

    QCOMPARE(storedRows(direct, 1), (QStringList {"pear=p", "apple=a"}));
    // Equal ids show that these are the old rows themselves, not copies inserted again in the old
    // order.
    QCOMPARE(storedIds(direct, 1), oldIds);
}

void TestCustomValueGroups::createFindAndRead()
{
    DirectConnection direct;
    // Must come before the call: Qt Test then swallows the message, and fails the test if it does
    // not come.
    QTest::ignoreMessage(QtWarningMsg, "SQL::CustomMetaDataFieldValuesData::create: name is empty - can't create");
    QVERIFY(!Groups::createFieldValuesGroup(QString()).isValid());
    QCOMPARE(direct.count(gGroups), 2);

    const Qorm::CustomMetaDataFieldValuesData created = Groups::createFieldValuesGroup(QStringLiteral("Weather"));
    QVERIFY(created.isValid());
    // The new group carries its id but not its name, which is in the table alone, so a caller who
    // needs the name has to read the group or set it.
    QVERIFY(created.name().isEmpty());
    QVERIFY(created.values().isEmpty());
    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM qorm_custom.custom_groups WHERE group_id=?"), {created.id()})
                 .toString(),
        QStringLiteral("Weather"));
    QCOMPARE(Groups::findGroupByName(QStringLiteral("Weather")), created.id());
    // The match is exact. A column collation that ignores case and trailing spaces would take
    // "weather " for "Weather", so the name has to be compared more strictly than such a collation
    // does.
    QCOMPARE(Groups::findGroupByName(QStringLiteral("weather ")), -1);

    QVERIFY(addValue(direct, 1, QStringLiteral("pear"), QStringLiteral("p")));
    const Qorm::CustomMetaDataFieldValuesData read = Groups::getFieldValuesGroup(1);
    QCOMPARE(read.id(), 1);
    QCOMPARE(read.name(), QStringLiteral("Fruit"));
    QCOMPARE(read.values().size(), 1);
    QCOMPARE(read.values().first().thumbnailID(), QStringLiteral("p"));
    // Loading must leave no marks, or the next update would write a name that has not changed.
    QVERIFY(!read.isDirty());

    QTest::ignoreMessage(QtWarningMsg, "SQL::CustomMetaDataFieldValues: incorrect number of columns");
    // A group that is not there gives the column-count warning and an invalid object, not a valid
    // one without values.
    QVERIFY(!Groups::getFieldValuesGroup(99).isValid());
}

void TestCustomValueGroups::rename()
{
    DirectConnection direct;
    Qorm::CustomMetaDataFieldValuesData group = Groups::getFieldValuesGroup(1);
    {
        // Nothing marked: nothing to write.
        DatabaseTest::StatementLog log;
        QVERIFY(Groups::updateFieldValuesGroup(group));
        QVERIFY(!wrote(log));
    }
    group.setName(QStringLiteral("Fruit and nuts"));
    {
        // The block ends the injected failure: once failing is destroyed, the update after it can
        // succeed.
        DatabaseTest::FailureInjector failing(direct, gGroups, DatabaseTest::FailureInjector::Event::Update);
        QVERIFY2(failing.isValid(), qPrintable(failing.error()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("rename: failed to rename to"));
        QVERIFY(!Groups::updateFieldValuesGroup(group));
        // The mark outlives the failure, so the same object can be saved again. The call below
        // relies on it: without the mark it would return true and write nothing.
        QVERIFY(group.isDirty(Qorm::CustomMetaDataFieldValuesData::Name));
    }
    QVERIFY(Groups::updateFieldValuesGroup(group));
    QVERIFY(!group.isDirty(Qorm::CustomMetaDataFieldValuesData::Name));
    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM qorm_custom.custom_groups WHERE group_id=1")).toString(),
        QStringLiteral("Fruit and nuts"));
    QCOMPARE(direct.value(QStringLiteral("SELECT name FROM qorm_custom.custom_groups WHERE group_id=2")).toString(),
        QStringLiteral("Animals"));
}

void TestCustomValueGroups::deleteGroup()
{
    DirectConnection direct;
    QVERIFY(Groups::deleteFieldValuesGroup(1));
    QCOMPARE(direct.count(gGroups + QStringLiteral(" WHERE group_id=1")), 0);
    QCOMPARE(direct.count(gGroups + QStringLiteral(" WHERE group_id=2")), 1);

    DatabaseTest::FailureInjector failing(direct, gGroups, DatabaseTest::FailureInjector::Event::Delete);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QTest::ignoreMessage(QtWarningMsg, "SQL::CustomMetaDataFieldValues::delete: failed to remove custom group");
    QVERIFY(!Groups::deleteFieldValuesGroup(2));
    QCOMPARE(direct.count(gGroups + QStringLiteral(" WHERE group_id=2")), 1);
}

void TestCustomValueGroups::replaceValues_data()
{
    QTest::addColumn<bool>("withThumbnails");
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("stored");

    const QStringList old {"old=o"};
    // Runs the same cases through both overloads: with thumbnails, and with texts alone, where the
    // expected rows end in a bare "=".
    for (const bool thumbnails : {true, false}) {
        const char *kind = thumbnails ? "values" : "texts";
        QTest::addRow("%s, in list order", kind)
            << thumbnails << QStringList {"pear=p", "apple=a"} << true
            << (thumbnails ? QStringList {"pear=p", "apple=a"} : QStringList {"pear=", "apple="});
        QTest::addRow("%s, trimmed", kind) << thumbnails << QStringList {" kiwi =k"} << true
                                           << (thumbnails ? QStringList {"kiwi=k"} : QStringList {"kiwi="});
        // The text alone decides: "fig" with thumbnails 1 and 2 is still a repeat. The whole list
        // is refused and the old row stays.
        QTest::addRow("%s, repeated text refused", kind)
            << thumbnails << QStringList {"fig=1", "fig=2"} << false << old;
    }
}

void TestCustomValueGroups::replaceValues()
{
    QFETCH(bool, withThumbnails);
    QFETCH(QStringList, given);
    QFETCH(bool, replaced);
    QFETCH(QStringList, stored);
    DirectConnection direct;
    QVERIFY(addValue(direct, 1, QStringLiteral("old"), QStringLiteral("o")));
    const QStringList otherGroup = storedRows(direct, 2);

    Values values;
    QStringList texts;
    for (const QString &row : qAsConst(given)) {
        // -1 stands for a value that has no row yet; it gets its id when it is inserted.
        values.append({-1, row.section(QLatin1Char('='), 0, 0), row.section(QLatin1Char('='), 1)});
        texts.append(row.section(QLatin1Char('='), 0, 0));
    }
    if (!replaced)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("attempt to update with duplicate values"));
    QCOMPARE(withThumbnails ? Groups::updateFieldValuesGroupValues(1, values)
                            : Groups::updateFieldValuesGroupValues(1, texts),
        replaced);
    QStringList rows = storedRows(direct, 1);
    // A text-only rewrite leaves the thumbnail NULL, which CONCAT reads as NULL.
    for (QString &row : rows) {
        // An empty entry comes from a NULL thumbnail. As "?" it matches no expected row and can be
        // seen in the failure message.
        if (row.isEmpty())
            row = QStringLiteral("?");
    }
    // The rows of a text-only rewrite read as NULL through CONCAT, so they are checked in two
    // steps: the number of NULL thumbnails, then the texts with "=" added to match the expected
    // form, "pear" giving "pear=". A refused rewrite still has "old=o" and takes the other branch.
    if (!withThumbnails && replaced) {
        const int count = direct.count(gValues + QStringLiteral(" WHERE group_id=1 AND thumbnail IS NULL"));
        QCOMPARE(count, stored.size());
        QStringList textsStored;
        for (const Qorm::CustomMetaDataFieldValuesDataValue &value : Groups::getGroupValues(1))
            textsStored.append(value.value() + QLatin1Char('='));
        QCOMPARE(textsStored, stored);
    } else {
        QCOMPARE(rows, stored);
    }
    QCOMPARE(storedRows(direct, 2), otherGroup);
}

void TestCustomValueGroups::failedReplaceKeepsValues()
{
    DirectConnection direct;
    QVERIFY(addValue(direct, 1, QStringLiteral("pear"), QStringLiteral("p")));
    QVERIFY(addValue(direct, 1, QStringLiteral("apple"), QStringLiteral("a")));
    const QList<int> oldIds = storedIds(direct, 1);
    // The second of the new values is refused: the first must not stay, the old ones must.
    DatabaseTest::FailureInjector failing(
        direct, gValues, DatabaseTest::FailureInjector::Event::Insert, QStringLiteral("value"), QStringLiteral("plum"));
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("updateFieldValuesGroupValues: failed to set values"));
    // "cherry" comes before "plum" in the list, so by the time "plum" fails there is work to undo.
    // Removing the old rows and inserting the new ones must succeed or fail as one.
    QVERIFY(!Groups::updateFieldValuesGroupValues(1, Values {{-1, "cherry", "c"}, {-1, "plum", "p"}}));
    QCOMPARE(storedRows(direct, 1), (QStringList {"pear=p", "apple=a"}));
    QCOMPARE(storedIds(direct, 1), oldIds);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("updateGroupValues: failed to set values"));
    QVERIFY(!Groups::updateFieldValuesGroupValues(1, QStringList {"cherry", "plum"}));
    QCOMPARE(storedIds(direct, 1), oldIds);

    // A group that has no row gets no values.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no group"));
    // The injector is still active but is set to "plum", so this refusal comes from the missing
    // group. Without it, values would be stored under an id that no group has.
    QVERIFY(!Groups::updateFieldValuesGroupValues(7, QStringList {"cherry"}));
    QCOMPARE(direct.count(gValues + QStringLiteral(" WHERE group_id=7")), 0);
}

void TestCustomValueGroups::addValueToGroup_data()
{
    QTest::addColumn<int>("groupId");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("warning");

    QTest::newRow("new text") << 1 << "plum" << true << "plum"
                              << "";
    QTest::newRow("trimmed") << 1 << "  plum " << true << "plum"
                             << "";
    QTest::newRow("text the group has") << 1 << "pear" << false << ""
                                        << "attempt to update with duplicate value";
    // The text is trimmed before the search for duplicates, so " pear" meets "pear".
    QTest::newRow("text the group has, with spaces") << 1 << " pear" << false << ""
                                                     << "attempt to update with duplicate value";
    // Texts have to be unique within a group, not across groups.
    QTest::newRow("text another group has") << 2 << "pear" << true << "pear"
                                            << "";
    // The check for an empty text looks at the text as given: three spaces pass it and are stored
    // as "", while "" itself is refused in the next row.
    QTest::newRow("spaces only") << 1 << "   " << true << ""
                                 << "";
    QTest::newRow("empty") << 1 << "" << false << ""
                           << "can't add a value with no values";
    QTest::newRow("group without row") << 5 << "plum" << false << ""
                                       << "no group";
}

void TestCustomValueGroups::addValueToGroup()
{
    QFETCH(int, groupId);
    QFETCH(QString, text);
    QFETCH(bool, added);
    QFETCH(QString, stored);
    QFETCH(QString, warning);
    DirectConnection direct;
    QVERIFY(addValue(direct, 1, QStringLiteral("pear"), QStringLiteral("p")));
    // Counts the rows of all groups: 3 here, two of group 2 and "pear". A value added to the wrong
    // group is caught by the lookup with both ids below.
    const int before = direct.count(gValues);

    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    const int id = Groups::addValueToGroup(groupId, text);
    QCOMPARE(id > 0, added);
    QCOMPARE(direct.count(gValues), before + (added ? 1 : 0));
    if (added) {
        QCOMPARE(direct
                     .value(QStringLiteral("SELECT value FROM %1 WHERE group_value_id=? AND group_id=?").arg(gValues),
                         {id, groupId})
                     .toString(),
            stored);
        QCOMPARE(Groups::findValueInGroup(groupId, stored), id);
        QCOMPARE(Groups::groupIdFromGroupValueID(id), groupId);
    }
}

void TestCustomValueGroups::updateValueInGroup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("new text") << "plum" << true << "plum";
    // Kept as given.
    QTest::newRow("new text with spaces") << " plum " << true << " plum ";
    // The search for duplicates includes the value being changed, so saving an unchanged text
    // returns false. A caller cannot take false to mean that a statement failed.
    QTest::newRow("the value's own text") << "pear" << false << "pear";
    QTest::newRow("another value's text") << "apple" << false << "pear";
}

void TestCustomValueGroups::updateValueInGroup()
{
    QFETCH(QString, text);
    QFETCH(bool, changed);
    QFETCH(QString, stored);
    DirectConnection direct;
    QVERIFY(addValue(direct, 1, QStringLiteral("pear"), QStringLiteral("p")));
    QVERIFY(addValue(direct, 1, QStringLiteral("apple"), QStringLiteral("a")));
    // The same text in another group is no duplicate.
    QVERIFY(addValue(direct, 2, QStringLiteral("plum"), QStringLiteral("x")));
    const int id = storedIds(direct, 1).first();

    if (!changed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("attempt to update with duplicate value"));
    QCOMPARE(Groups::updateValueInGroup(id, text), changed);
    QCOMPARE(direct.value(QStringLiteral("SELECT value FROM %1 WHERE group_value_id=?").arg(gValues), {id}).toString(),
        stored);
}

void TestCustomValueGroups::deleteValueFromGroup()
{
    DirectConnection direct;
    QVERIFY(addValue(direct, 1, QStringLiteral("pear"), QStringLiteral("p")));
    QVERIFY(addValue(direct, 1, QStringLiteral("apple"), QStringLiteral("a")));
    const QList<int> ids = storedIds(direct, 1);
    QVERIFY(Groups::deleteValueFromGroup(ids.first()));
    QCOMPARE(storedIds(direct, 1), QList<int> {ids.last()});

    DatabaseTest::FailureInjector failing(direct, gValues, DatabaseTest::FailureInjector::Event::Delete);
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QTest::ignoreMessage(QtWarningMsg, "SQL::CustomMetaDataFieldValues::deleteValue: failed to remove value");
    QVERIFY(!Groups::deleteValueFromGroup(ids.last()));
    QCOMPARE(storedIds(direct, 1), QList<int> {ids.last()});
}

void TestCustomValueGroups::refusedIds_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("0") << 0;
    QTest::newRow("-1") << -1;
}

// Ids of 0 or less name no row: every operation refuses them with a warning before any statement.
void TestCustomValueGroups::refusedIds()
{
    QFETCH(int, id);
    DirectConnection direct;
    QVERIFY(addValue(direct, 1, QStringLiteral("pear"), QStringLiteral("p")));
    const QStringList before = storedRows(direct, 1);
    // The name has to be marked as changed: an update without marks has nothing to write and
    // returns true, as rename() shows, so the refusal of the id would not be tested.
    Qorm::CustomMetaDataFieldValuesData group;
    group.setID(id);
    group.setName(QStringLiteral("Renamed"));

    DatabaseTest::StatementLog log;
    MessageCapture capture(MessageCapture::PassOn);
    QVERIFY(!Groups::getFieldValuesGroup(id).isValid());
    QVERIFY(!Groups::updateFieldValuesGroup(group));
    QVERIFY(!Groups::deleteFieldValuesGroup(id));
    QVERIFY(!Groups::sortGroupValues(id));
    QCOMPARE(Groups::groupIdFromGroupValueID(id), -1);
    QVERIFY(!Groups::updateValueInGroup(id, QStringLiteral("plum")));
    QVERIFY(!Groups::deleteValueFromGroup(id));
    // Checked here, before the last two calls: those are held to not writing, while reading first
    // is left open to them.
    QVERIFY(log.statements().isEmpty());
    // The total over the seven calls above, so at least one of them refuses without a warning.
    QCOMPARE(capture.warnings().size(), 6);

    QVERIFY(!wrote(log));
    // addValueToGroup() returns an id, not a success flag. Its refusal value -1 would count as
    // true in a condition, so callers have to test for an id above 0.
    QCOMPARE(Groups::addValueToGroup(id, QStringLiteral("plum")), -1);
    QVERIFY(!Groups::updateFieldValuesGroupValues(id, QStringList {"plum"}));
    QVERIFY(!wrote(log));
    QCOMPARE(storedRows(direct, 1), before);
    QCOMPARE(direct.count(gGroups), 2);
}

QTEST_GUILESS_MAIN(TestCustomValueGroups)
#include "tst_custom_value_groups.moc"
