/*
 * Tests the metadata model by giving it an entry and reading its cells back: column 0 holds the
 * labels, column 1 the values, and the row number is the field number. Most tests come in pairs,
 * where the _data function lists inputs with expected results and the test runs once for each row.
 * Edits go to a metadata service started locally for the whole run, whose received requests are
 * counted. Login and optional features live in the shared Admin::Server, so init puts them back
 * before each run, and cleanup waits for the background look-ups.
 */
#include "AssetMetaDataTestSupport.h"
#include "LocalServices.h"
#include "MarkupNames.h"
#include "PinnedTimeZone.h"
#include "TestMetadataService.h"

#include "media/encodings/VideoEncoding.h"
#include "services/metadata/QormAPI.h"
#include "ui/assetmetadata/AssetMetaDataModel.h"
#include "ui/sessions/AdminServer.h"
#include "util/thread/BackgroundCall.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QLocale>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

using namespace MetaDataTest;
using AssetMetaData::Model;

namespace {

// Reads the value column, since indexOfField gives the value's cell. Labels are read through
// index(row, 0) instead.
QVariant valueOf(const Model &model, Model::UserField field, int role = Qt::DisplayRole)
{
    return model.data(model.indexOfField(field), role);
}

// No value and an empty text both come out as an empty string here. Tests that must tell them
// apart use valueOf.
QString textOf(const Model &model, Model::UserField field, int role = Qt::DisplayRole)
{
    return valueOf(model, field, role).toString();
}

// The fields a proxy shows, in its row order.
QList<int> shownFields(const QSortFilterProxyModel &proxy)
{
    // Rows are mapped back to the source model, where the row is the field number, so hidden
    // fields show up as gaps in the list.
    QList<int> fields;
    for (int row = 0; row < proxy.rowCount(); ++row)
        fields << proxy.mapToSource(proxy.index(row, 0)).row();
    return fields;
}

// Both ends are included: range(5, 11) gives seven fields. A first above last gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> fields;
    for (int field = first; field <= last; ++field)
        fields << field;
    return fields;
}

// Counts what has arrived since init last reset the service. The method must match exactly, as in
// "PUT".
int requestsTo(TestMetadataService &service, const QByteArray &method)
{
    int count = 0;
    for (const TestHttp::Request &request : service.server().requests())
        count += request.method == method ? 1 : 0;
    return count;
}

} // namespace

class TestAssetMetaDataModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, and init and cleanup around each row of a
    // data-driven test, not just around each function.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void itemModelTester();
    void emptyEntry();
    void clipValues();
    void textToolTipsAsWritten_data();
    void textToolTipsAsWritten();
    void videoFormats_data();
    void videoFormats();
    void frameRates_data();
    void frameRates();
    void audioValues_data();
    void audioValues();
    void dataTracks_data();
    void dataTracks();
    void timecodesAndToggles();
    void sequenceTimecodes();
    void suitabilityAndSections_data();
    void suitabilityAndSections();
    void flags_data();
    void flags();
    void setData_data();
    void setData();
    void readOnlyKeepsToggles();
    void uneditableFieldWarns();
    void ranges();

private:
    // Declared before the client, so it is destroyed after it.
    TestMetadataService m_service;
    // Made in initTestCase rather than with the object, because it needs the port of the running
    // service.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestAssetMetaDataModel::initTestCase()
{
    // The service has to be running before its port can be handed to the client.
    QVERIFY(m_service.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    // QormAPI gets a plain pointer; the client stays owned by this test object.
    QormAPI::setClientForTesting(m_client.get());
    TestMetadata::routeServicesToLocalHost();
}

void TestAssetMetaDataModel::cleanupTestCase()
{
    // Takes the pointer back before the test object, and the client with it, is destroyed.
    QormAPI::setClientForTesting(nullptr);
}

void TestAssetMetaDataModel::init()
{
    // A login or feature left over from an earlier row would change which fields are editable or
    // shown, and an old request would spoil the counts in setData.
    m_service.reset();
    Admin::Server::instance()->setLoggedIn(false, {});
    Admin::Server::instance()->setOptionalFeatures({});
}

// A capture's other clips are looked up on the program's background pool: each test's look-ups
// end before the next test, so that what they log belongs to the test that started them.
void TestAssetMetaDataModel::cleanup()
{
    // The limit is in milliseconds. A look-up still running after ten seconds fails the test.
    QVERIFY(Thread::backgroundPool()->waitForDone(10000));
}

// The tester follows the model and its proxies through entries, toggles and edits.
void TestAssetMetaDataModel::itemModelTester()
{
    Model model;
    // Attached before any entry is set, so that it sees each change from the start. In QtTest mode
    // it reports a broken model rule as a test failure instead of stopping the program.
    QAbstractItemModelTester modelTester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<AssetMetaData::FilteredModel *> proxies;
    QList<QAbstractItemModelTester *> testers;
    // The values are bit masks: 1 metadata, 2 video, 4 audio, 8 timecode, 16 comment, and 31 for
    // all of them. The proxy for 31 is made last because its row count is checked below.
    for (int sections : {1, 2 | 4, 8, 16, 31}) {
        // Owned by the model, as each tester is by its proxy, so all of them go when the model
        // leaves scope.
        auto *proxy = AssetMetaData::createFilteredModel(&model, AssetMetaData::MetaDataSections(sections), &model);
        testers << new QAbstractItemModelTester(proxy, QAbstractItemModelTester::FailureReportingMode::QtTest, proxy);
        proxies << proxy;
    }
    // Neighbouring kinds suit different fields, so each step makes the proxies remove or insert
    // rows while they are watched.
    for (Kind kind : {Kind::VideoClip, Kind::Image, Kind::AudioClip, Kind::File, Kind::Sequence, Kind::Empty}) {
        model.setAsset(makeEntry(kind));
        // A failure noted by a tester does not leave this function. Checking here stops the loop
        // at the kind that caused it.
        QVERIFY(!QTest::currentTestFailed());
    }
    model.setAsset(makeEntry(Kind::VideoClip));
    QVERIFY(model.setData(model.indexOfField(Model::FieldDuration), Qt::Checked, Qt::CheckStateRole));
    model.refresh();
    // Even with all sections, rows 33 and 34 are left out: they need the comment search feature,
    // which init switched off. That leaves rows 0 to 32, while the model itself keeps all 35.
    QCOMPARE(proxies.last()->rowCount(), 33);
    QCOMPARE(model.rowCount(), 35);
    QCOMPARE(model.columnCount(), 2);
}

// The model is read as constructed, before any setAsset. The row numbers are written out on
// purpose: they pin the order of the fields.
void TestAssetMetaDataModel::emptyEntry()
{
    Model model;
    QCOMPARE(model.rowCount(), 35);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.index(0, 0).data().toString(), QString("Name:"));
    QCOMPARE(model.index(5, 0).data().toString(), QString("Captured"));
    QCOMPARE(model.index(30, 0).data().toString(), QString("Comment:"));
    // The two conditional labels stay empty without their lists.
    QCOMPARE(model.index(11, 0).data().toString(), QString());
    QCOMPARE(model.index(23, 0).data().toString(), QString());
    for (int row = 0; row < 35; ++row) {
        // The value must be an invalid variant, not an empty text.
        QVERIFY2(!model.index(row, 1).data().isValid(), qPrintable(QString::number(row)));
        QVERIFY(!model.index(row, 1).data(Qt::BackgroundRole).isValid());
        // This holds for the toggle rows 17, 26 and 29 as well: with no entry they offer no check
        // box.
        QCOMPARE(model.flags(model.index(row, 1)), Qt::ItemFlags(Qt::ItemIsEnabled));
        // Rows 31 to 34 belong to the comment section but have no label of their own.
        if (row < 31)
            QVERIFY(!model.index(row, 0).data().toString().isEmpty() || row == 11 || row == 23);
        else
            QCOMPARE(model.index(row, 0).data().toString(), QString());
    }
    // Values are drawn in grey, labels in white.
    QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(187, 187, 187));
    QCOMPARE(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    // The comment value is aligned to the top, while the row before it is centred vertically.
    QCOMPARE(model.index(30, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignTop));
    QCOMPARE(model.index(29, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // Row 35 is one past the end, so the index is invalid and gives no data.
    QVERIFY(!model.index(35, 1).data().isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
    QVERIFY(!model.index(0, 0).data(Qt::CheckStateRole).isValid());
    QCOMPARE(model.index(17, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TestAssetMetaDataModel::textToolTipsAsWritten_data()
{
    MarkupNames::addRows();
}

// Names and comments come from other users, the server and cards: each value's tooltip shows
// them as written, a comment's lines kept.
void TestAssetMetaDataModel::textToolTipsAsWritten()
{
    // One name goes into four fields and the comment, so each tooltip has to cope with the same
    // markup.
    QFETCH(QString, name);
    ClipSpec spec;
    spec.name = name;
    spec.project = name;
    spec.tape = name;
    spec.owner = name;
    // The added line break checks that a tooltip keeps the comment's lines apart.
    spec.comments = name + QStringLiteral("\nsecond line");
    Model model;
    model.setAsset(AssetEntry(makeClip(spec)));
    for (Model::UserField field : {Model::FieldName, Model::FieldProject, Model::FieldTape, Model::FieldOwner})
        VERIFY_SHOWN_AS_WRITTEN(textOf(model, field, Qt::ToolTipRole), name);
    VERIFY_SHOWN_AS_WRITTEN(textOf(model, Model::FieldComment, Qt::ToolTipRole), spec.comments);
    // A value made by the model itself must read the same way in its tooltip.
    VERIFY_SHOWN_AS_WRITTEN(textOf(model, Model::FieldFrameResolution, Qt::ToolTipRole), QString("1920 x 1080"));
}

void TestAssetMetaDataModel::clipValues()
{
    // The capture time is shown in local time, and the expected text below is converted too. The
    // zone is fixed first so that both use the same one on any machine.
    PinnedTimeZone zone("ZUR-1");
    ClipSpec spec;
    // The marks are seconds after 10:00:00:00, so 2 and 4 must read 10:00:02:00 and 10:00:04:00.
    spec.markIn = 2;
    spec.markOut = 4;
    Qorm::ClipPtr clip = makeClip(spec);
    Model model;
    model.setAsset(AssetEntry(clip));
    QCOMPARE(textOf(model, Model::FieldName), QString("Interview"));
    QCOMPARE(textOf(model, Model::FieldProject), QString("Doc"));
    QCOMPARE(textOf(model, Model::FieldTape), QString("T1"));
    QCOMPARE(textOf(model, Model::FieldScene), QString("12"));
    QCOMPARE(textOf(model, Model::FieldTake), QString("3"));
    QCOMPARE(textOf(model, Model::FieldOwner), QString("anna"));
    QCOMPARE(textOf(model, Model::FieldFrameResolution), QString("1920 x 1080"));
    QCOMPARE(textOf(model, Model::FieldVideoTrack), QString("V1"));
    QCOMPARE(textOf(model, Model::FieldMarkIn), QString("10:00:02:00"));
    QCOMPARE(textOf(model, Model::FieldMarkOut), QString("10:00:04:00"));
    QCOMPARE(textOf(model, Model::FieldComment), QString("first take"));
    // The expected text comes from the clip's own status, so the test does not depend on which
    // status a new clip has.
    QCOMPARE(textOf(model, Model::FieldStatus), Qorm::ClipData::statusToString(clip->status()));
    // The label column answers no tool tip; the value column its text.
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
    VERIFY_SHOWN_AS_WRITTEN(textOf(model, Model::FieldName, Qt::ToolTipRole), QString("Interview"));
    // No database: nothing else is available from the capture.
    QCOMPARE(model.index(11, 0).data().toString(), QString());
    QCOMPARE(textOf(model, Model::FieldAlsoAvailableAs), QString());

    const AssetEntry entry(clip);
    // The system locale's long format differs between machines, so the expected text is built here
    // rather than written out.
    const QString captured = QLocale::system().toString(entry.captured().toLocalTime(), QLocale::LongFormat);
    QCOMPARE(textOf(model, Model::FieldCaptured), captured);
}

void TestAssetMetaDataModel::videoFormats_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("expected");

    // The column holds plain ints, so the rates are passed as numbers and turned back into a
    // FrameRate in the test.
    const int pal = Media::FrameRate::Rate25;
    const int ntsc = Media::FrameRate::Rate30000_1001;
    // Drop frame is a flag added to the rate. It must not keep the format from being recognised as
    // NTSC.
    const int ntscDrop = Media::FrameRate::Rate30000_1001 | Media::FrameRate::DropFrame;
    // A width of 0 tells the test to use a default FrameSize, which stands for an unknown size.
    QTest::newRow("no size") << 0 << 0 << pal << "Unknown";
    QTest::newRow("1K") << 1024 << 576 << pal << "1K";
    QTest::newRow("2K scope") << 2048 << 1080 << pal << "2K";
    QTest::newRow("3K") << 3072 << 1728 << pal << "3K";
    // 3584 is 3.5 times 1024; the height of 1000 plays no part.
    QTest::newRow("3.5K any height") << 3584 << 1000 << pal << "3.5K";
    QTest::newRow("UHD") << 3840 << 2160 << pal << "4K UHD";
    QTest::newRow("4K") << 4096 << 2160 << pal << "4K";
    QTest::newRow("4.5K") << 4480 << 1920 << pal << "4.5K";
    QTest::newRow("5K") << 5120 << 2700 << pal << "5K";
    QTest::newRow("8K UHD") << 7680 << 4320 << pal << "8K UHD";
    // Here the width decides: 4096 is 4 times 1024 and, in the next row, 6144 is 6 times 1024.
    // Neither height is that of an earlier row with the same name.
    QTest::newRow("4K by the multiple rule") << 4096 << 1716 << pal << "4K";
    QTest::newRow("6K by the multiple rule") << 6144 << 3160 << pal << "6K";
    // 3840 is 3.75 times 1024, and the height is not the 2160 of the UHD row, so the result falls
    // back to HD.
    QTest::newRow("3840 wide, not UHD") << 3840 << 1600 << pal << "HD";
    QTest::newRow("HD") << 1920 << 1080 << pal << "HD";
    // Both 486 and 480 lines count as NTSC at 29.97, just as 576 and 608 lines both count as PAL
    // at 25.
    QTest::newRow("NTSC") << 720 << 486 << ntsc << "NTSC";
    QTest::newRow("NTSC drop frame") << 720 << 480 << ntscDrop << "NTSC";
    QTest::newRow("PAL") << 720 << 576 << pal << "PAL";
    QTest::newRow("PAL with VBI") << 720 << 608 << pal << "PAL";
    // Height alone is not enough. With the other system's rate, a PAL or NTSC height is only SD.
    QTest::newRow("576 at 29.97") << 720 << 576 << ntsc << "SD";
    QTest::newRow("486 at 25") << 720 << 486 << pal << "SD";
    QTest::newRow("small") << 640 << 360 << pal << "SD";
}

void TestAssetMetaDataModel::videoFormats()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, rate);
    QFETCH(QString, expected);

    ClipSpec spec;
    spec.size = width > 0 ? Media::FrameSize(width, height) : Media::FrameSize();
    spec.rate = Media::FrameRate(rate);
    Model model;
    model.setAsset(AssetEntry(makeClip(spec)));
    QCOMPARE(textOf(model, Model::FieldVideoFormat), expected);
}

// The last two columns are the texts before and after the cell is checked. An interlaced encoding
// has two fields to a frame, so 25 becomes i50 and 29.97 becomes i59.94; a progressive one keeps
// its number, as in p59.94.
void TestAssetMetaDataModel::frameRates_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("encodingId");
    QTest::addColumn<QString>("asFrames");
    QTest::addColumn<QString>("asFields");

    // Without an encoding the rate is shown as progressive.
    QTest::newRow("25, no encoding") << int(Media::FrameRate::Rate25) << 0 << "25 fps"
                                     << "p25";
    QTest::newRow("25, interlaced encoding")
        << int(Media::FrameRate::Rate25) << Media::VideoEncoding::dv50Pal().intId() << "25 fps"
        << "i50";
    QTest::newRow("29.97, interlaced encoding")
        << int(Media::FrameRate::Rate30000_1001) << Media::VideoEncoding::dv50Ntsc().intId() << "29.97 fps"
        << "i59.94";
    QTest::newRow("59.94, progressive encoding")
        << int(Media::FrameRate::Rate60000_1001) << Media::VideoEncoding::dv100Ntsc720p().intId() << "59.94 fps"
        << "p59.94";
}

void TestAssetMetaDataModel::frameRates()
{
    QFETCH(int, rate);
    QFETCH(int, encodingId);
    QFETCH(QString, asFrames);
    QFETCH(QString, asFields);

    ClipSpec spec;
    spec.rate = Media::FrameRate(rate);
    spec.encodingId = encodingId;
    Model model;
    model.setAsset(AssetEntry(makeClip(spec)));
    QCOMPARE(textOf(model, Model::FieldFrameRate), asFrames);
    // Checking the cell changes only the notation; the clip stays the same.
    QVERIFY(model.setData(model.indexOfField(Model::FieldFrameRate), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(textOf(model, Model::FieldFrameRate), asFields);

    // A sequence takes the rate of its first entry's clip.
    Model sequenceModel;
    // Checked before there is an entry: setData takes the state even then, and it applies to the
    // sequence set afterwards.
    QVERIFY(sequenceModel.setData(sequenceModel.indexOfField(Model::FieldFrameRate), Qt::Checked, Qt::CheckStateRole));
    sequenceModel.setAsset(AssetEntry(
        Qorm::SequencePtr(new Qorm::Sequence(QList<Qorm::ClipPtr> {makeClip(spec)}, Qorm::Sequence::SEQUENCE_CAPTURE)),
        -1));
    QCOMPARE(textOf(sequenceModel, Model::FieldFrameRate), asFields);
}

// The length of sampleRates is the number of tracks; bit depth and compression are the same for
// each of them.
void TestAssetMetaDataModel::audioValues_data()
{
    QTest::addColumn<QList<int>>("sampleRates");
    QTest::addColumn<int>("bitDepth");
    QTest::addColumn<QString>("compression");
    QTest::addColumn<QString>("fileType");
    QTest::addColumn<QString>("fileTypeTip");
    QTest::addColumn<QString>("bitText");
    QTest::addColumn<QString>("rateText");
    QTest::addColumn<QString>("tracks");

    // A compression known to the catalogue shows its long name as the tooltip. The unknown ones
    // further down repeat the cell's text there.
    const QString pcmLong = Media::AudioEncoding::fromInternalName("pcm24le").longName();
    // With no tracks, each cell shows a dash. The bit depth and compression given here reach no
    // clip.
    QTest::newRow("no tracks") << QList<int>() << 24 << "pcm24le"
                               << "-"
                               << "-"
                               << "-"
                               << "-"
                               << "-";
    QTest::newRow("one track, 48 kHz") << QList<int> {48000} << 24 << "pcm24le"
                                       << "PCM" << pcmLong << "24 bit"
                                       << "48 kHz"
                                       << "A1";
    // A whole number of kilohertz has no decimals; otherwise three are shown, so 44100 reads
    // 44.100 kHz and 48000 reads 48 kHz.
    QTest::newRow("two tracks, 44.1 kHz") << QList<int> {44100, 44100} << 16 << "pcm24le"
                                          << "PCM" << pcmLong << "16 bit"
                                          << "44.100 kHz"
                                          << "A1-A2";
    // Several tracks are shown as first and last only, so eight of them read A1-A8.
    QTest::newRow("eight tracks, 96 kHz") << QVector<int>(8, 96000).toList() << 24 << "pcm24le"
                                          << "PCM" << pcmLong << "24 bit"
                                          << "96 kHz"
                                          << "A1-A8";
    // A name the catalogue does not know is searched for a familiar part, whatever its case:
    // "Mpeg4-AAC" gives AAC, and "x_mp3" below gives MP3.
    QTest::newRow("unknown aac") << QList<int> {48000} << 16 << "Mpeg4-AAC"
                                 << "AAC"
                                 << "AAC"
                                 << "16 bit"
                                 << "48 kHz"
                                 << "A1";
    QTest::newRow("unknown mp3") << QList<int> {32000} << 16 << "x_mp3"
                                 << "MP3"
                                 << "MP3"
                                 << "16 bit"
                                 << "32 kHz"
                                 << "A1";
    QTest::newRow("unknown aes") << QList<int> {48000} << 24 << "AES-like"
                                 << "AES"
                                 << "AES"
                                 << "24 bit"
                                 << "48 kHz"
                                 << "A1";
    QTest::newRow("unknown pcm text") << QList<int> {22050} << 8 << "raw pcm"
                                      << "PCM"
                                      << "PCM"
                                      << "8 bit"
                                      << "22.050 kHz"
                                      << "A1";
    // With no familiar part in it, the whole name is shown in capitals.
    QTest::newRow("unknown other") << QList<int> {48000} << 16 << "opus"
                                   << "OPUS"
                                   << "OPUS"
                                   << "16 bit"
                                   << "48 kHz"
                                   << "A1";
    // The name "unknown" is treated the same way and gets no text of its own.
    QTest::newRow("the catalogue's unknown") << QList<int> {48000} << 16 << "unknown"
                                             << "UNKNOWN"
                                             << "UNKNOWN"
                                             << "16 bit"
                                             << "48 kHz"
                                             << "A1";
}

void TestAssetMetaDataModel::audioValues()
{
    QFETCH(QList<int>, sampleRates);
    QFETCH(int, bitDepth);
    QFETCH(QString, compression);
    QFETCH(QString, fileType);
    QFETCH(QString, fileTypeTip);
    QFETCH(QString, bitText);
    QFETCH(QString, rateText);
    QFETCH(QString, tracks);

    ClipSpec spec;
    // A ClipSpec starts with two default tracks, which would otherwise be counted with those of
    // the row.
    spec.audio.clear();
    for (int rate : sampleRates)
        spec.audio << Audio {bitDepth, rate, compression};
    Model model;
    model.setAsset(AssetEntry(makeClip(spec)));
    QCOMPARE(textOf(model, Model::FieldAudioFileType), fileType);
    VERIFY_SHOWN_AS_WRITTEN(textOf(model, Model::FieldAudioFileType, Qt::ToolTipRole), fileTypeTip);
    QCOMPARE(textOf(model, Model::FieldAudioBitDepth), bitText);
    QCOMPARE(textOf(model, Model::FieldAudioSampleRate), rateText);
    QCOMPARE(textOf(model, Model::FieldAudioTracks), tracks);
}

void TestAssetMetaDataModel::dataTracks_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("label");
    // Compared as a variant, so that a clip without data tracks must give no value at all, not an
    // empty text.
    QTest::addColumn<QVariant>("value");

    QTest::newRow("none") << 0 << "" << QVariant();
    QTest::newRow("one") << 1 << "Data Tracks:" << QVariant("D1");
    // Numbering starts at 1, so three tracks read D1-D3.
    QTest::newRow("three") << 3 << "Data Tracks:" << QVariant("D1-D3");
}

void TestAssetMetaDataModel::dataTracks()
{
    QFETCH(int, count);
    QFETCH(QString, label);
    QFETCH(QVariant, value);

    ClipSpec spec;
    spec.dataTracks = count;
    Model model;
    model.setAsset(AssetEntry(makeClip(spec)));
    // The label depends on the clip too: it is empty when there are no data tracks.
    QCOMPARE(model.index(Model::FieldDataTracks, 0).data().toString(), label);
    QCOMPARE(valueOf(model, Model::FieldDataTracks), value);
}

void TestAssetMetaDataModel::timecodesAndToggles()
{
    ClipSpec spec;
    spec.start = 0;
    spec.end = 10;
    spec.markIn = 2;
    spec.markOut = 4;
    Model model;
    model.setAsset(AssetEntry(makeClip(spec)));
    QCOMPARE(textOf(model, Model::FieldStartTimecode), QString("10:00:00:00"));
    QCOMPARE(textOf(model, Model::FieldEndTimecode), QString("10:00:10:00"));
    const QString durationWords = textOf(model, Model::FieldDuration);
    const QString inOutWords = textOf(model, Model::FieldInOut);
    // In words, a length is the plain difference: 10 - 0 gives 10s, and the marks 4 - 2 give 2s.
    QCOMPARE(durationWords, QString("10s"));
    QCOMPARE(inOutWords, QString("2s"));

    struct Toggle
    {
        Model::UserField field;
        QString timecodeText;
    };
    // As timecode, the last frame is counted as well: ten seconds and one frame is 00:00:10:01,
    // and two seconds and one frame is 00:00:02:01.
    for (const Toggle &toggle :
        {Toggle {Model::FieldDuration, "00:00:10:01"}, Toggle {Model::FieldInOut, "00:00:02:01"}}) {
        const QModelIndex cell = model.indexOfField(toggle.field);
        QVERIFY(model.isToggleable(cell));
        // Only the value cell can be toggled, not the label beside it.
        QVERIFY(!model.isToggleable(cell.sibling(cell.row(), 0)));
        // The cell can be checked but not edited: a length is worked out from other values.
        QCOMPARE(model.flags(cell), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Made anew for each toggle and after setAsset, so it counts the signals of this one
        // change only.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(cell, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(changed.count(), 1);
        // The signal must name this cell as both its first and last, so that a view redraws
        // nothing more.
        QCOMPARE(changed.at(0).at(0).toModelIndex(), cell);
        QCOMPARE(changed.at(0).at(1).toModelIndex(), cell);
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(cell.data().toString(), toggle.timecodeText);
        // The edit role changes no toggle.
        QVERIFY(!model.setData(cell, Qt::Unchecked, Qt::EditRole));
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
    QVERIFY(model.durationAsTimecode());
    QVERIFY(model.inOutAsTimecode());
    // The toggles outlive the entry.
    model.setAsset(AssetEntry(makeClip(spec)));
    QCOMPARE(textOf(model, Model::FieldDuration), QString("00:00:10:01"));
    QVERIFY(!model.isToggleable(model.indexOfField(Model::FieldName)));
    // An invalid index is answered with false.
    QVERIFY(!model.isToggleable(QModelIndex()));
}

// The expected timecodes are taken from the sequence itself, so this checks that the model passes
// them on, not how a sequence works them out.
void TestAssetMetaDataModel::sequenceTimecodes()
{
    Qorm::SequencePtr sequence = makeSequence();
    Model model;
    model.setAsset(AssetEntry(sequence, -1));
    QCOMPARE(
        textOf(model, Model::FieldStartTimecode), sequence->timecodeStart().toString(Media::Timecode::FormatDisplay));
    QCOMPARE(textOf(model, Model::FieldEndTimecode), sequence->timecodeEnd().toString(Media::Timecode::FormatDisplay));
    QVERIFY(!textOf(model, Model::FieldDuration).isEmpty());
    // Clip-only values are none for a sequence.
    QVERIFY(!valueOf(model, Model::FieldMarkIn).isValid());
    QVERIFY(!valueOf(model, Model::FieldInOut).isValid());
    QVERIFY(!valueOf(model, Model::FieldAudioTracks).isValid());
    QVERIFY(!valueOf(model, Model::FieldOwner).isValid());
    QVERIFY(!valueOf(model, Model::FieldVideoTrack).isValid());
}

void TestAssetMetaDataModel::suitabilityAndSections_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("sections");
    QTest::addColumn<bool>("commentSearch");
    QTest::addColumn<QList<int>>("shown");

    // The metadata rows that suit an image or a file: the name and rows 5 to 11. Project, tape,
    // scene and take, rows 1 to 4, are left out.
    const QList<int> descriptive = QList<int> {0} + range(5, 11);
    QTest::newRow("video clip, metadata") << Kind::VideoClip << 1 << false << range(0, 11);
    QTest::newRow("video clip, video and audio") << Kind::VideoClip << (2 | 4) << false << range(12, 23);
    // An audio clip loses the video rows 12 to 18 but, in the next row, keeps all the timecode
    // rows.
    QTest::newRow("audio clip, video and audio") << Kind::AudioClip << (2 | 4) << false << range(19, 23);
    QTest::newRow("audio clip, timecode") << Kind::AudioClip << 8 << false << range(24, 29);
    QTest::newRow("image, metadata") << Kind::Image << 1 << false << descriptive;
    // Of the video and audio rows, an image keeps only row 15.
    QTest::newRow("image, video and audio") << Kind::Image << (2 | 4) << false << QList<int> {15};
    QTest::newRow("image, timecode") << Kind::Image << 8 << false << QList<int>();
    QTest::newRow("image, comment") << Kind::Image << 16 << false << range(30, 32);
    QTest::newRow("file, metadata") << Kind::File << 1 << false << descriptive;
    QTest::newRow("file, video and audio") << Kind::File << (2 | 4) << false << QList<int>();
    QTest::newRow("file, comment") << Kind::File << 16 << false << range(30, 32);
    QTest::newRow("sequence, timecode") << Kind::Sequence << 8 << false << range(24, 29);
    // An entry without an asset hides nothing, so a panel with nothing selected still shows its
    // labels.
    QTest::newRow("empty, all") << Kind::Empty << 31 << false << range(0, 32);
    QTest::newRow("comment") << Kind::VideoClip << 16 << false << range(30, 32);
    // The feature adds rows 33 and 34 to the comment section.
    QTest::newRow("comment with comment search") << Kind::VideoClip << 16 << true << range(30, 34);
    QTest::newRow("no sections") << Kind::VideoClip << 0 << false << QList<int>();
}

void TestAssetMetaDataModel::suitabilityAndSections()
{
    QFETCH(Kind, kind);
    QFETCH(int, sections);
    QFETCH(bool, commentSearch);
    QFETCH(QList<int>, shown);

    // Has to come before the proxy is created.
    Admin::Server::instance()->setOptionalFeatures(commentSearch ? QStringList {"browsecommentsearch"} : QStringList());
    Model model;
    auto *proxy = AssetMetaData::createFilteredModel(&model, AssetMetaData::MetaDataSections(sections), &model);
    // The flag was read at creation: a later change does not reach this proxy.
    Admin::Server::instance()->setOptionalFeatures(commentSearch ? QStringList() : QStringList {"browsecommentsearch"});
    QCOMPARE(proxy->commentSearch(), commentSearch);
    // Set after the proxy was made, so the proxy has to filter its rows again when the entry
    // changes.
    model.setAsset(makeEntry(kind));
    QCOMPARE(shownFields(*proxy), shown);
    // Checks one direction only: a shown field must suit the entry. A suitable field may still be
    // hidden because its section is not asked for.
    for (int field : shown)
        QVERIFY(model.isFieldSuitableForCurrentAsset(Model::UserField(field)));
}

void TestAssetMetaDataModel::flags_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QList<int>>("editable");

    // Name and tape, rows 0 and 2, need the feature. Project, scene, take and comment can be
    // edited without it.
    QTest::newRow("without the feature") << false << false << QList<int> {1, 3, 4, 30};
    QTest::newRow("with the feature") << true << false << QList<int> {0, 1, 2, 3, 4, 30};
    // Read-only mode wins over the login.
    QTest::newRow("read-only") << true << true << QList<int>();
}

void TestAssetMetaDataModel::flags()
{
    QFETCH(bool, loggedIn);
    QFETCH(bool, readOnly);
    QFETCH(QList<int>, editable);

    // The feature is passed in each row and only the login differs. Without a login it has no
    // effect.
    Admin::Server::instance()->setLoggedIn(loggedIn, Qorm::FeatureUpdateAllMetaData);
    Model model;
    model.setAsset(makeEntry(Kind::VideoClip));
    model.setReadOnly(readOnly);
    for (int field = 0; field < model.rowCount(); ++field) {
        const QModelIndex value = model.index(field, 1);
        const bool isEditable = editable.contains(field);
        QCOMPARE(model.flags(model.index(field, 0)), Qt::ItemFlags(Qt::ItemIsEnabled));
        QCOMPARE(bool(model.flags(value) & Qt::ItemIsEditable), isEditable);
        // The background marks what can be edited, so it must be there exactly when the edit flag
        // is.
        QCOMPARE(value.data(Qt::BackgroundRole).isValid(), isEditable);
        if (isEditable)
            QCOMPARE(value.data(Qt::BackgroundRole).value<QColor>(), QColor(29, 33, 39));
        // The toggle rows lose their check box in read-only mode, although they write no text.
        const bool checkable = !readOnly && (field == 17 || field == 26 || field == 29);
        QCOMPARE(bool(model.flags(value) & Qt::ItemIsUserCheckable), checkable);
    }
    // The edit role answers only editable fields (read-only or not).
    QCOMPARE(model.index(0, 1).data(Qt::EditRole).isValid(), loggedIn);
    // Scene is editable with or without the feature; the text is the default of ClipSpec.
    QCOMPARE(model.index(3, 1).data(Qt::EditRole).toString(), QString("12"));
    QVERIFY(!model.index(12, 1).data(Qt::EditRole).isValid());
}

void TestAssetMetaDataModel::setData_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("readOnly");
    // The expected answer of setData. The test also derives from it whether the view is told,
    // whether the text changes and whether the service is called.
    QTest::addColumn<bool>("taken");

    QTest::newRow("name of a clip") << Kind::VideoClip << 0 << 1 << int(Qt::EditRole) << false << true;
    QTest::newRow("project of a clip") << Kind::VideoClip << 1 << 1 << int(Qt::EditRole) << false << true;
    QTest::newRow("tape of a clip") << Kind::VideoClip << 2 << 1 << int(Qt::EditRole) << false << true;
    QTest::newRow("scene of a clip") << Kind::VideoClip << 3 << 1 << int(Qt::EditRole) << false << true;
    QTest::newRow("take of a clip") << Kind::VideoClip << 4 << 1 << int(Qt::EditRole) << false << true;
    QTest::newRow("comment of a clip") << Kind::VideoClip << 30 << 1 << int(Qt::EditRole) << false << true;
    // An image takes a comment but, as the next row shows, no name.
    QTest::newRow("comment of an image") << Kind::Image << 30 << 1 << int(Qt::EditRole) << false << true;
    // Nothing to write to: not taken.
    QTest::newRow("name of an image") << Kind::Image << 0 << 1 << int(Qt::EditRole) << false << false;
    QTest::newRow("scene of a file") << Kind::File << 3 << 1 << int(Qt::EditRole) << false << false;
    QTest::newRow("comment of nothing") << Kind::Empty << 30 << 1 << int(Qt::EditRole) << false << false;
    QTest::newRow("name of nothing") << Kind::Empty << 0 << 1 << int(Qt::EditRole) << false << false;
    QTest::newRow("read-only name") << Kind::VideoClip << 0 << 1 << int(Qt::EditRole) << true << false;
    QTest::newRow("read-only comment") << Kind::VideoClip << 30 << 1 << int(Qt::EditRole) << true << false;
    // A check state, which read-only mode lets through, writes no text.
    QTest::newRow("read-only comment by check state")
        << Kind::VideoClip << 30 << 1 << int(Qt::CheckStateRole) << true << false;
    QTest::newRow("name by check state") << Kind::VideoClip << 0 << 1 << int(Qt::CheckStateRole) << false << false;
    // The right field and role are not enough: the label column takes no edit.
    QTest::newRow("name's label") << Kind::VideoClip << 0 << 0 << int(Qt::EditRole) << false << false;
    QTest::newRow("display role") << Kind::VideoClip << 0 << 1 << int(Qt::DisplayRole) << false << false;
}

void TestAssetMetaDataModel::setData()
{
    QFETCH(Kind, kind);
    QFETCH(int, field);
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(bool, readOnly);
    QFETCH(bool, taken);

    // Without this, name and tape would be refused for want of the feature, and the refused rows
    // would not show the reason they are meant to test.
    Admin::Server::instance()->setLoggedIn(true, Qorm::FeatureUpdateAllMetaData);
    Model model;
    const AssetEntry entry = makeEntry(kind);
    model.setAsset(entry);
    model.setReadOnly(readOnly);
    const QModelIndex index = model.index(field, column);
    // Read from the value column even when the edit goes to the label, because that is where a
    // wrongly taken edit would show.
    const QVariant before = model.index(field, 1).data();
    // Made after the entry and read-only mode are set, so signals from those steps are not
    // counted.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.setData(index, QStringLiteral("edited"), role), taken);

    // One signal for a taken edit and none for a refused one.
    QCOMPARE(changed.count(), taken ? 1 : 0);
    // A refused edit must leave the earlier value, which for an empty entry is no value at all.
    QCOMPARE(model.index(field, 1).data(), taken ? QVariant("edited") : before);
    // Each taken edit goes to the metadata service at once.
    if (taken)
        QVERIFY(requestsTo(m_service, "PUT") + requestsTo(m_service, "POST") > 0);
    else
        QCOMPARE(m_service.server().requests().size(), 0);
}

void TestAssetMetaDataModel::readOnlyKeepsToggles()
{
    Model model;
    model.setAsset(makeEntry(Kind::VideoClip));
    model.setReadOnly(true);
    QVERIFY(model.isReadOnly());
    QVERIFY(!model.index(26, 1).data(Qt::BackgroundRole).isValid());
    // The check box is not offered, yet setData below still takes a check state: read-only mode
    // guards the entry's values, not the way a length is shown.
    QCOMPARE(model.flags(model.index(26, 1)), Qt::ItemFlags(Qt::ItemIsEnabled));
    QVERIFY(model.setData(model.index(26, 1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(model.durationAsTimecode());
    // Switched back as well, so that read-only mode cannot leave a toggle stuck in one state.
    QVERIFY(model.setData(model.index(26, 1), Qt::Unchecked, Qt::CheckStateRole));
    QVERIFY(!model.durationAsTimecode());
    // The edit role is no way round: for a toggle cell only the check state counts.
    QVERIFY(!model.setData(model.index(26, 1), Qt::Checked, Qt::EditRole));
    QVERIFY(!model.setData(QModelIndex(), Qt::Checked, Qt::CheckStateRole));
}

void TestAssetMetaDataModel::uneditableFieldWarns()
{
    Model model;
    model.setAsset(makeEntry(Kind::VideoClip));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Has to be announced before the call. Qt Test then expects exactly this text and fails the
    // test if it never comes.
    QTest::ignoreMessage(QtWarningMsg, "Can't update this field 1");
    QVERIFY(!model.setData(model.index(12, 1), QStringLiteral("HD"), Qt::EditRole));
    // A refused edit must not make the view redraw.
    QCOMPARE(changed.count(), 0);
}

void TestAssetMetaDataModel::ranges()
{
    // Runs from one before the first field to one after the last, 35, to catch a range that is
    // open at either end.
    for (int field = -1; field < 36; ++field) {
        // Counts how many sections claim the field. Exactly one for 0 to 34 means that the ranges
        // neither overlap nor leave a gap; 0 is expected outside.
        const int sections = int(AssetMetaData::isInMetaDataRange(field)) + int(AssetMetaData::isInVideoRange(field))
            + int(AssetMetaData::isInAudioRange(field)) + int(AssetMetaData::isInTimecodeRange(field))
            + int(AssetMetaData::isInkeywordsRange(field, true));
        QCOMPARE(sections, field >= 0 && field <= 34 ? 1 : 0);
    }
    // Without comment search the last section ends at row 32; with it, the section runs on to 34.
    QVERIFY(AssetMetaData::isInkeywordsRange(32, false));
    QVERIFY(!AssetMetaData::isInkeywordsRange(33, false));
    QVERIFY(AssetMetaData::isInkeywordsRange(34, true));
}

QTEST_MAIN(TestAssetMetaDataModel)
#include "tst_assetmetadatamodel.moc"
