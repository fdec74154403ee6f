#include "MemoryLogProvider.h"
#include "StandInTemplates.h"

#include "model/logging/LoggingModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using Logging::LoggingModel;
using Qorm::Sequence;
using Qorm::SequencePtr;

namespace {

const Media::FrameRate rate25(25, 1, false);

// Default values of new entries, by field and capture.
class Defaults : public Logging::LogDefaultValueProviderInterface
{
public:
    QVariant defaultValue(const QString &field, int captureID) override
    {
        // An invalid QVariant means no default: "SHOT" with capture 7 gives "wide", with capture 8
        // nothing.
        return field == QLatin1String("SHOT") && captureID == 7 ? QVariant("wide") : QVariant();
    }
};

} // namespace

// The custom columns follow the current template, rebuilt inside the reset of each new sequence list.
class TestLoggingTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_service.start()); }
    void cleanupTestCase() { m_service.stop(); }

    void columnsFollowTheTemplate()
    {
        StandInTemplates::Service::use(4);
        const auto provider = std::make_shared<MemoryLogProvider>();
        // The model gets a bare pointer to this, so it is declared first and destroyed after the
        // model.
        Defaults defaults;
        LoggingModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLogDataProviderInterface(provider);
        model.setLogDefaultValueInterface(&defaults);
        // Twelve built-in columns take indexes 0 to 11, so the template's single field lands at
        // 12.
        QCOMPARE(model.columnCount(), 13);
        QCOMPARE(model.headerData(12, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("SHOT"));
        QCOMPARE(model.customColumn(QStringLiteral("shot")), 12);
        QCOMPARE(provider->columns.size(), 1);

        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        const Logging::LogListEntry given(QList<int> {7}, QImage(), QStringLiteral("Entry"),
            Media::Timecode(10, 0, 0, 0, rate25), Media::Timecode(10, 1, 0, 0, rate25), QString(), 3);
        const int id = model.addEntry(given, -1);
        QCOMPARE(model.index(0, 12).data().toString(), QStringLiteral("wide"));
        QVERIFY(model.setData(model.index(0, 12), "close", Qt::EditRole));
        // The entry stores the value under the lower-case key, while the header and the default
        // lookup use "SHOT".
        QCOMPARE(model.entry(id)->customData().value(QStringLiteral("shot")).toString(), QStringLiteral("close"));

        // A template without log fields: the column goes with the next sequence list.
        StandInTemplates::Service::use(5);
        model.setSequences({SequencePtr(new Sequence(QList<int> {7}, Sequence::SEQUENCE_LOGGING))});
        QCOMPARE(model.columnCount(), 12);
        QVERIFY(provider->columns.isEmpty());
        StandInTemplates::Service::use(4);
        // Even an empty list resets the model, which is enough to bring the column back.
        model.setSequences({});
        QCOMPARE(model.columnCount(), 13);
        model.setLogDataProviderInterface(nullptr);
    }

private:
    StandInTemplates::Service m_service;
};

QTEST_MAIN(TestLoggingTemplates)
#include "tst_loggingtemplates.moc"
