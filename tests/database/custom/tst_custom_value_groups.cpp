// Reading a group's allowed values and rewriting them in locale order.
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

void TestCustomValueGroups::init()
{
    DirectConnection direct;
    QVERIFY2(direct.empty({gValues}), qPrintable(direct.lastError()));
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
    QTest::newRow("sorted already") << QStringList {"a=1", "b=2"} << QStringList {"a=1", "b=2"};
    QTest::newRow("repeated text kept once") << QStringList {"b=1", "a=2", "b =3"} << QStringList {"a=2", "b=1"};
    QTest::newRow("one value") << QStringList {"only=o"} << QStringList {"only=o"};
    QTest::newRow("no values") << QStringList {} << QStringList {};
}

void TestCustomValueGroups::sortGroupValues()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, sorted);
    DirectConnection direct;
    for (const QString &row : qAsConst(stored))
        QVERIFY(addValue(direct, 1, row.section(QLatin1Char('='), 0, 0), row.section(QLatin1Char('='), 1)));
    const QList<int> oldIds = storedIds(direct, 1);
    const QStringList otherGroup = storedRows(direct, 2);

    QVERIFY(Groups::sortGroupValues(1));

    QCOMPARE(storedRows(direct, 1), sorted);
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

    DatabaseTest::FailureInjector failing(direct, QStringLiteral("qorm_custom.custom_group_values"));
    QVERIFY2(failing.isValid(), qPrintable(failing.error()));
    QVERIFY(!Groups::sortGroupValues(1));

    QCOMPARE(storedRows(direct, 1), (QStringList {"pear=p", "apple=a"}));
    QCOMPARE(storedIds(direct, 1), oldIds);
}

QTEST_GUILESS_MAIN(TestCustomValueGroups)
#include "tst_custom_value_groups.moc"
