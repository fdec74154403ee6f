#include "MessageCapture.h"

#include "util/files/FileSize.h"

#include <QtTest>

class TestFileSize : public QObject
{
    Q_OBJECT

private slots:
    void toString_data();
    void toString();
    void fromString_data();
    void fromString();
    void invalid_data();
    void invalid();
    void decompose_data();
    void decompose();
};

namespace {

QString invalidWarning(quint64 bytes, int prefix)
{
    return QStringLiteral("File size in excess of petabytes. something's gone wrong ( bytes %1 , prefix %2 )")
        .arg(bytes)
        .arg(prefix);
}

} // namespace

void TestFileSize::toString_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<uint>("precision");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << quint64(0) << int(FileSize::Base1024) << 2u << "0.00 B";
    QTest::newRow("bytes carry decimals") << quint64(500) << int(FileSize::Base1024) << 2u << "500.00 B";
    QTest::newRow("1536 KB") << quint64(1536) << int(FileSize::Base1024) << 2u << "1.50 KB";
    QTest::newRow("1536 KiB steps by 1000") << quint64(1536) << int(FileSize::Base1000) << 1u << "1.5 KiB";
    QTest::newRow("1023 precision 0") << quint64(1023) << int(FileSize::Base1024) << 0u << "1023 B";
    QTest::newRow("1024 precision 0") << quint64(1024) << int(FileSize::Base1024) << 0u << "1 KB";
    QTest::newRow("1000 Base1024 stays bytes") << quint64(1000) << int(FileSize::Base1024) << 0u << "1000 B";
    QTest::newRow("1000 Base1000") << quint64(1000) << int(FileSize::Base1000) << 0u << "1 KiB";
    QTest::newRow("GB") << quint64(3) * 1024 * 1024 * 1024 << int(FileSize::Base1024) << 2u << "3.00 GB";
    QTest::newRow("bit rate MiB") << quint64(4500000) << int(FileSize::Base1000) << 2u << "4.50 MiB";
    QTest::newRow("last unit Base1000") << quint64(500000000000000000ULL) << int(FileSize::Base1000) << 2u
                                        << "500.00 PiB";
    QTest::newRow("last unit Base1024") << (quint64(1) << 59) << int(FileSize::Base1024) << 1u << "512.0 PB";
}

void TestFileSize::toString()
{
    QFETCH(quint64, bytes);
    QFETCH(int, prefix);
    QFETCH(uint, precision);
    QFETCH(QString, expected);

    MessageCapture capture;
    QCOMPARE(FileSize::toString(bytes, FileSize::Prefix(prefix), precision), expected);
    QCOMPARE(capture.all(), QStringList());
}

void TestFileSize::fromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("expected");
    QTest::addColumn<QStringList>("warnings");

    const QStringList none;
    QTest::newRow("1.5 GB") << "1.5 GB" << quint64(1610612736) << none;
    QTest::newRow("1.5 GiB") << "1.5 GiB" << quint64(1500000000) << none;
    QTest::newRow("12kb") << "12kb" << quint64(12288) << none;
    QTest::newRow("12 KiB") << "12 KiB" << quint64(12000) << none;
    QTest::newRow("100") << "100" << quint64(100) << none;
    QTest::newRow("100 b") << "100 b" << quint64(100) << none;
    QTest::newRow("padded and mixed case") << "  2   Mb \t" << quint64(2097152) << none;
    QTest::newRow("truncated toward zero") << "1.9" << quint64(1) << none;
    QTest::newRow("PiB") << "2 PiB" << quint64(2000000000000000ULL) << none;
    QTest::newRow("empty") << "" << quint64(0) << none;
    QTest::newRow("blank") << "  \t " << quint64(0) << none;
    QTest::newRow("abc") << "abc" << quint64(0)
                         << QStringList {QStringLiteral("FileSize::fromString: failed to parse: \"abc\"")};
    QTest::newRow("unit alone") << "KB" << quint64(0)
                                << QStringList {QStringLiteral("FileSize::fromString: failed to parse: \"\"")};
    // No byte count for these; converting them would be undefined.
    QTest::newRow("negative") << "-5 KB" << quint64(0)
                              << QStringList {QStringLiteral("FileSize::fromString: failed to parse: \"-5 \"")};
    QTest::newRow("beyond 64 bits") << "1e10 PB" << quint64(0)
                                    << QStringList {QStringLiteral("FileSize::fromString: failed to parse: \"1e10 \"")};
    QTest::newRow("infinite") << "inf" << quint64(0)
                              << QStringList {QStringLiteral("FileSize::fromString: failed to parse: \"inf\"")};
    QTest::newRow("nan") << "nan" << quint64(0)
                         << QStringList {QStringLiteral("FileSize::fromString: failed to parse: \"nan\"")};
}

void TestFileSize::fromString()
{
    QFETCH(QString, text);
    QFETCH(quint64, expected);
    QFETCH(QStringList, warnings);

    MessageCapture capture;
    QCOMPARE(FileSize::fromString(text), expected);
    QCOMPARE(capture.warnings(), warnings);
}

void TestFileSize::invalid_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("expected");

    QTest::newRow("sixth power of 1000") << quint64(1000000000000000000ULL) << int(FileSize::Base1000) << "[invalid]";
    QTest::newRow("sixth power of 1024") << (quint64(1) << 60) << int(FileSize::Base1024) << "[invalid]";
    QTest::newRow("largest count") << ~quint64(0) << int(FileSize::Base1000) << "[invalid]";
    QTest::newRow("unknown prefix, small count") << quint64(5) << 2 << "[invalid]";
    QTest::newRow("unknown prefix, zero") << quint64(0) << 7 << "[invalid]";
}

// The sizes beyond the last unit, and any size with an unknown prefix, give "[invalid]".
void TestFileSize::invalid()
{
    QFETCH(quint64, bytes);
    QFETCH(int, prefix);
    QFETCH(QString, expected);

    MessageCapture capture;
    QCOMPARE(FileSize::toString(bytes, FileSize::Prefix(prefix), 2), expected);
    QCOMPARE(capture.warnings(), QStringList {invalidWarning(bytes, prefix)});
}

void TestFileSize::decompose_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<quint64>("multiplier");

    QTest::newRow("zero") << quint64(0) << quint64(0) << quint64(1);
    QTest::newRow("1536") << quint64(1536) << quint64(1536) << quint64(1);
    QTest::newRow("1024") << quint64(1024) << quint64(1) << quint64(1024);
    QTest::newRow("3 MB") << quint64(3145728) << quint64(3) << quint64(1048576);
    QTest::newRow("2^63") << (quint64(1) << 63) << quint64(8) << (quint64(1) << 60);
}

void TestFileSize::decompose()
{
    QFETCH(quint64, bytes);
    QFETCH(quint64, value);
    QFETCH(quint64, multiplier);

    const QPair<quint64, quint64> result = FileSize::decompose(bytes);
    QCOMPARE(result.first, value);
    QCOMPARE(result.second, multiplier);
    QCOMPARE(result.first * result.second, bytes);
}

QTEST_GUILESS_MAIN(TestFileSize)
#include "tst_filesize.moc"
