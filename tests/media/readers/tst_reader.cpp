/*
 * Checks the reader base class, the opener that turns URLs into devices, and the stored AVC-Intra
 * headers. Small subclasses stand in for real readers, streams and openers; two of them count
 * their deletions through a pointer to a test's local variable, which shows who owns what. The
 * installed opener and the container factory are shared by the whole process, so cleanup() resets
 * both after each test. The header tests read files from the Qt resource system and parse the
 * start of each H.264 parameter set bit by bit.
 */
#include "media/readers/AvcIntraHeaders.h"
#include "media/readers/Container.h"
#include "media/readers/ContainerFactory.h"
#include "media/readers/Reader.h"
#include "media/readers/UncompressedAudioStream.h"
#include "media/readers/UrlOpener.h"

#include "MessageCapture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A reader whose initialize() describes a video stream, as every real one does.
class DescribingReader : public Media::Reader
{
public:
    bool initialize() override
    {
        // This is the only effect of initialize(), so it must be what makes the base class refuse
        // a later change of bit depth.
        setVideoStreamInfo(Media::VideoStreamInfo());
        return true;
    }
};

// Counts its own destruction, to show who deletes the reader's streams.
class CountedAudioStream : public Media::UncompressedAudioStream
{
public:
    // The counter belongs to the test and has to outlive the stream, because the destructor writes
    // through this pointer.
    explicit CountedAudioStream(int *deleted)
        : m_deleted(deleted)
    {
    }
    ~CountedAudioStream() override { ++*m_deleted; }
    Media::AudioSpec spec() const override { return Media::AudioSpec(); }
    Media::AudioSpec rawDecodedSpec() const override { return Media::AudioSpec(); }
    Maybe<long long> sampleSetCount() const override { return {}; }
    void seek(long long) override { }
    Media::InterleavedAudio getAudio(int) override { return Media::InterleavedAudio(); }
    bool getRawDecodedAudio(int, Media::InterleavedAudio &, Media::InterleavedAudio &) override { return false; }
    void clear() override { }

private:
    int *m_deleted;
};

// An opener that notes when it is deleted.
class CountedOpener : public Media::UrlOpener
{
public:
    // The pointer is written when the opener dies, so a test must have its opener replaced before
    // the counter goes out of scope.
    explicit CountedOpener(int *deleted)
        : m_deleted(deleted)
    {
    }
    ~CountedOpener() override { ++*m_deleted; }

private:
    int *m_deleted;
};

} // namespace

class TestReader : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void defaultOptions();
    void refusingOperations();
    void bitDepthOnlyBeforeInitialize();
    void fixedAudioChannels();
    void rawDecodedAudioOnlyWhenAsked();
    void ownsItsStreams();
    void nullReaderRefuses();
    void openerRefusesOtherSchemes_data();
    void openerRefusesOtherSchemes();
    void openerOpensLocalFilesReadOnly();
    void openerReportsMissingFile();
    void installingOpenerDeletesPreviousAndHandsItOn();
    void avcIntraHeaders_data();
    void avcIntraHeaders();
    void avcIntraHeadersRegistration();
};

void TestReader::cleanup()
{
    // Goes first because installing an opener calls the hand-off, and a hand-off set by a test may
    // refer to locals of that test that no longer exist.
    Media::ContainerFactory::clear();
    Media::Reader::setUrlOpener(new Media::UrlOpener);
}

void TestReader::defaultOptions()
{
    DescribingReader reader;
    QVERIFY(!reader.allowUnsafe());
    QVERIFY(!reader.allowUnindexed());
    QVERIFY(!reader.assumeLongGop());
    QVERIFY(reader.produceAnyRawVideoEssence());
    QVERIFY(!reader.produceAnyRawDecodedVideo());
    QVERIFY(reader.produceAnyAudio());
    QVERIFY(reader.produceAnyRawAudioEssence());
    QVERIFY(!reader.produceAnyRawDecodedAudio());
    QVERIFY(reader.produceAnyData());
    QVERIFY(!reader.produceOnlyPlayableAudio());
    QVERIFY(reader.produceOnlyPlayableVideo());
    QCOMPARE(reader.preferredVideoBitDepth(), Media::BitDepth8);
    QVERIFY(reader.preferredRawDecodedAudio().isNull());
    QVERIFY(reader.videoStreamInfo().isAbsent());
    QVERIFY(reader.displayAspectRatio().isAbsent());
    QVERIFY(reader.startTimecode().isNull());
    QVERIFY(!reader.creationTime().isValid());
    QVERIFY(reader.thumbnail().isNull());
    QVERIFY(!reader.frameStream());
    QVERIFY(!reader.outVideoStream());
    QVERIFY(!reader.outAudioStream());

    // Every option is its own field: setting one leaves the others.
    reader.setProduceAnyAudio(false);
    // One option is switched off and one on, each away from its default, so a setter that wrote to
    // a neighbouring field would show in the checks below.
    reader.setAssumeLongGop(true);
    QVERIFY(!reader.produceAnyAudio());
    QVERIFY(reader.assumeLongGop());
    QVERIFY(reader.produceAnyRawAudioEssence());
    QVERIFY(!reader.allowUnindexed());
}

// The base class answers these requests with false or null; a reader that can do more has to
// override them.
void TestReader::refusingOperations()
{
    DescribingReader reader;
    int external = 0;
    QVERIFY(!reader.setExternalReader(&external));
    QVERIFY(!reader.setPreferredVideoSize(Media::DecimationFactor(2)));
    QVERIFY(!reader.setPreferredVideoQuality(Media::Quality()));
    QVERIFY(!reader.createAudioFrameStream());
}

void TestReader::bitDepthOnlyBeforeInitialize()
{
    DescribingReader reader;
    QVERIFY(reader.setPreferredVideoBitDepth(Media::BitDepth10));
    QCOMPARE(reader.preferredVideoBitDepth(), Media::BitDepth10);
    QVERIFY(reader.initialize());
    // Once initialized, the reader turns the request down and keeps the earlier value, so callers
    // must choose the depth before initialize() and look at the result.
    QVERIFY(!reader.setPreferredVideoBitDepth(Media::BitDepth8));
    QCOMPARE(reader.preferredVideoBitDepth(), Media::BitDepth10);
}

void TestReader::fixedAudioChannels()
{
    DescribingReader reader;
    signed char channels = 42;
    // While no fixed count is set, the call returns false and leaves the output alone, which is
    // why 42 survives. A null pointer is allowed and merely asks whether a count is set.
    QVERIFY(!reader.produceFixedAudioChannels(&channels));
    QCOMPARE(int(channels), 42);
    QVERIFY(!reader.produceFixedAudioChannels(nullptr));

    // A negative count is stored and returned with its sign; it is neither clamped nor taken as
    // unset.
    reader.setProduceFixedAudioChannels(-3);
    QVERIFY(reader.produceFixedAudioChannels(nullptr));
    QVERIFY(reader.produceFixedAudioChannels(&channels));
    QCOMPARE(int(channels), -3);
}

void TestReader::rawDecodedAudioOnlyWhenAsked()
{
    DescribingReader reader;
    const Media::AudioPacking packing = Media::AudioPacking::be24();
    // The setter accepts and keeps the packing, but the getter reports null until raw decoded
    // audio is switched on. The packing then appears without being set a second time.
    QVERIFY(reader.setPreferredRawDecodedAudio(packing));
    QVERIFY(reader.preferredRawDecodedAudio().isNull());
    reader.setProduceAnyRawDecodedAudio(true);
    QCOMPARE(reader.preferredRawDecodedAudio(), packing);
}

void TestReader::ownsItsStreams()
{
    // Declared outside the inner block so that it is still alive when the reader's destructor
    // deletes the second stream.
    int deleted = 0;
    {
        DescribingReader reader;
        reader.setOutAudioStream(new CountedAudioStream(&deleted));
        // Replacing a stream deletes the one before it, giving 1; the end of the block deletes the
        // replacement, giving 2.
        reader.setOutAudioStream(new CountedAudioStream(&deleted));
        QCOMPARE(deleted, 1);
    }
    QCOMPARE(deleted, 2);
}

void TestReader::nullReaderRefuses()
{
    Media::ClipFiles files;
    files.setPrimary(QUrl::fromLocalFile(QStringLiteral("/nowhere/clip.xyz")));
    files.setContainerType(Util::FileType::esindex());
    Media::NullReader reader(files);
    QCOMPARE(reader.files().primary(), files.primary());

    MessageCapture capture;
    // Creating the null reader is silent. The single warning comes from initialize() and names the
    // container type, which is how a log tells which format could not be read.
    QVERIFY(!reader.initialize());
    QCOMPARE(capture.warnings().size(), 1);
    const QString warning = capture.warnings().constFirst();
    QVERIFY2(warning.startsWith(QLatin1String("Media::NullReader: container type")), qPrintable(warning));
    QVERIFY2(warning.endsWith(QLatin1String("not handled")), qPrintable(warning));
    QVERIFY2(warning.contains(QLatin1String("esindex")), qPrintable(warning));
    QVERIFY(!reader.frameStream());
    QVERIFY(reader.videoStreamInfo().isAbsent());
    QVERIFY(reader.audioStreamInfos().isEmpty());
}

void TestReader::openerRefusesOtherSchemes_data()
{
    // The first row begins with the letters of "file", so a check that compared only a prefix
    // would wrongly accept it. "clip.mov" is a relative URL and has no scheme at all.
    QTest::addColumn<QString>("url");
    // (QUrl itself lowers "FILE:" to "file:", so the scheme test never sees upper case.)
    QTest::newRow("near file") << "files:///etc/hostname";
    QTest::newRow("http") << "http://127.0.0.1/clip.mov";
    QTest::newRow("no scheme") << "clip.mov";
    QTest::newRow("proxy") << "qormproxy://cache/clip";
}

void TestReader::openerRefusesOtherSchemes()
{
    QFETCH(QString, url);
    Media::UrlOpener opener;
    MessageCapture capture;
    QVERIFY(!opener.createDevice(QUrl(url)));
    QVERIFY(!opener.createAndOpenDevice(QUrl(url)));
    // One warning from each of the two calls. The refusal comes before any attempt to open, so
    // there must be no "failed to open" message on top.
    QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("UrlOpener: unhandled url scheme")), 2);
    QVERIFY(!capture.mentions(QStringLiteral("failed to open")));
}

void TestReader::openerOpensLocalFilesReadOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The space in the name checks that the URL is turned back into a plain path, not used in its
    // percent-encoded form.
    const QString path = dir.filePath(QStringLiteral("clip name.wav"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    // QFile buffers what is written; without closing, the four bytes might not be on disk yet when
    // the file is read below.
    file.close();

    Media::UrlOpener opener;
    // createDevice() leaves the opening to the caller, who also has to delete the device.
    std::unique_ptr<QIODevice> unopened(opener.createDevice(QUrl::fromLocalFile(path)));
    QVERIFY(unopened);
    QVERIFY(!unopened->isOpen());

    std::unique_ptr<QIODevice> device(Media::Container::createAndOpenIODeviceForUrl(QUrl::fromLocalFile(path)));
    QVERIFY(device);
    QCOMPARE(device->openMode(), QIODevice::ReadOnly);
    QCOMPARE(device->readAll(), QByteArray("RIFF"));
}

void TestReader::openerReportsMissingFile()
{
    QTemporaryDir dir;
    // The directory exists but the file does not, so the scheme is accepted and the failure comes
    // from opening. The one warning must hold both the URL and the system's reason.
    const QUrl url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.wav")));
    Media::UrlOpener opener;
    MessageCapture capture;
    QVERIFY(!opener.createAndOpenDevice(url));
    QCOMPARE(capture.warnings().size(), 1);
    const QString warning = capture.warnings().constFirst();
    QVERIFY2(warning.startsWith(QLatin1String("UrlOpener: failed to open")), qPrintable(warning));
    QVERIFY2(warning.contains(url.toString()), qPrintable(warning));
    QVERIFY2(warning.contains(QLatin1String("No such file")), qPrintable(warning));
}

void TestReader::installingOpenerDeletesPreviousAndHandsItOn()
{
    QList<Media::UrlOpener *> handedOn;
    // The hand-off is called with each opener as it is installed, and the list records them in
    // that order.
    Media::ContainerFactory::setOpenerHandOff([&handedOn](Media::UrlOpener *opener) { handedOn << opener; });
    int firstDeleted = 0;
    int secondDeleted = 0;
    auto *first = new CountedOpener(&firstDeleted);
    auto *second = new CountedOpener(&secondDeleted);

    Media::Reader::setUrlOpener(first);
    QCOMPARE(firstDeleted, 0);
    // Installing the second opener deletes the first, so a caller must not use a pointer to an
    // opener once another has taken its place.
    Media::Reader::setUrlOpener(second);
    QCOMPARE(firstDeleted, 1);
    QCOMPARE(secondDeleted, 0);
    // The first opener is already deleted here, so the pointers are compared but not followed. The
    // extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(handedOn, (QList<Media::UrlOpener *> {first, second}));

    // Containers open through the installed opener: it still refuses what the plain one does.
    MessageCapture capture;
    QVERIFY(!Media::Container::createIODeviceForUrl(QUrl(QStringLiteral("http://127.0.0.1/x"))));
    QVERIFY(capture.mentions(QStringLiteral("UrlOpener: unhandled url scheme")));
    // Deletes the second opener while its counter is still in scope; leaving this to cleanup()
    // would write to a variable that is gone.
    Media::Reader::setUrlOpener(new Media::UrlOpener);
    QCOMPARE(secondDeleted, 1);
}

void TestReader::avcIntraHeaders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("frames");
    // Each row gives the resource name, the coded width and whether the stream holds only frames.
    // Class 50 is coded narrower than class 100, 960 against 1280 and 1440 against 1920, and the
    // interlaced rows expect false.
    const QStringList progressive720 {"23976", "25", "30", "50", "60"};
    for (const QString &rate : progressive720) {
        QTest::addRow("50-720p%s", qPrintable(rate)) << "50-720p" + rate << 960 << true;
        QTest::addRow("100-720p%s", qPrintable(rate)) << "100-720p" + rate << 1280 << true;
    }
    for (const QString &rate : {"23976", "25", "30", "50"})
        QTest::addRow("50-1080p%s", qPrintable(rate)) << "50-1080p" + rate << 1440 << true;
    for (const QString &rate : {"23976", "25", "30", "50", "60"})
        QTest::addRow("100-1080p%s", qPrintable(rate)) << "100-1080p" + rate << 1920 << true;
    for (const QString &rate : {"25", "30"}) {
        QTest::addRow("50-1080i%s", qPrintable(rate)) << "50-1080i" + rate << 1440 << false;
        QTest::addRow("100-1080i%s", qPrintable(rate)) << "100-1080i" + rate << 1920 << false;
    }
}

namespace {

// Reads an H.264 sequence parameter set far enough for the picture width and the
// frame_mbs_only flag (the profiles of AVC-Intra carry the high-profile fields).
class BitReader
{
public:
    explicit BitReader(const QByteArray &bytes)
    {
        // Emulation-prevention bytes are not part of the payload.
        for (int i = 0; i < bytes.size(); ++i) {
            // A 3 after two zero bytes was inserted so that the data cannot look like a start
            // code: 00 00 03 01 is read as 00 00 01. If it were kept, every later field would be
            // shifted by eight bits.
            if (i >= 2 && bytes[i] == 3 && bytes[i - 1] == 0 && bytes[i - 2] == 0)
                continue;
            m_bytes.append(bytes[i]);
        }
    }
    unsigned bit()
    {
        // Bits are taken from the highest down. Position 10, for example, is in byte 10 / 8 = 1
        // and is shifted right by 7 - 2 = 5. The caller must stay within the data, because at()
        // requires a valid index.
        const unsigned value = (quint8(m_bytes.at(m_pos / 8)) >> (7 - m_pos % 8)) & 1u;
        ++m_pos;
        return value;
    }
    unsigned bits(int count)
    {
        unsigned value = 0;
        while (count-- > 0)
            value = (value << 1) | bit();
        return value;
    }
    // Reads an unsigned Exp-Golomb number: n zeros, a one, then n more bits. For 00101 the loop
    // counts two zeros and uses up the one, and the last two bits are 01, so the result is 4 - 1 +
    // 1 = 4.
    unsigned ue()
    {
        int zeros = 0;
        while (bit() == 0)
            ++zeros;
        return (1u << zeros) - 1 + bits(zeros);
    }

private:
    QByteArray m_bytes;
    int m_pos = 0;
};

} // namespace

void TestReader::avcIntraHeaders()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(bool, frames);
    QFile file(QStringLiteral(":/avc-intra-headers/") + name + QStringLiteral(".bin"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    const QByteArray header = file.readAll();
    QCOMPARE(header.size(), 512);
    // A start code and type 9, an access unit delimiter. Byte 5 is its content and is not checked,
    // so the next start code is expected at byte 6.
    QCOMPARE(header.left(5), QByteArray::fromHex("0000000109"));
    QCOMPARE(header.mid(6, 5).left(4), QByteArray::fromHex("00000001"));
    // The low five bits of the byte after a start code are the unit type: 7 is the sequence
    // parameter set, and 8, at byte 260, the picture parameter set.
    QCOMPARE(header.at(10) & 0x1f, 7);
    QCOMPARE(header.mid(256, 4), QByteArray::fromHex("00000001"));
    QCOMPARE(header.at(260) & 0x1f, 8);
    // Counts the zero bytes at the end of the header: if the last non-zero byte were at 300, this
    // would be 512 - 1 - 300 = 211. At least one is required.
    const int ppsEnd = header.size() - 1 - int(header.toStdString().find_last_not_of('\0'));
    QVERIFY(ppsEnd > 0);

    // Starts behind the type byte at 10 and ends at 11 + 245 = 256, where the next start code
    // begins. From here each read moves the position on, so no field may be left out or reordered,
    // even when its value is not needed.
    BitReader sps(header.mid(11, 245));
    const unsigned profile = sps.bits(8);
    // 110 is the High 10 profile and 122 High 4:2:2, matching the chroma values 1 for 4:2:0 and 2
    // for 4:2:2 expected below.
    QCOMPARE(profile, 110u + (name.startsWith(QLatin1String("100")) ? 12u : 0u));
    sps.bits(16); // constraint flags, level
    sps.ue(); // seq_parameter_set_id
    const unsigned chroma = sps.ue();
    QCOMPARE(chroma, name.startsWith(QLatin1String("100")) ? 2u : 1u);
    QCOMPARE(sps.ue(), 2u); // luma depth - 8
    QCOMPARE(sps.ue(), 2u); // chroma depth - 8
    sps.bit(); // transform bypass
    if (sps.bit()) { // scaling matrices: skip their lists
        for (int list = 0; list < 8; ++list) {
            if (!sps.bit())
                continue;
            int last = 8;
            int next = 8;
            // The first six lists have 16 entries and the other two 64. A next value of 0 ends a
            // list early, since no further deltas are stored for it.
            for (int j = 0; j < (list < 6 ? 16 : 64) && next != 0; ++j) {
                const unsigned code = sps.ue();
                // Unfolds the signed form, in which codes 1, 2, 3, 4 mean 1, -1, 2, -2. With last
                // at 8, code 16 gives -8, so next becomes 0 and the list ends.
                const int delta = code % 2 ? int(code + 1) / 2 : -int(code / 2);
                next = (last + delta + 256) % 256;
                last = next == 0 ? last : next;
            }
        }
    }
    sps.ue(); // log2_max_frame_num - 4
    const unsigned pocType = sps.ue();
    // Type 1 would be followed by a list of its own that is not parsed here. Type 0 adds a single
    // number and type 2 adds nothing.
    QVERIFY(pocType != 1);
    if (pocType == 0)
        sps.ue();
    sps.ue(); // max_num_ref_frames
    sps.bit();
    // Width is stored in macroblocks of 16 pixels, less one: 1440 is stored as 89, and (89 + 1) *
    // 16 = 1440.
    QCOMPARE(int(sps.ue() + 1) * 16, width);
    sps.ue(); // height in map units
    QCOMPARE(bool(sps.bit()), frames);
}

void TestReader::avcIntraHeadersRegistration()
{
    const QString path = QStringLiteral(":/avc-intra-headers/100-1080i25.bin");
    QVERIFY(QFile::exists(path));
    // XAVC headers have no source here.
    QVERIFY(!QFile::exists(QStringLiteral(":/avc-intra-headers/xavc25.bin")));
    // Takes the resource away to prove that the files come from this registration and from nowhere
    // else.
    QCOMPARE(qCleanupResources_media_reader_avc_intra_headers(), 1);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(qInitResources_media_reader_avc_intra_headers(), 1);
    QVERIFY(QFile::exists(path));
    // A second registration (the decoder's) is harmless.
    QCOMPARE(qInitResources_media_reader_avc_intra_headers(), 1);
    // One cleanup is enough after two registrations, so registering is not counted. Any user who
    // cleans up removes the files for all the others.
    QCOMPARE(qCleanupResources_media_reader_avc_intra_headers(), 1);
    QVERIFY(!QFile::exists(path));
    // Registers the files again, so the process is left as the test found it.
    QCOMPARE(qInitResources_media_reader_avc_intra_headers(), 1);
    QVERIFY(QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
