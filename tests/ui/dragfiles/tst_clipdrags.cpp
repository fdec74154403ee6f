// Clip and subclip drags against the metadata stand-in: for each editing application and
// wrapper, the file that comes back (the service's AAF bytes, or XML of the writer chosen), the
// interchange requests sent and their bodies, unnamed subclips counted per clip, the service
// answering 500, and no file and no request while external drags are off.
#include "LocalServices.h"
#include "SequenceTestClips.h"
#include "TestMetadataService.h"

#include "interchange/nle/InterchangeFormat.h"
#include "interchange/nle/NLE.h"
#include "model/dragexport/DragUtil.h"
#include "services/metadata/QormAPI.h"
#include "ui/dragfiles/ClipDrags.h"
#include "util/json/JSON.h"

#include <QDomDocument>
#include <QtTest>

namespace {

enum class Kind { Master, Subclip };

int nextId = 500;

Qorm::ClipPtr clipOf(const Util::FileType &type)
{
    SequenceTest::ClipSpec spec;
    spec.id = ++nextId;
    spec.name = QStringLiteral("Clip%1").arg(spec.id);
    spec.type = type;
    // A file on a media space that is not mounted here.
    spec.space = QUuid(QStringLiteral("{4f0c1a52-2b1e-4c55-9a51-6b7e5f3a9d01}"));
    spec.path = QStringLiteral("Media/%1.mxf").arg(spec.name);
    return SequenceTest::makeClip(spec);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestClipDrags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void roads_data();
    void roads();
    void unnamedSubclipsAreCounted();
    void serviceFailureGivesNoFile();
    void externalDragsOff();

private:
    QList<TestHttp::Request> interchangeRequests();

    TestMetadataService m_service;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestClipDrags::initTestCase()
{
    TestMetadata::routeServicesToLocalHost();
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestClipDrags::init()
{
    m_service.server().clearRequests();
}

void TestClipDrags::cleanup()
{
    DragUtil::cleanup();
    DragUtil::setAllowExternalDrags(true);
    NLE::setPreferredNLE(NLE::NoNLE);
    NLE::FCP::setPreferredVersion(NLE::FCP::FCPX);
}

void TestClipDrags::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
}

QList<TestHttp::Request> TestClipDrags::interchangeRequests()
{
    QList<TestHttp::Request> result;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.path.contains(QLatin1String("/interchange/")))
            result.append(request);
    }
    return result;
}

void TestClipDrags::roads_data()
{
    QTest::addColumn<int>("nle");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("opAtom");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("result"); // "fcpxml", "xmeml", or the interchange kind of the AAF

    for (int nle : {0, 1, 2, 8}) {
        for (bool opAtom : {false, true}) {
            for (Kind kind : {Kind::Master, Kind::Subclip}) {
                QString result;
                if (!opAtom)
                    result = nle == 8 ? QStringLiteral("xmeml") : QStringLiteral("fcpxml");
                else if (nle == 8)
                    result = kind == Kind::Master ? QStringLiteral("xmeml") : QStringLiteral("sub_clip");
                else
                    result = kind == Kind::Master ? QStringLiteral("master_clip") : QStringLiteral("sub_clip");
                QTest::addRow("application %d, %s, %s", nle, opAtom ? "OP-Atom" : "MOV",
                    kind == Kind::Master ? "master" : "subclip")
                    << nle << 10 << opAtom << kind << result;
            }
        }
    }
    QTest::newRow("application 2, FCP 7, MOV, subclip") << 2 << 7 << false << Kind::Subclip << "xmeml";
}

void TestClipDrags::roads()
{
    QFETCH(int, nle);
    QFETCH(int, version);
    QFETCH(bool, opAtom);
    QFETCH(Kind, kind);
    QFETCH(QString, result);
    NLE::setPreferredNLE(NLE::NLEType(nle));
    NLE::FCP::setPreferredVersion(version);
    const Qorm::ClipPtr clip = clipOf(opAtom ? Util::FileType::mxfopatom() : Util::FileType::mov());
    const Media::Timecode in = SequenceTest::frame(25);
    const Media::Timecode out = SequenceTest::frame(74);
    const QFileInfo file = kind == Kind::Master
        ? DragFiles::createMasterClipFile(clip)
        : DragFiles::createSubClipFile(clip, in, out, QStringLiteral("Answer"), QStringLiteral("keep"));
    QVERIFY2(file.exists(), qPrintable(file.filePath()));
    const QList<TestHttp::Request> requests = interchangeRequests();
    const QByteArray bytes = contents(file.absoluteFilePath());
    if (result == QLatin1String("fcpxml") || result == QLatin1String("xmeml")) {
        QVERIFY(requests.isEmpty());
        QDomDocument document;
        QVERIFY(document.setContent(bytes));
        QCOMPARE(document.documentElement().tagName(), result);
        QCOMPARE(file.suffix(), result == QLatin1String("fcpxml") ? QStringLiteral("fcpxml") : QStringLiteral("xml"));
        QVERIFY(bytes.contains(kind == Kind::Master ? clip->clipName().toUtf8() : QByteArray("Answer")));
        return;
    }
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().path, QStringLiteral("/interchange/") + result);
    // The stand-in answers the body behind its kind: the file holds exactly what came back.
    QVERIFY(bytes.startsWith(QByteArray("AAF\0", 4) + result.toUtf8() + '\n'));
    QCOMPARE(bytes.mid(5 + result.size()), requests.first().body);
    QVERIFY(file.fileName().endsWith(QLatin1String(".ziz.aaf")));
    const QVariantMap body = JSON::JSONToVariant(requests.first().body).toMap();
    if (kind == Kind::Subclip)
        QVERIFY2(requests.first().body.contains("Answer"), requests.first().body.constData());
    Q_UNUSED(body);
}

void TestClipDrags::unnamedSubclipsAreCounted()
{
    const Qorm::ClipPtr clip = clipOf(Util::FileType::mxfopatom());
    const QString plain = clip->clipName();
    for (int i = 0; i < 2; ++i)
        QVERIFY(
            DragFiles::createSubClipFile(clip, SequenceTest::frame(10), SequenceTest::frame(20), QString(), QString())
                .exists());
    QVERIFY(DragFiles::createSubClipFile(
        clip, SequenceTest::frame(10), SequenceTest::frame(20), QStringLiteral("Named"), QString())
                .exists());
    const QList<TestHttp::Request> requests = interchangeRequests();
    QCOMPARE(requests.size(), 3);
    QVERIFY(requests.at(0).body.contains((plain + QStringLiteral("_0")).toUtf8()));
    QVERIFY(requests.at(1).body.contains((plain + QStringLiteral("_1")).toUtf8()));
    QVERIFY(requests.at(2).body.contains("Named"));
}

// A subclip that may not go as XML gives nothing, never a half-written file.
void TestClipDrags::serviceFailureGivesNoFile()
{
    m_service.failNext("POST", QStringLiteral("/interchange/"), 500);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no sub clip data returned from server")));
    const QFileInfo file = DragFiles::createSubClipFile(clipOf(Util::FileType::mxfopatom()), SequenceTest::frame(10),
        SequenceTest::frame(20), QStringLiteral("x"), QString());
    QVERIFY(file.filePath().isEmpty());
    QVERIFY(NLE::FCP::InterchangeFormat::temporaryFiles().isEmpty());
}

void TestClipDrags::externalDragsOff()
{
    DragUtil::setAllowExternalDrags(false);
    const Qorm::ClipPtr clip = clipOf(Util::FileType::mxfopatom());
    QVERIFY(DragFiles::createMasterClipFile(clip).filePath().isEmpty());
    QVERIFY(DragFiles::createSubClipFile(clip, SequenceTest::frame(10), SequenceTest::frame(20), QString(), QString())
                .filePath()
                .isEmpty());
    QVERIFY(
        DragFiles::createLogClipFile(clip, 5, SequenceTest::frame(10), SequenceTest::frame(20), QString(), QString())
            .filePath()
            .isEmpty());
    QTest::ignoreMessage(QtWarningMsg, "invalid log entry id");
    QVERIFY(
        DragFiles::createLogClipFile(clip, 0, SequenceTest::frame(10), SequenceTest::frame(20), QString(), QString())
            .filePath()
            .isEmpty());
    QVERIFY(m_service.server().requests().isEmpty() || interchangeRequests().isEmpty());
}

QTEST_MAIN(TestClipDrags)
#include "tst_clipdrags.moc"
