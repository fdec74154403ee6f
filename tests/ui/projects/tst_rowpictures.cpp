// The pictures of the rows of the project tree, a sequence and a restore job, SVG documents the
// files stand-in keeps: a row is drawn at once, with its placeholder, while the GUI thread keeps
// answering (it never waits on the service or the drawing child); a plain picture then comes into
// the row. One the drawing child refuses (it spins until the child's CPU limit) is read once:
// drawn again, by this row and by another of the same clip, and read by a worker that needs it
// now, it starts no other child and asks the service nothing more, though failed fetches are
// asked again at once here.
#include "CountedSvgChildren.h"
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "HostileSvg.h"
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

#include <QPixmap>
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

// One row of one of the models over a clip: its picture as a view asks for it now.
class Row
{
public:
    virtual ~Row() = default;
    virtual QPixmap picture() = 0;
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

private:
    Qorm::SequencePtr m_sequence;
    SequenceModel m_model;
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

private:
    Keb::KebJobPtr m_job;
    KebJobModel m_model;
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

private:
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

void TestRowPictures::pictureComesOffTheGuiThread_data()
{
    QTest::addColumn<QString>(
        "model"); // "tree", "sequence" (the clip's picture), "entry" (the entry's own) or "restore"
    QTest::addColumn<bool>("spinning");
    for (const char *model : {"tree", "sequence", "entry", "restore"}) {
        QTest::addRow("%s, plain", model) << QString::fromLatin1(model) << false;
        QTest::addRow("%s, spinning", model) << QString::fromLatin1(model) << true;
    }
}

void TestRowPictures::pictureComesOffTheGuiThread()
{
    QFETCH(QString, model);
    QFETCH(bool, spinning);
    // A name of its own per row: the process keeps the pictures it fetched and those it refused.
    const QString name = QStringLiteral("row-%1.svg").arg(qHash(QString::fromLatin1(QTest::currentDataTag())));
    m_standIns.files.putFile(
        ResourceLocation::ResourceTypeImages, name, spinning ? HostileSvg::spinning() : HostileSvg::plain(Plain));
    const auto requests = [this, &name] {
        int count = 0;
        for (const TestHttp::Request &request : m_standIns.files.server().requests())
            count += request.path.endsWith(QLatin1Char('/') + name) ? 1 : 0;
        return count;
    };
    SequenceTest::ClipSpec spec;
    spec.id = ++m_clipId;
    spec.name = QStringLiteral("clip %1").arg(spec.id);
    const Qorm::ClipPtr clip = SequenceTest::makeClip(spec);
    if (model != QLatin1String("entry"))
        clip->assetData().setThumbnailID(name);
    const auto makeRow = [&]() -> std::unique_ptr<Row> {
        if (model == QLatin1String("tree"))
            return std::make_unique<TreeRow>(clip);
        if (model == QLatin1String("restore"))
            return std::make_unique<RestoreRow>(clip);
        return std::make_unique<SequenceRow>(clip, model == QLatin1String("entry") ? name : QString());
    };
    CountedSvgChildren children;
    QVERIFY(children.isCounting());
    MediaMetaData::ThumbnailFetcher *fetcher = MediaMetaData::ThumbnailFetcher::instance();
    QSignalSpy settled(
        fetcher, spinning ? &MediaMetaData::ThumbnailFetcher::failed : &MediaMetaData::ThumbnailFetcher::arrived);

    // The GUI thread answers within 100 ms throughout: half the probe's 200.
    GuiGapProbe probe(200);
    std::unique_ptr<Row> row = makeRow();
    QCOMPARE(pixelsOf(row->picture(), Plain), 0);
    QCOMPARE(pixelsOf(row->picture(), Plain), 0);
    // What another row's picture may still tell is no answer to this one.
    const auto settledHere = [&settled, &name] {
        return int(std::count_if(settled.cbegin(), settled.cend(),
            [&name](const QList<QVariant> &arguments) { return arguments.at(0).toString() == name; }));
    };
    QTRY_VERIFY_WITH_TIMEOUT(settledHere() == 1, 120000);
    if (spinning) {
        // Drawn again, by this row and by another, nothing is asked for (a fetch would be under
        // way from the ask on); nor by a worker that needs the picture now.
        std::unique_ptr<Row> again = makeRow();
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
    QCOMPARE(requests(), 1);
    QVERIFY2(probe.ranFreely(), qPrintable(probe.report()));
}

QTEST_MAIN(TestRowPictures)
#include "tst_rowpictures.moc"
