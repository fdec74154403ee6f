// The pictures of the rows of the project tree, a sequence and a restore job, SVG documents the
// files stand-in keeps: a row is drawn at once, with its placeholder, while the GUI thread keeps
// answering (it never waits on the service or the drawing child); a plain picture then comes into
// the row. One the drawing child refuses (it spins until the child's CPU limit) is read once:
// drawn again, by this row and by another of the same clip, and read by a worker that needs it
// now, it starts no other child and asks the service nothing more, though failed fetches are
// asked again at once here (the tree's icons are drawn so small that the lines do not spin: one
// refused at any size stands in there). A large drawing is drawn and kept at the size the row shows it, not
// taken into the record, whose own picture is read at its document's size; shown larger, a row
// asks again.
#include "CountedSvgChildren.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "HostileSvg.h"
#include "OffGuiThread.h"
#include "ReleaseGate.h"
#include "SequenceTestClips.h"
#include "StandInServices.h"

#include "model/assets/AssetRegister.h"
#include "model/assets/ThumbnailFetcher.h"
#include "model/sequences/Sequence.h"
#include "model/users/User.h"
#include "ui/projects/ProjectTreeItems.h"
#include "ui/restore/KebJobModel.h"
#include "ui/sequences/SequenceModel.h"
#include "util/images/SvgChild.h"
#include "util/settings/Settings.h"
#include "util/thread/BackgroundCall.h"

#include <QPixmap>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A colour neither the placeholders nor the frames have.
const QColor Plain(19, 199, 138);

int pixelsOf(const QPixmap &pixmap, const QColor &colour)
{
    const QImage image = pixmap.toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
}

// A drawing of 1024 x 1024: 4 MiB drawn whole.
const QSize drawingSize(1024, 1024);

// One row of one of the models over a clip: its picture as a view asks for it now.
class Row
{
public:
    virtual ~Row() = default;
    virtual QPixmap picture() = 0;
    // The views show the rows' pictures at that size (the tree's are icons of their own size).
    virtual void showAt(const QSize &) { }
    // The model told its rows' pictures changed since the last call.
    virtual bool toldChanged() { return false; }
};

class TreeRow : public Row
{
public:
    explicit TreeRow(const Qorm::ClipPtr &clip)
        : m_item(nullptr, Qorm::ProjectEntryData(), Qorm::ProjectClipEntryData(), clip)
    {
    }
    QPixmap picture() override { return qvariant_cast<QPixmap>(m_item.data(0, Qt::DecorationRole)); }

private:
    ProjectTree::ClipEntryItem m_item;
};

class SequenceRow : public Row
{
public:
    // ownPicture: the entry's own stored picture, not the clip's.
    SequenceRow(const Qorm::ClipPtr &clip, const QString &ownPicture)
        : m_sequence(new Qorm::Sequence(QStringLiteral("Cut"), 3))
    {
        Qorm::SequenceEntry entry(clip, SequenceTest::frame(0), SequenceTest::frame(24));
        entry.setThumbnailID(ownPicture);
        m_sequence->insertEntry(entry, -1);
        m_model.setSequence(m_sequence);
    }
    QPixmap picture() override
    {
        return qvariant_cast<QPixmap>(m_model.index(0, SequenceModel::ColumnThumb).data(Qt::DecorationRole));
    }
    void showAt(const QSize &size) override { m_model.setPictureSize(size); }
    bool toldChanged() override { return takeChanged(m_changed); }
    Qorm::SequenceEntry entry() const { return m_sequence->entryAt(0); }

    static bool takeChanged(QSignalSpy &changed)
    {
        const bool told = !changed.isEmpty();
        changed.clear();
        return told;
    }

private:
    Qorm::SequencePtr m_sequence;
    SequenceModel m_model;
    QSignalSpy m_changed {&m_model, &QAbstractItemModel::dataChanged};
};

class RestoreRow : public Row
{
public:
    explicit RestoreRow(const Qorm::ClipPtr &clip)
        : m_job(new Keb::KebJob)
    {
        m_model.setKebJob(m_job);
        m_job->insertEntry(clip, {}, {}, -1);
    }
    QPixmap picture() override
    {
        return qvariant_cast<QPixmap>(m_model.index(0, KebJobModel::ThumbColumn).data(Qt::DecorationRole));
    }
    void showAt(const QSize &size) override { m_model.setPictureSize(size); }
    bool toldChanged() override { return SequenceRow::takeChanged(m_changed); }

private:
    Keb::KebJobPtr m_job;
    KebJobModel m_model;
    QSignalSpy m_changed {&m_model, &QAbstractItemModel::dataChanged};
};

} // namespace

class TestRowPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pictureComesOffTheGuiThread_data();
    void pictureComesOffTheGuiThread();
    void pictureKeptAtTheSizeShown_data();
    void pictureKeptAtTheSizeShown();
    void shownLargerAsksAgain_data();
    void shownLargerAsksAgain();
    void treeRowAfterASmallerPicture();

private:
    // A clip of its own; its picture stored under that name unless ownPicture.
    Qorm::ClipPtr makeClip(const QString &picture, bool ownPicture);
    // A row of the model named as the tables name them, over the clip.
    static std::unique_ptr<Row> makeRow(const QString &model, const Qorm::ClipPtr &clip, const QString &picture);
    // Requests for that name since init().
    int requests(const QString &name);

    QTemporaryDir m_settings;
    TestMetadata::StandInServices m_standIns;
    std::unique_ptr<Qorm::AssetRegister> m_register;
    std::unique_ptr<SpinningSvgRefused> m_spinningRefused;
    int m_clipId = 900;
};

void TestRowPictures::initTestCase()
{
    QVERIFY(m_settings.isValid());
    Settings::setConfFile(m_settings.filePath(QStringLiteral("zuredi.conf")));
    FixtureResources::install();
    QVERIFY(m_standIns.start());
    User::current().setUserName(QStringLiteral("editor"));
    QVERIFY2(QFileInfo(SvgChild::program()).isExecutable(), qPrintable(SvgChild::program()));
    m_spinningRefused = std::make_unique<SpinningSvgRefused>();
    // A failed fetch is asked again at once: only a refusal keeps a picture from being read again.
    MediaMetaData::ThumbnailFetcher::instance()->setRetryInterval(0);
}

void TestRowPictures::cleanupTestCase()
{
    MediaMetaData::ThumbnailFetcher::instance()->setRetryInterval(MediaMetaData::ThumbnailFetcher::defaultRetryMs);
    m_spinningRefused.reset();
    m_standIns.stop();
}

void TestRowPictures::init()
{
    m_register = std::make_unique<Qorm::AssetRegister>();
    m_register->finaliseUpdatesAndShutdown();
    m_standIns.files.server().clearRequests();
}

void TestRowPictures::cleanup()
{
    m_register.reset();
}

Qorm::ClipPtr TestRowPictures::makeClip(const QString &picture, bool ownPicture)
{
    SequenceTest::ClipSpec spec;
    spec.id = ++m_clipId;
    spec.name = QStringLiteral("clip %1").arg(spec.id);
    const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
    if (!ownPicture)
        clip->assetData().setThumbnailID(picture);
    return clip;
}

std::unique_ptr<Row> TestRowPictures::makeRow(const QString &model, const Qorm::ClipPtr &clip, const QString &picture)
{
    if (model == QLatin1String("tree"))
        return std::make_unique<TreeRow>(clip);
    if (model == QLatin1String("restore"))
        return std::make_unique<RestoreRow>(clip);
    return std::make_unique<SequenceRow>(clip, model == QLatin1String("entry") ? picture : QString());
}

int TestRowPictures::requests(const QString &name)
{
    int count = 0;
    for (const TestHttp::Request &request : m_standIns.files.server().requests())
        count += request.path.endsWith(QLatin1Char('/') + name) ? 1 : 0;
    return count;
}

void TestRowPictures::pictureComesOffTheGuiThread_data()
{
    QTest::addColumn<QString>(
        "model"); // "tree", "sequence" (the clip's picture), "entry" (the entry's own) or "restore"
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("refused");
    // The models here read their pictures at a record's size, where the lines spin; the tree
    // draws its icons so small that they do not, and is given one refused at any size.
    const QByteArray tooManyElements = HostileSvg::blueUnder(QByteArray("<g/>").repeated(100000));
    for (const char *model : {"tree", "sequence", "entry", "restore"}) {
        const bool tree = QByteArray(model) == "tree";
        QTest::addRow("%s, plain", model) << QString::fromLatin1(model) << HostileSvg::plain(Plain) << false;
        QTest::addRow("%s, %s", model, tree ? "too many elements" : "spinning")
            << QString::fromLatin1(model) << (tree ? tooManyElements : HostileSvg::spinning()) << true;
    }
}

void TestRowPictures::pictureComesOffTheGuiThread()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, document);
    QFETCH(bool, refused);
    // A name of its own per row: the process keeps the pictures it fetched and those it refused.
    const QString name = QStringLiteral("row-%1.svg").arg(qHash(QString::fromLatin1(QTest::currentDataTag())));
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, name, document);
    const Qorm::ClipPtr clip = makeClip(name, model == QLatin1String("entry"));
    CountedSvgChildren children;
    QVERIFY(children.isCounting());
    MediaMetaData::ThumbnailFetcher *fetcher = MediaMetaData::ThumbnailFetcher::instance();
    QSignalSpy settled(
        fetcher, refused ? &MediaMetaData::ThumbnailFetcher::failed : &MediaMetaData::ThumbnailFetcher::arrived);

    // The GUI thread answers within 100 ms throughout: half the probe's 200.
    GuiGapProbe probe(200);
    std::unique_ptr<Row> row = makeRow(model, clip, name);
    QCOMPARE(pixelsOf(row->picture(), Plain), 0);
    QCOMPARE(pixelsOf(row->picture(), Plain), 0);
    // What another row's picture may still tell is no answer to this one.
    const auto settledHere = [&settled, &name] {
        return int(std::count_if(settled.cbegin(), settled.cend(),
            [&name](const QList<QVariant> &arguments) { return arguments.at(0).toString() == name; }));
    };
    QTRY_VERIFY_WITH_TIMEOUT(settledHere() == 1, 120000);
    if (refused) {
        // Drawn again, by this row and by another, nothing is asked for (a fetch would be under
        // way from the ask on); nor by a worker that needs the picture now.
        std::unique_ptr<Row> again = makeRow(model, clip, name);
        for (Row *drawn : {row.get(), again.get(), row.get(), again.get()}) {
            QCOMPARE(pixelsOf(drawn->picture(), Plain), 0);
            QVERIFY(!fetcher->isFetching(name));
            QCoreApplication::processEvents();
        }
        QVERIFY(QtConcurrent::run([clip] { return clip->thumbnail(); }).result().isNull());
        QCOMPARE(settledHere(), 1);
    } else {
        QTRY_VERIFY(pixelsOf(row->picture(), Plain) > 0);
    }
    QCOMPARE(children.started(), 1);
    QCOMPARE(requests(name), 1);
    QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
}

void TestRowPictures::pictureKeptAtTheSizeShown_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("shownAt"); // invalid: the tree's icons
    QTest::addColumn<QSize>("kept");
    // A table row of the first width shows 40 x 22 (less its margins and status column); the
    // tree's icons are 33 x 21.
    const QSize row(40, 22);
    QTest::newRow("tree") << "tree" << QSize() << QSize(21, 21);
    QTest::newRow("sequence, the clip's") << "sequence" << row << QSize(22, 22);
    QTest::newRow("sequence, the entry's own") << "entry" << row << QSize(22, 22);
    QTest::newRow("restore") << "restore" << row << QSize(22, 22);
}

// A drawing of 1024 x 1024 is drawn once, at the size the row shows it, and kept so; the clip or
// the sequence entry does not take it, and its own picture, which drags, copies and writes hand
// on, is read at the document's size as it always was.
void TestRowPictures::pictureKeptAtTheSizeShown()
{
    QFETCH(QString, model);
    QFETCH(QSize, shownAt);
    QFETCH(QSize, kept);
    const QString name = QStringLiteral("drawing-%1.svg").arg(qHash(QString::fromLatin1(QTest::currentDataTag())));
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, name, HostileSvg::redSvg(drawingSize));
    const bool entryOwn = model == QLatin1String("entry");
    const Qorm::ClipPtr clip = makeClip(name, entryOwn);
    CountedSvgChildren children;
    QVERIFY(children.isCounting());
    MediaMetaData::ThumbnailFetcher *fetcher = MediaMetaData::ThumbnailFetcher::instance();
    std::unique_ptr<Row> row = makeRow(model, clip, name);
    if (shownAt.isValid())
        row->showAt(shownAt);

    QCOMPARE(pixelsOf(row->picture(), QColor(Qt::red)), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!fetcher->isFetching(name), 120000);
    QTRY_VERIFY(pixelsOf(row->picture(), QColor(Qt::red)) > 0);
    if (shownAt.isValid())
        QCOMPARE(row->picture().size(), kept);
    QCOMPARE(MediaMetaData::ThumbnailFetcher::cached(name, QSize(1, 1)).size(), kept);
    QCOMPARE(children.started(), 1);
    QCOMPARE(requests(name), 1);

    // Not the record's: it holds none, and reads its own at the document's size.
    if (entryOwn) {
        Qorm::SequenceEntry entry = static_cast<SequenceRow *>(row.get())->entry();
        QVERIFY(entry.thumbnailAtHand().isNull());
        const QImage own = OffGuiThread::run([&entry] { return entry.thumbnail(); });
        QCOMPARE(own.size(), drawingSize);
    } else {
        QVERIFY(clip->thumbnailAtHand().isNull());
        QCOMPARE(OffGuiThread::run([clip] { return clip->thumbnail(); }).size(), drawingSize);
        QCOMPARE(clip->thumbnailAtHand().size(), drawingSize);
    }
    QCOMPARE(children.started(), 2);
}

void TestRowPictures::shownLargerAsksAgain_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QSize>("shownAt");
    QTest::addColumn<QSize>("shownLarger");
    // The square drawing's size in each.
    QTest::addColumn<QSize>("largerPicture");
    for (const char *model : {"sequence", "restore"}) {
        QTest::addRow("%s, wider and higher", model) << model << QSize(40, 22) << QSize(191, 107) << QSize(107, 107);
        // Larger one way is larger: the picture fills the box the way it grew.
        QTest::addRow("%s, higher only", model) << model << QSize(40, 22) << QSize(40, 107) << QSize(40, 40);
        QTest::addRow("%s, wider only", model) << model << QSize(22, 40) << QSize(107, 40) << QSize(40, 40);
    }
}

// Shown larger (the picture column widened, or its rows made higher), a row asks for its picture
// at the new size and shows the smaller one until it has come; shown smaller again, it keeps the
// larger.
void TestRowPictures::shownLargerAsksAgain()
{
    QFETCH(QString, model);
    QFETCH(QSize, shownAt);
    QFETCH(QSize, shownLarger);
    QFETCH(QSize, largerPicture);
    const QString name = QStringLiteral("larger-%1.svg").arg(qHash(QString::fromLatin1(QTest::currentDataTag())));
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, name, HostileSvg::redSvg(drawingSize));
    std::unique_ptr<Row> row = makeRow(model, makeClip(name, false), name);
    MediaMetaData::ThumbnailFetcher *fetcher = MediaMetaData::ThumbnailFetcher::instance();
    // The picture is kept before the fetcher tells of it: each fetch is waited for to the end.
    QSignalSpy arrived(fetcher, &MediaMetaData::ThumbnailFetcher::arrived);
    const auto arrivedHere = [&arrived, &name] {
        return int(std::count_if(arrived.cbegin(), arrived.cend(),
            [&name](const QList<QVariant> &arguments) { return arguments.at(0).toString() == name; }));
    };
    row->showAt(shownAt);
    row->picture();
    QTRY_COMPARE_WITH_TIMEOUT(arrivedHere(), 1, 60000);
    QCOMPARE(row->picture().size(), QSize(22, 22));
    row->toldChanged();

    row->showAt(shownLarger);
    QVERIFY2(row->toldChanged(), "shown larger, the row is not painted again to ask for a larger picture");
    QCOMPARE(row->picture().size(), QSize(22, 22));
    QVERIFY(fetcher->isFetching(name));
    QTRY_COMPARE_WITH_TIMEOUT(arrivedHere(), 2, 60000);
    QCOMPARE(row->picture().size(), largerPicture);
    row->toldChanged();

    row->showAt(shownAt);
    QVERIFY(!row->toldChanged());
    QCOMPARE(row->picture().size(), largerPicture);
    QVERIFY(!fetcher->isFetching(name));
    QCOMPARE(requests(name), 2);
}

// A tree row asks while a smaller picture of the same id, for another view, is on its way: the
// row waits for none, and the picture is read within both boxes from the same bytes, so the one
// that comes serves the row's icon too.
void TestRowPictures::treeRowAfterASmallerPicture()
{
    const QString name = QStringLiteral("shared.svg");
    m_standIns.files.putFile(ResourceLocation::ResourceTypeImages, name, HostileSvg::redSvg(drawingSize));
    const Qorm::ClipPtr clip = makeClip(name, false);
    MediaMetaData::ThumbnailFetcher *fetcher = MediaMetaData::ThumbnailFetcher::instance();
    ReleaseGate gate;
    gate.hold();
    Thread::setPictureReadHookForTesting([&gate] { gate.pass(); });
    const auto letGo = qScopeGuard([&gate] {
        gate.release();
        Thread::setPictureReadHookForTesting(nullptr);
    });
    // A timeline mark's box: a square drawing 8 pixels wide, smaller than the icon both ways.
    fetcher->request(name, QSize(8, 1024));
    QTRY_COMPARE(gate.waiting(), 1);

    TreeRow row(clip);
    QCOMPARE(pixelsOf(row.picture(), QColor(Qt::red)), 0);
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(pixelsOf(row.picture(), QColor(Qt::red)) > 0, 60000);
    QCOMPARE(MediaMetaData::ThumbnailFetcher::cached(name, QSize(1, 1)).size(), QSize(33, 33));
    QCOMPARE(requests(name), 1);
}

QTEST_MAIN(TestRowPictures)
#include "tst_rowpictures.moc"
