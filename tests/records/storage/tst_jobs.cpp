/*
 * Checks how connection test results and basic jobs are written to JSON and read back, mainly
 * which keys are left out and which members a read resets. Complete objects are compared with
 * golden files, while smaller cases use maps written in the tests. The result tests share
 * fullResult(), which returns a new object on each call, so a test may overwrite it freely. Job
 * tests start from a filled job, so that values surviving a read would show.
 */
#include "records/storage/BasicJob.h"
#include "records/storage/ConnectTestResult.h"

#include "GoldenJson.h"

#include <QTest>

using Qorm::BasicJob;
using Transfer::ConnectTestResult;

namespace {

const QUuid jobId("{6a0e2a52-4b7c-4d43-8d6e-0b1f5b2a7c01}");

ConnectTestResult fullResult()
{
    // Building a result from an error code and text also makes it complete and unsuccessful, as
    // the "error" row below shows.
    ConnectTestResult result(QStringLiteral("EACCES"), QStringLiteral("Permission denied"));
    result.mountWarning = QStringLiteral("slow");
    result.mountWarningText = QStringLiteral("The mount took long");
    // The total does not fit in 32 bits, so a round trip also shows that large sizes survive the
    // JSON form.
    result.diskInfo = DiskInfo(5000000000000ULL, 1000);
    // Without this flag the path members below would not be written at all.
    result.pathChecked = true;
    result.pathExists = true;
    result.pathIsFull = true;
    result.alternativePath = QStringLiteral("/mnt/other");
    result.mountTimeMs = 250;
    return result;
}

} // namespace

class TestJobs : public QObject
{
    Q_OBJECT

private slots:
    void resultForms_data();
    void resultForms();
    void resultReadsBack();
    void resultPathKeysNeedPathExists();
    void resultReadKeepsOptionalTexts();
    void resultSpaceWithoutUsed();
    void jobForms();
    void jobReading_data();
    void jobReading();
    void derivedJobKeepsBaseBehaviour();
};

void TestJobs::resultForms_data()
{
    QTest::addColumn<QVariant>("json");
    QTest::addColumn<QVariantMap>("expected");
    QTest::newRow("default") << ConnectTestResult().toJSON() << QVariantMap {{"complete", false}, {"success", false}};
    QTest::newRow("error") << ConnectTestResult(QStringLiteral("E"), QStringLiteral("Text")).toJSON()
                           << QVariantMap {{"complete", true}, {"success", false}, {"mount_error", "E"},
                                  {"mount_error_text", "Text"}};
    ConnectTestResult checked;
    // Once the path is checked, path_exists is written even when false, while a false path_is_full
    // and an empty alternative path stay out.
    checked.pathChecked = true;
    QTest::newRow("path checked, flags false")
        << checked.toJSON() << QVariantMap {{"complete", false}, {"success", false}, {"path_exists", false}};
    // Both path members are set here, yet no path key appears, because pathChecked is still false.
    ConnectTestResult unchecked;
    unchecked.pathIsFull = true;
    unchecked.alternativePath = QStringLiteral("/x");
    QTest::newRow("path not checked") << unchecked.toJSON() << QVariantMap {{"complete", false}, {"success", false}};
    QTest::newRow("disk") << ConnectTestResult(DiskInfo(100, 40)).toJSON()
                          << QVariantMap {
                                 {"complete", true}, {"success", true}, {"total_space", 100}, {"used_space", 40}};
}

void TestJobs::resultForms()
{
    QFETCH(QVariant, json);
    QFETCH(QVariantMap, expected);
    QCOMPARE_JSON(json, QJsonValue::fromVariant(expected));
}

void TestJobs::resultReadsBack()
{
    QCOMPARE_GOLDEN(fullResult().toJSON(), "records/storage/golden/connecttest-full.json");
    ConnectTestResult read;
    QVERIFY(read.fromJSON(fullResult().toJSON()));
    // No path_checked key appears in the forms above; the flag comes back from the presence of
    // path_exists.
    QVERIFY(read.pathChecked);
    QCOMPARE(read.diskInfo.total, quint64(5000000000000ULL));
    QCOMPARE_GOLDEN(read.toJSON(), "records/storage/golden/connecttest-full.json");
}

void TestJobs::resultPathKeysNeedPathExists()
{
    ConnectTestResult read;
    // Without path_exists the path counts as unchecked, and the two other path keys are ignored
    // even though they are present.
    read.fromJSON(QVariantMap {{"path_is_full", true}, {"alternative_path", "/b"}});
    QVERIFY(!read.pathChecked);
    QVERIFY(!read.pathIsFull);
    QVERIFY(read.alternativePath.isEmpty());
}

void TestJobs::resultReadKeepsOptionalTexts()
{
    ConnectTestResult read = fullResult();
    // The missing complete key resets that flag to false, so a partial map is not a pure merge
    // into the old result.
    read.fromJSON(QVariantMap {{"success", true}});
    QVERIFY(read.success);
    QVERIFY(!read.complete);
    // Kept: the texts and everything else read only when present.
    QCOMPARE(read.mountWarningText, QStringLiteral("The mount took long"));
    QCOMPARE(read.mountErrorText, QStringLiteral("Permission denied"));
    QCOMPARE(read.mountTimeMs, 250);
    QVERIFY(read.pathIsFull);
    // Reset: the short texts.
    QVERIFY(read.mountWarning.isEmpty());
    QVERIFY(read.mountError.isEmpty());
}

void TestJobs::resultSpaceWithoutUsed()
{
    ConnectTestResult read;
    read.diskInfo.path = QStringLiteral("/old");
    // With no used space given, used counts as 0, so available is 1000 - 0 = 1000 and the usage is
    // 0 percent. The old path goes too, as the disk information is replaced as a whole.
    read.fromJSON(QVariantMap {{"total_space", 1000}});
    QCOMPARE(read.diskInfo.used, quint64(0));
    QCOMPARE(read.diskInfo.available, quint64(1000));
    QCOMPARE(read.diskInfo.usagePercent, 0);
    QVERIFY(read.diskInfo.path.isEmpty());
}

void TestJobs::jobForms()
{
    QCOMPARE_GOLDEN(BasicJob().toJSON(), "records/storage/golden/basicjob-new.json");
    const BasicJob failed(jobId, JobStateFailed, QStringLiteral("disk full"));
    QCOMPARE_GOLDEN(failed.toJSON(), "records/storage/golden/basicjob-full.json");
    BasicJob read;
    QVERIFY(read.fromJSON(failed.toJSON()));
    QCOMPARE(read.state(), JobStateFailed);
    QCOMPARE(read.id(), jobId);
    QCOMPARE(read.error(), QStringLiteral("disk full"));
}

void TestJobs::jobReading_data()
{
    QTest::addColumn<QVariantMap>("json");
    QTest::addColumn<int>("state");
    QTest::addColumn<QUuid>("id");
    QTest::addColumn<bool>("valid");
    // QUuid::toString() puts braces around the id, and the read has to accept that form.
    QTest::newRow("in progress, braced ID")
        << QVariantMap {{"state", "in progress"}, {"id", jobId.toString()}} << int(JobStateInProgress) << jobId << true;
    // An unrecognised state becomes 0, and a job in that state is invalid. The read itself still
    // returns true.
    QTest::newRow("unknown state") << QVariantMap {{"state", "done"}} << 0 << QUuid() << false;
    // An id that cannot be parsed becomes null, but the job stays valid: validity follows the
    // state, not the id.
    QTest::newRow("bad ID") << QVariantMap {{"state", "complete"}, {"id", "nope"}} << int(JobStateComplete) << QUuid()
                            << true;
    QTest::newRow("empty") << QVariantMap() << 0 << QUuid() << false;
}

void TestJobs::jobReading()
{
    QFETCH(QVariantMap, json);
    QFETCH(int, state);
    QFETCH(QUuid, id);
    QFETCH(bool, valid);
    // Reading clears whatever the job held.
    BasicJob job(jobId, JobStateFailed, QStringLiteral("old"));
    QVERIFY(job.fromJSON(json));
    QCOMPARE(int(job.state()), state);
    QCOMPARE(job.id(), id);
    QVERIFY(job.error().isEmpty());
    QCOMPARE(job.isValid(), valid);
}

void TestJobs::derivedJobKeepsBaseBehaviour()
{
    struct ConfigurationJob : BasicJob
    {
        QString extra = QStringLiteral("x");
    };
    // The job is used and destroyed through a base pointer, which relies on BasicJob having a
    // virtual destructor. The added member must not affect reading, validity or writing.
    std::unique_ptr<BasicJob> job = std::make_unique<ConfigurationJob>();
    QVERIFY(job->fromJSON(QVariantMap {{"state", "pending"}}));
    QVERIFY(job->isValid());
    QCOMPARE(job->toJSON().toMap().value(QStringLiteral("state")).toString(), QStringLiteral("pending"));
}

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_jobs.moc"
