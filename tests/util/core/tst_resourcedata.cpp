#include "util/core/ResourceData.h"

#include <QFile>
#include <QResource>
#include <QtTest>

// The resources are compiled three times: with zstd, with zlib (rcc's default here)
// and without compression.
class TestResourceData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsData_data();
    void readsData();
    void missingPath();
    void invalidResource();

private:
    QByteArray m_compressible;
    QByteArray m_small;
};

void TestResourceData::initTestCase()
{
    QFile compressible(QStringLiteral(ZUREDI_CORE_TEST_DATA "/compressible.txt"));
    QVERIFY(compressible.open(QIODevice::ReadOnly));
    m_compressible = compressible.readAll();
    QFile small(QStringLiteral(ZUREDI_CORE_TEST_DATA "/small.txt"));
    QVERIFY(small.open(QIODevice::ReadOnly));
    m_small = small.readAll();
    QVERIFY(m_compressible.size() > 10000);
}

void TestResourceData::readsData_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("compression");
    QTest::addColumn<bool>("large");

    QTest::newRow("zstd") << ":/zstd/compressible" << int(QResource::ZstdCompression) << true;
    QTest::newRow("zlib") << ":/zlib/compressible" << int(QResource::ZlibCompression) << true;
    QTest::newRow("none") << ":/none/compressible" << int(QResource::NoCompression) << true;
    QTest::newRow("small, stored plain") << ":/zlib/small" << int(QResource::NoCompression) << false;
}

void TestResourceData::readsData()
{
    QFETCH(QString, path);
    QFETCH(int, compression);
    QFETCH(bool, large);

    const QResource resource(path);
    QVERIFY(resource.isValid());
    QCOMPARE(int(resource.compressionAlgorithm()), compression);

    const QByteArray expected = large ? m_compressible : m_small;
    QCOMPARE(getResourceData(resource), expected);
    QCOMPARE(getResourceData(path), expected);
}

void TestResourceData::missingPath()
{
    QTest::ignoreMessage(QtWarningMsg, "getResourceData: resource is invalid: \":/no/such/resource\"");
    QVERIFY(getResourceData(QStringLiteral(":/no/such/resource")).isEmpty());
}

void TestResourceData::invalidResource()
{
    QTest::ignoreMessage(QtWarningMsg, "getResourceData: resource is invalid");
    QVERIFY(getResourceData(QResource(QStringLiteral(":/no/such/resource"))).isEmpty());
}

QTEST_GUILESS_MAIN(TestResourceData)
#include "tst_resourcedata.moc"
