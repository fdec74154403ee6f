#include "FileSizeLimit.h"
#include "ingest/jobfile/JobSerializer.h"

#include "MovedBytes.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

const Media::FrameRate rate25 {25, 1, false};

// A value node as the files hold it.
QString node(const QString &key, const QString &type, const QString &text)
{
    return QStringLiteral("<value key=\"%1\" type=\"%2\">%3</value>").arg(key, type, text);
}

QString variantText(const QVariant &value, int version = 7)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    stream << value;
    return QString::fromLatin1(bytes.toBase64());
}

// One job of two inputs, the first with two outputs.
JobSerializer::Jobs sample()
{
    JobSerializer::Jobs jobs;
    JobSerializer::Job job;
    job.user = QStringLiteral("anna");
    job.sessionID = QStringLiteral("séance-42");
    job.channel = 3;
    job.name = QStringLiteral("Morning & <news>");
    job.date = QDate(2026, 12, 30);
    job.repeatInterval.fromString(QStringLiteral("00-00-01T00:00:00"));
    job.repeatCount = 5;
    job.repeat = 2;
    job.startTime = Media::Timecode(10, 0, 0, 0, rate25);
    job.endTime = Media::Timecode(11, 30, 0, 12, rate25);
    job.fileMetaData = QVariantMap {{"project", "Show"}, {"take", 3}};
    JobSerializer::Input a;
    a.plugin = QStringLiteral("sdi");
    a.channel = 1;
    a.sourceName = QStringLiteral("Cam A");
    JobSerializer::Output hi;
    hi.plugin = QStringLiteral("mxf");
    hi.wrapper = QStringLiteral("MXF Op1a");
    hi.format = QStringLiteral("XDCAM HD 50");
    hi.mediaSpace = QStringLiteral("News");
    hi.configuration = QVariantMap {{"bitrate", 50}};
    JobSerializer::Output proxy = hi;
    proxy.format = QStringLiteral("H.264 proxy");
    proxy.configuration = QVariant();
    a.outputs << hi << proxy;
    JobSerializer::Input b;
    b.plugin = QStringLiteral("ndi");
    b.channel = 2;
    b.sourceName = QStringLiteral("Cam B");
    job.inputs << a << b;
    jobs.jobs << job;
    return jobs;
}

} // namespace

class TestJobFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void roundTrip()
    {
        const QString path = m_dir.filePath(QStringLiteral("round"));
        JobSerializer::writeJobsFile(sample(), path);
        const JobSerializer::Jobs read = JobSerializer::readJobsFile(path);
        QCOMPARE(read.version(), 2);
        QCOMPARE(read.jobs.size(), 1);
        const JobSerializer::Job &job = read.jobs.first();
        const JobSerializer::Jobs original = sample();
        const JobSerializer::Job &written = original.jobs.first();
        QCOMPARE(job.user, written.user);
        QCOMPARE(job.sessionID, written.sessionID);
        QCOMPARE(job.channel, 3);
        QCOMPARE(job.name, written.name);
        QCOMPARE(job.date, written.date);
        QCOMPARE(job.repeatInterval.toString(), written.repeatInterval.toString());
        QCOMPARE(job.repeatCount, 5);
        QCOMPARE(job.repeat, 2);
        QCOMPARE(job.startTime, written.startTime);
        QCOMPARE(job.endTime, written.endTime);
        QCOMPARE(job.frameRate, rate25);
        QCOMPARE(job.fileMetaData, written.fileMetaData);
        QCOMPARE(job.inputs.size(), 2);
        QCOMPARE(job.inputs.at(0).sourceName, QStringLiteral("Cam A"));
        QCOMPARE(job.inputs.at(0).outputs.size(), 2);
        QCOMPARE(job.inputs.at(0).outputs.at(0).configuration, QVariant(QVariantMap {{"bitrate", 50}}));
        QCOMPARE(job.inputs.at(0).outputs.at(1).format, QStringLiteral("H.264 proxy"));
        QVERIFY(job.inputs.at(0).outputs.at(1).configuration.isNull());
        QCOMPARE(job.inputs.at(1).plugin, QStringLiteral("ndi"));
        QCOMPARE(job.inputs.at(1).outputs.size(), 0);
    }

    // A job name of many characters to escape is written in work linear in it: QDom's own writer
    // escaped each in place, moving the rest of the text along.
    void longTextsWrittenInLinearWork()
    {
        const QString path = m_dir.filePath(QStringLiteral("long"));
        JobSerializer::Jobs jobs = sample();
        jobs.jobs.first().name = QString(64000, QLatin1Char('<'));
        const qint64 moved = MovedBytes::of([&] { JobSerializer::writeJobsFile(jobs, path); });
        QVERIFY2(moved <= QFileInfo(path).size(),
            qPrintable(QStringLiteral("%L1 bytes moved for a file of %L2").arg(moved).arg(QFileInfo(path).size())));
        QCOMPARE(JobSerializer::readJobsFile(path).jobs.value(0).name, jobs.jobs.first().name);
    }

    // The file's form: declaration, document type, value nodes in order, nothing for unset values.
    void fileForm()
    {
        const QString path = m_dir.filePath(QStringLiteral("form"));
        JobSerializer::Jobs jobs = sample();
        jobs.jobs.first().date = QDate();
        jobs.jobs.first().repeatInterval = TimeInterval();
        jobs.jobs.first().fileMetaData = QVariant();
        JobSerializer::writeJobsFile(jobs, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(
            text.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE velmorant-jobs>")));
        QVERIFY(text.contains(QStringLiteral("<jobs version=\"2\">")));
        QVERIFY(text.contains(QStringLiteral("\n    <job>")));
        QVERIFY(!text.contains(QStringLiteral("key=\"date\"")));
        QVERIFY(!text.contains(QStringLiteral("key=\"repeat-interval\"")));
        QVERIFY(!text.contains(QStringLiteral("key=\"file-meta-data\"")));
        // Attributes come in any order.
        const auto hasNode = [&text](const QString &key, const QString &type, const QString &value) {
            return text.contains(
                QRegularExpression(QStringLiteral("<value (?=[^>]*key=\"%1\")(?=[^>]*type=\"%2\")[^>]*>%3</value>")
                                       .arg(key, type, QRegularExpression::escape(value))));
        };
        QVERIFY(hasNode("start-time", "timecode", "10:00:00:00"));
        QVERIFY(hasNode("frame-rate", "framerate", rate25.toRationalString()));
        QVERIFY(hasNode("channel", "int", "3"));
        // The session id only scrambled.
        QVERIFY(!text.contains(QStringLiteral("42")) || !text.contains(QStringLiteral("séance")));
        const QStringList keys {
            "user", "sessionid", "channel", "name", "repeat-count", "repeat", "start-time", "end-time", "frame-rate"};
        int at = 0;
        for (const QString &key : keys) {
            const int found = text.indexOf(QStringLiteral("key=\"%1\"").arg(key), at);
            QVERIFY2(found > at, qPrintable(key));
            at = found;
        }
        const JobSerializer::Job read = JobSerializer::readJobsFile(path).jobs.value(0);
        QVERIFY(!read.date.isValid());
        QVERIFY(read.repeatInterval.isNull());
        QVERIFY(read.fileMetaData.isNull());
    }

    // The file is replaced whole and kept from other users.
    void writtenSafely()
    {
        const QString path = m_dir.filePath(QStringLiteral("safe"));
        JobSerializer::writeJobsFile(sample(), path);
        QCOMPARE(QFile::permissions(path) & QFileDevice::Permissions(0x7077),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Already there with wider rights: narrowed.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6644) | QFileDevice::ReadUser));
        JobSerializer::writeJobsFile(sample(), path);
        QCOMPARE(QFile::permissions(path) & QFileDevice::Permissions(0x7077),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A path that is a folder cannot take the file: the warning, and the folder stays as it was.
        const QString folder = m_dir.filePath(QStringLiteral("a-folder"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inside")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not create file for job data"));
        JobSerializer::writeJobsFile(sample(), folder);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFileInfo(folder + QStringLiteral("/inside")).isDir());
        // No temporary file is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList(QStringList {QStringLiteral("a-folder*")}, QDir::AllEntries).size(), 1);
    }

    // A write past the process's file-size limit fails (the warning) and leaves the jobs kept
    // before as they were, with no temporary beside them: the save file's commit took the last
    // buffered write coming up short for done.
    void writeCutShortKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("jobs"));
        JobSerializer::writeJobsFile(sample(), path);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray old = written.readAll();
        written.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Could not create file for job data"));
        {
            const FileSizeLimit limit(rlim_t(old.size() / 2));
            QVERIFY(limit.set());
            JobSerializer::writeJobsFile(sample(), path);
        }
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("jobs")});
    }

    // Files of every version the program wrote, and files that are no job file.
    void fixtures_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("outputs"); // of the first input of the first job
        QTest::addColumn<QString>("warning");
        const QString input = QStringLiteral("<input>") + node("plugin", "string", "sdi") + node("channel", "int", "1")
            + QStringLiteral("<output>") + node("format", "string", "DV") + QStringLiteral("</output></input>");
        const QString looseOutput
            = QStringLiteral("<output>") + node("format", "string", "XDCAM") + QStringLiteral("</output>");
        const auto file
            = [](const QString &version, const QString &body, const QString &root = QStringLiteral("jobs")) {
                  return QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE velmorant-jobs><%1%2>%3</%1>")
                      .arg(root, version.isNull() ? QString() : QStringLiteral(" version=\"%1\"").arg(version), body);
              };
        const QString job = QStringLiteral("<job>") + node("user", "string", "anna") + input + QStringLiteral("</job>");
        QTest::newRow("version 0") << file("0", job) << 1 << 1 << QString();
        QTest::newRow("version 2") << file("2", job + job) << 2 << 1 << QString();
        QTest::newRow("version 1, output beside its input")
            << file("1", QStringLiteral("<job>") + input + looseOutput + QStringLiteral("</job>")) << 1 << 2
            << QString();
        QTest::newRow("version 2, output beside its input")
            << file("2", QStringLiteral("<job>") + input + looseOutput + QStringLiteral("</job>")) << 1 << 1
            << "Job::readElement: unexpected child node: \"output\"";
        QTest::newRow("version 1, output before any input")
            << file("1", QStringLiteral("<job>") + looseOutput + input + QStringLiteral("</job>")) << 1 << 1
            << QString();
        QTest::newRow("foreign root") << file("2", job, QStringLiteral("captures")) << 1 << 1 << QString();
        QTest::newRow("no version") << file(QString(), job) << 0 << -1
                                    << "readJobsFile failed: invalid version number. expected 2";
        QTest::newRow("version 3") << file("3", job) << 0 << -1
                                   << "readJobsFile failed: invalid version number. expected 2";
        QTest::newRow("version -1") << file("-1", job) << 0 << -1
                                    << "readJobsFile failed: invalid version number. expected 2";
        QTest::newRow("version two") << file("two", job) << 0 << -1
                                     << "readJobsFile failed: invalid version number. expected 2";
        QTest::newRow("version 2.0") << file("2.0", job) << 0 << -1
                                     << "readJobsFile failed: invalid version number. expected 2";
        QTest::newRow("truncated") << file("2", job).left(90) << 0 << -1 << "^readJobsFile:";
        QTest::newRow("no XML") << QStringLiteral("jobs: anna") << 0 << -1 << "^readJobsFile:";
        QTest::newRow("empty") << QString() << 0 << -1 << "^readJobsFile:";
        QTest::newRow("value under jobs") << file("2", node("user", "string", "x") + job) << 1 << 1
                                          << "^Jobs::readValue: should not have any child values:";
        QTest::newRow("unknown job key") << file(
            "2", QStringLiteral("<job>") + node("colour", "string", "red") + input + QStringLiteral("</job>"))
                                         << 1 << 1 << "^Job::readValue: unexpected value:";
    }

    void fixtures()
    {
        QFETCH(QString, xml);
        QFETCH(int, jobs);
        QFETCH(int, outputs);
        QFETCH(QString, warning);
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        file.close();
        if (!warning.isEmpty()) {
            if (warning.startsWith('^'))
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
            else
                QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        }
        const JobSerializer::Jobs read = JobSerializer::readJobsFile(path);
        QCOMPARE(read.jobs.size(), jobs);
        if (outputs >= 0)
            QCOMPARE(read.jobs.first().inputs.first().outputs.size(), outputs);
        else
            QCOMPARE(read.version(), 2);
    }

    void missingFile()
    {
        const JobSerializer::Jobs read = JobSerializer::readJobsFile(m_dir.filePath(QStringLiteral("none")));
        QVERIFY(read.jobs.isEmpty());
        QCOMPARE(read.version(), 2);
    }

    // Times wait for the frame rate wherever it stands; without one they keep their defaults.
    void timesAndRate_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<bool>("rated");
        const QString start = node("start-time", "timecode", "10:00:00:00");
        const QString end = node("end-time", "timecode", "10:00:10:00");
        const QString rate = node("frame-rate", "framerate", rate25.toRationalString());
        QTest::newRow("rate last") << start + end + rate << true;
        QTest::newRow("rate first") << rate + start + end << true;
        QTest::newRow("rate between") << start + rate + end << true;
        QTest::newRow("no rate") << start + end << false;
    }

    void timesAndRate()
    {
        QFETCH(QString, nodes);
        QFETCH(bool, rated);
        const QString path = m_dir.filePath(QStringLiteral("times"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<jobs version=\"2\"><job>%1</job></jobs>").arg(nodes).toUtf8());
        file.close();
        const JobSerializer::Job job = JobSerializer::readJobsFile(path).jobs.value(0);
        if (rated) {
            QCOMPARE(job.startTime, Media::Timecode(10, 0, 0, 0, rate25));
            QCOMPARE(job.endTime, Media::Timecode(10, 0, 10, 0, rate25));
        } else {
            QCOMPARE(job.startTime, Media::Timecode());
            QCOMPARE(job.pendingStartTime, QStringLiteral("10:00:00:00"));
        }
    }

    // Variants of other types, or that do not decode, or that are too large, are no value.
    void variants_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a map") << variantText(QVariantMap {{"project", "Show"}}) << true;
        QTest::newRow("a text") << variantText(QStringLiteral("Show")) << false;
        QTest::newRow("a list") << variantText(QVariantList {1, 2}) << false;
        QTest::newRow("an image type") << variantText(QVariant(QMetaType::QSize, nullptr)) << false;
        QTest::newRow("not base64") << QStringLiteral("@@@@") << false;
        QTest::newRow("cut short") << variantText(QVariantMap {{"project", "Show"}}).left(12) << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("huge count") << QString::fromLatin1(QByteArray::fromHex("00000008007fffffff").toBase64())
                                    << false;
    }

    void variants()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        const QString path = m_dir.filePath(QStringLiteral("variants"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("<jobs version=\"2\"><job>%1</job></jobs>")
                       .arg(node("file-meta-data", "variant", text))
                       .toUtf8());
        file.close();
        if (!kept)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        const JobSerializer::Jobs read = JobSerializer::readJobsFile(path);
        QCOMPARE(read.jobs.size(), 1);
        QCOMPARE(read.jobs.first().fileMetaData.isValid(), kept);
    }

    void valueNodes()
    {
        JobSerializer::Output rw;
        QDomDocument document;
        QDomElement parent = document.createElement(QStringLiteral("x"));
        rw.writeValueNode(document, parent, QStringLiteral("n"), -42);
        rw.writeValueNode(document, parent, QStringLiteral("l"), QList<int> {1, -2, 3});
        rw.writeValueNode(document, parent, QStringLiteral("e"), QList<int>());
        rw.writeValueNode(document, parent, QStringLiteral("v"), QVariant(QStringLiteral("a text")));
        QCOMPARE(parent.childNodes().size(), 4);
        QCOMPARE(parent.childNodes().at(0).toElement().text(), QStringLiteral("-42"));
        QCOMPARE(rw.readInt(QStringLiteral("-42")), -42);
        QCOMPARE(rw.readInt(QStringLiteral("12ab")), 0);
        QCOMPARE(parent.childNodes().at(1).toElement().text(), QStringLiteral("1,-2,3"));
        QCOMPARE(rw.readIntList(QStringLiteral("1,,x,4")), (QList<int> {1, 0, 0, 4}));
        QCOMPARE(parent.childNodes().at(2).toElement().text(), QString());
        const QVariant text = rw.readVariant(parent.childNodes().at(3).toElement().text());
        QCOMPARE(text.type(), QVariant::String);
        QCOMPARE(text.toString(), QStringLiteral("a text"));
        QVERIFY(!rw.readDate(QStringLiteral("2026-13-01")).isValid());
    }

    void scrambling_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << "session-1234";
        QTest::newRow("non-ascii") << "séance ☃ 会话";
        QTest::newRow("empty") << "";
    }

    void scrambling()
    {
        QFETCH(QString, text);
        JobSerializer::Output rw;
        const QString scrambled = rw.obf(text);
        QVERIFY(text.isEmpty() || !scrambled.contains(text));
        QCOMPARE(rw.unobf(scrambled), text);
    }

    void shortScrambled_data()
    {
        QTest::addColumn<QByteArray>("decoded");
        QTest::addColumn<QString>("text");
        QTest::newRow("12 characters") << QByteArray("abcdefghijkl") << "fghijkl";
        QTest::newRow("5 characters") << QByteArray("abcde") << "";
        QTest::newRow("none") << QByteArray() << "";
        QTest::newRow("zero byte") << QByteArray("abcdefgh\0ijklmnopqrstu", 22) << "fgh";
    }

    void shortScrambled()
    {
        QFETCH(QByteArray, decoded);
        QFETCH(QString, text);
        JobSerializer::Output rw;
        QCOMPARE(rw.unobf(QString::fromLatin1(decoded.toBase64())), text);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestJobFile)
#include "tst_jobfile.moc"
