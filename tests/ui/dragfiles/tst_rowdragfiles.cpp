// Rows of a restore job and of a sequence dragged out with the drag export behind it, against
// the metadata stand-in: the sub-clip files are read on workers while the drag goes on (the
// capture's markers, the service's AAF), the GUI thread making no blocking call, the file list
// offered from the start; the files hold exactly what the one-call form writes, in the rows'
// order.
#include "DragTestFiles.h"
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "TestMetadataService.h"

#include "interchange/nle/NLE.h"
#include "model/assets/AssetRegister.h"
#include "model/dragexport/DragExportAccess.h"
#include "model/dragexport/DragUtil.h"
#include "model/sequences/Sequence.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/ClipDrags.h"
#include "ui/dragfiles/DragExport.h"
#include "ui/restore/KebJobModel.h"
#include "ui/sequences/SequenceModel.h"

#include <QMimeData>
#include <QtTest>

#include <memory>

namespace {

struct Span
{
    int in, out;
    QString name, comment;
};

// Two rows of one clip in one of the models, and what a drag of both asks for.
class Rows
{
public:
    virtual ~Rows() = default;
    virtual QAbstractItemModel *model() = 0;
    virtual QModelIndexList dragged() = 0;
    // What each row's file is written from: a restore job's entry keeps no comment.
    virtual QList<Span> spans() const = 0;
};

class RestoreRows : public Rows
{
public:
    RestoreRows(const Qorm::ClipPtr &clip, const QList<Span> &spans)
        : m_job(new Keb::KebJob)
    {
        m_model.setKebJob(m_job);
        for (const Span &span : spans)
            m_job->insertEntry(clip, SequenceTest::frame(span.in), SequenceTest::frame(span.out), -1);
        for (int row = 0; row < m_job->size(); ++row)
            m_spans << Span {spans.at(row).in, spans.at(row).out, m_job->entryAt(row).name(), QString()};
    }
    QAbstractItemModel *model() override { return &m_model; }
    QModelIndexList dragged() override
    {
        return {m_model.index(0, 0), m_model.index(0, KebJobModel::ThumbColumn), m_model.index(1, 0)};
    }
    QList<Span> spans() const override { return m_spans; }

private:
    Keb::KebJobPtr m_job;
    KebJobModel m_model;
    QList<Span> m_spans;
};

class SequenceRows : public Rows
{
public:
    SequenceRows(const Qorm::ClipPtr &clip, const QList<Span> &spans)
        : m_sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3))
        , m_spans(spans)
    {
        for (const Span &span : spans) {
            Qorm::SequenceEntry entry(
                clip, SequenceTest::frame(span.in), SequenceTest::frame(span.out), span.name, QImage(), span.comment);
            m_sequence->insertEntry(entry, -1);
        }
        m_model.setSequence(m_sequence);
    }
    QAbstractItemModel *model() override { return &m_model; }
    QModelIndexList dragged() override
    {
        return {m_model.index(0, SequenceModel::ColumnNumber), m_model.index(0, SequenceModel::ColumnName),
            m_model.index(1, SequenceModel::ColumnNumber)};
    }
    QList<Span> spans() const override { return m_spans; }

private:
    Qorm::SequencePtr m_sequence;
    SequenceModel m_model;
    QList<Span> m_spans;
};

} // namespace

class TestRowDragFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void filesReadOffTheGuiThread_data();
    void filesReadOffTheGuiThread();

private:
    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    std::unique_ptr<Qorm::AssetRegister> m_register;
};

void TestRowDragFiles::initTestCase()
{
    TestMetadata::routeServicesToLocalHost();
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    DragExportAccess::install(std::make_shared<DragExport>());
    KebJobModel::setModifiersSource([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
    SequenceModel::setModifiersForTesting([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
}

void TestRowDragFiles::init()
{
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
}

void TestRowDragFiles::cleanup()
{
    DragUtil::cleanup();
    NLE::setPreferredNLE(NLE::NoNLE);
    m_register.reset();
}

void TestRowDragFiles::cleanupTestCase()
{
    KebJobModel::setModifiersSource({});
    SequenceModel::setModifiersForTesting({});
    DragExportAccess::install(nullptr);
    QormAPI::setClientForTesting(nullptr);
}

void TestRowDragFiles::filesReadOffTheGuiThread_data()
{
    QTest::addColumn<QString>("rows"); // "restore job" or "sequence"
    QTest::addColumn<int>("nle");
    QTest::addColumn<bool>("opAtom");
    QTest::addColumn<QString>("suffix");
    for (const char *rows : {"restore job", "sequence"}) {
        QTest::addRow("%s, Avid, OP-Atom: the service's AAF", rows)
            << QString::fromLatin1(rows) << int(NLE::AvidNLE) << true << "aaf";
        QTest::addRow("%s, no application, MOV: FCP XML", rows)
            << QString::fromLatin1(rows) << int(NLE::NoNLE) << false << "fcpxml";
        QTest::addRow("%s, Premiere Pro, MOV: xmeml", rows)
            << QString::fromLatin1(rows) << int(NLE::PremiereNLE) << false << "xml";
    }
}

void TestRowDragFiles::filesReadOffTheGuiThread()
{
    QFETCH(QString, rows);
    QFETCH(int, nle);
    QFETCH(bool, opAtom);
    QFETCH(QString, suffix);
    NLE::setPreferredNLE(NLE::NLEType(nle));

    static int nextId = 800;
    const Qorm::ClipPtr clip = DragTest::captureClip(++nextId, opAtom);
    const QList<Span> given {
        {25, 74, QStringLiteral("Answer"), QStringLiteral("keep")}, {100, 149, QStringLiteral("Second"), QString()}};
    std::unique_ptr<Rows> model;
    if (rows == QLatin1String("restore job"))
        model = std::make_unique<RestoreRows>(clip, given);
    else
        model = std::make_unique<SequenceRows>(clip, given);
    QCOMPARE(model->model()->rowCount(), given.size());

    // What the one-call form writes for each row.
    QList<QByteArray> expected;
    for (const Span &span : model->spans()) {
        const QFileInfo file = DragFiles::createSubClipFile(
            clip, SequenceTest::frame(span.in), SequenceTest::frame(span.out), span.name, span.comment);
        QVERIFY2(file.exists(), qPrintable(file.filePath()));
        expected << DragTest::contents(file.absoluteFilePath());
    }
    m_service.server().clearRequests();

    const QString uriList = QStringLiteral("text/uri-list");
    std::unique_ptr<QMimeData> data;
    {
        GuiGapProbe probe;
        data.reset(model->model()->mimeData(model->dragged()));
        QVERIFY(data);
        // The press asked nothing of the servers on the GUI thread.
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
        auto *pending = qobject_cast<PendingDragData *>(data.get());
        QVERIFY(pending);
        // Offered from the start, as other applications learn the formats then.
        QVERIFY(!pending->isComplete());
        QVERIFY(data->hasFormat(uriList));
        QVERIFY(data->urls().isEmpty());
        QTRY_VERIFY(pending->isComplete());
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
    }
    // The capture's markers were asked for each row, and the AAF too where it is made.
    QVERIFY(!m_service.server().requests().isEmpty());

    DragTest::compareFiles(data->urls(), expected, suffix);
}

QTEST_MAIN(TestRowDragFiles)
#include "tst_rowdragfiles.moc"
