#include "SettingsTestSupport.h"
#include "util/settings/SettingsStore.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void valuesKeepTheirTypeInANewProcess_data();
    void valuesKeepTheirTypeInANewProcess();
    void fileIsReadableByItsOwnerOnly();
    void keysRemoveAndClear();
    void absentKeyIsInvalid();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
};

void TestSettingsStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_file = m_dir->filePath("store/test.conf");
}

void TestSettingsStore::valuesKeepTheirTypeInANewProcess_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("empty list") << QVariant(QStringList());
    QTest::newRow("one-item list") << QVariant(QStringList {"only"});
    QTest::newRow("list of one empty text") << QVariant(QStringList {QString()});
    QTest::newRow("many-item list") << QVariant(QStringList {"a", "b, c", "d"});
    QTest::newRow("variant list") << QVariant(QVariantList {1, "x", true});
    QTest::newRow("empty variant list") << QVariant(QVariantList());
    QTest::newRow("key sequence") << QVariant::fromValue(QKeySequence(Qt::CTRL + Qt::Key_S));
    QTest::newRow("two-chord key sequence") << QVariant::fromValue(QKeySequence("Ctrl+K, Ctrl+D"));
    QTest::newRow("colour") << QVariant::fromValue(QColor(10, 20, 30, 40));
    QTest::newRow("size") << QVariant(QSize(1920, 1080));
    QTest::newRow("int") << QVariant(42);
    QTest::newRow("negative long long") << QVariant(Q_INT64_C(-5000000000));
    QTest::newRow("bool false") << QVariant(false);
    QTest::newRow("double") << QVariant(0.1);
    QTest::newRow("text") << QVariant(QStringLiteral("plain text"));
    QTest::newRow("text with comma") << QVariant(QStringLiteral("a, b"));
    QTest::newRow("text like a type tag") << QVariant(QStringLiteral("@Variant(x)"));
    QTest::newRow("marked text") << QVariant(QStringLiteral("#%@@c2VjcmV0"));
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2));
}

void TestSettingsStore::valuesKeepTheirTypeInANewProcess()
{
    QFETCH(QVariant, value);
    {
        SettingsStore store(m_file);
        store.set(QString(), "group/value", value);
        // The same process reads it back unchanged as well.
        const QVariant same = store.get(QString(), "group/value");
        QCOMPARE(same.userType(), value.userType());
        QCOMPARE(same, value);
        store.flush();
    }

    QString error;
    const QVariantMap read = readSettingsFileInChild(m_file, {"group/value"}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QVariant got = read.value("group/value");
    QCOMPARE(QMetaType::typeName(got.userType()), QMetaType::typeName(value.userType()));
    QCOMPARE(got, value);
}

void TestSettingsStore::fileIsReadableByItsOwnerOnly()
{
    QVERIFY(QDir().mkpath(QFileInfo(m_file).absolutePath()));
    {
        // A file left by an earlier run with a wider mode.
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\nold=1\n");
    }
    QVERIFY(QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    SettingsStore store(m_file);
    store.set(QString(), "password", "#%@@c2VjcmV0");
    store.flush();
    QCOMPARE(modeOf(m_file), 0600);

    // New files too.
    const QString other = m_dir->filePath("other.conf");
    {
        SettingsStore fresh(other);
        fresh.set(QString(), "a", "b");
    }
    QCOMPARE(modeOf(other), 0600);
}

void TestSettingsStore::keysRemoveAndClear()
{
    SettingsStore store(m_file);
    QCOMPARE(store.fileName(), m_file);
    store.set(QString(), "top", 1);
    store.set(QString(), "g/b", 1);
    store.set(QString(), "g/a", 2);
    store.set(QString(), "g/sub/x", 3);
    store.set(QString(), "only-groups/sub/y", 4);

    QStringList names;
    for (const Settings::Key &key : store.keys("g"))
        names << key.toString();
    names.sort();
    QCOMPARE(names, (QStringList {"a", "b"}));
    QVERIFY(store.keys("only-groups").isEmpty());
    QVERIFY(store.keys("missing").isEmpty());

    store.remove(QString(), "g");
    QVERIFY(!store.get(QString(), "g/a").isValid());
    QVERIFY(!store.get(QString(), "g/sub/x").isValid());
    QCOMPARE(store.get(QString(), "top"), QVariant(1));

    store.clear(QString());
    QVERIFY(!store.get(QString(), "top").isValid());
    QVERIFY(!store.get(QString(), "only-groups/sub/y").isValid());
}

void TestSettingsStore::absentKeyIsInvalid()
{
    SettingsStore store(m_file);
    QVERIFY(!store.get(QString(), "nothing/here").isValid());
    QVERIFY(!store.get(QString("root is ignored"), "nothing").isValid());
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
