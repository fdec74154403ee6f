// Whole MOV and MP4 files from the media-files fixture read by the movie reader: ffmpeg's,
// checked against ffprobe and libavformat (and against their unfragmented sources), and the atom
// writer's, checked against what the writer says it wrote.
#include "media/mov/MovEncoding.h"
#include "media/mov/Parser.h"

#include "MessageCapture.h"
#include "MovieFiles.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QtEndian>
#include <QtTest>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/timecode.h>
}

using MovieFiles::Movie;
using MovieFiles::number;

namespace {

const char *const Category = "zuredi.media.mov";

// ffprobe's streams and packets of the file.
QJsonObject probe(const QString &path)
{
    QProcess process;
    process.start(
        QStringLiteral(ZUREDI_FFPROBE), {"-v", "error", "-show_streams", "-show_packets", "-of", "json", path});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

// libavformat's depth of each stream as the sample description gives it, which ffprobe does
// not print.
QList<int> codedDepths(const QString &path)
{
    QList<int> depths;
    AVFormatContext *format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return depths;
    for (unsigned i = 0; i < format->nb_streams; ++i)
        depths << format->streams[i]->codecpar->bits_per_coded_sample;
    avformat_close_input(&format);
    return depths;
}

Binary::Reader child(const Binary::Reader &level, const char (&type)[5])
{
    Mov::Parser parser(level);
    for (Mov::Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Mov::AtomType(type))
            return parser.contentsReader(atom);
    }
    return Binary::Reader();
}

Binary::Reader trakAt(QIODevice *device, int index)
{
    Mov::Parser parser(child(Binary::Reader::bigEndian(device), "moov"));
    int i = 0;
    for (Mov::Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Mov::AtomType("trak") && i++ == index)
            return parser.contentsReader(atom);
    }
    return Binary::Reader();
}

// The edit's start in the media, as ffmpeg shifts its times by it; 0 without an edit list. A
// track of varying durations has dropped its list, so it is read again from the file.
qint64 editStart(const Mov::Track &track, QIODevice *device)
{
    if (track.editList())
        return track.editList()->getFirstNonEmptyEntry().mediaTime();
    const Binary::Reader edts = child(trakAt(device, track.index()), "edts");
    if (!edts.device())
        return 0;
    return Mov::EditList::readFromEdts(edts)->getFirstNonEmptyEntry().mediaTime();
}

// Walks the level like the writer's own walker and compares it with its tree.
void compareWalk(const Binary::Reader &level, const QJsonArray &expected, const QString &where)
{
    static const QList<QByteArray> containers = {
        "moov", "trak", "mdia", "minf", "stbl", "edts", "udta", "moof", "traf", "dinf", "gmhd", "cmov", "mvex", "meta"};
    Mov::Parser parser(level);
    int i = 0;
    for (Mov::Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom(), ++i) {
        QVERIFY2(i < expected.size(), qPrintable(where + ": more atoms than the writer's walk"));
        const QJsonObject node = expected.at(i).toObject();
        const QString here = where + "/" + atom.type().toString();
        QCOMPARE(QString(atom.type().bytes().toHex()), node.value("type").toString());
        QCOMPARE(atom.start(), number(node.value("start")));
        QCOMPARE(atom.contentStart(), number(node.value("contentStart")));
        QCOMPARE(atom.contentSize(), number(node.value("contentSize")));
        if (containers.contains(atom.type().bytes()))
            compareWalk(parser.contentsReader(atom), node.value("children").toArray(), here);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(i == expected.size(), qPrintable(where + ": fewer atoms than the writer's walk"));
}

// Every position where an atom of the writer's walk starts or ends, and the middle of its
// header.
void boundaries(const QJsonArray &nodes, QSet<qint64> &cuts)
{
    for (const QJsonValue &value : nodes) {
        const QJsonObject node = value.toObject();
        const qint64 start = number(node.value("start"));
        const qint64 content = number(node.value("contentStart"));
        cuts << start << start + 4 << content << content + number(node.value("contentSize"));
        boundaries(node.value("children").toArray(), cuts);
    }
}

// ffmpeg's frame number of a timecode text at a rate.
int timecodeFrames(const QString &text, const QString &rate)
{
    const QStringList parts = rate.split('/');
    AVTimecode tc;
    if (av_timecode_init_from_string(
            &tc, av_make_q(parts.value(0).toInt(), parts.value(1).toInt()), qPrintable(text), nullptr)
        != 0)
        return -1;
    return int(tc.start);
}

QString ratio(const Media::AspectRatio &aspect)
{
    return QString("%1:%2").arg(aspect.numerator()).arg(aspect.denominator());
}

// The catalogue's encodings that the codec files stand for, by factory name.
Media::VideoEncoding encodingNamed(const QString &name)
{
    using Media::VideoEncoding;
    static const QHash<QString, VideoEncoding> encodings
        = {{"proResVanilla", VideoEncoding::proResVanilla()}, {"proResHq", VideoEncoding::proResHq()},
            {"proRes4444", VideoEncoding::proRes4444()}, {"dnx36mbit1080p25", VideoEncoding::dnx36mbit1080p25()},
            {"dnxhrHqx_10", VideoEncoding::dnxhrHqx_10()}, {"xdcamHd422Cbr1080i", VideoEncoding::xdcamHd422Cbr1080i()},
            {"dv25PalConsumer", VideoEncoding::dv25PalConsumer()}, {"dv100Pal720p", VideoEncoding::dv100Pal720p()},
            {"avcIntra50Mbit720p", VideoEncoding::avcIntra50Mbit720p()}, {"hevc", VideoEncoding::hevc()},
            {"quicktimeUncompressed10Bit", VideoEncoding::quicktimeUncompressed10Bit()},
            {"quicktimeRaw24", VideoEncoding::quicktimeRaw24()},
            {"quicktimeRleMillions", VideoEncoding::quicktimeRleMillions()}};
    return encodings.value(name);
}

// What the reader says of some of ffmpeg's files, rightly: a version field of 2, an elementary
// stream descriptor without decoder-specific information, sample durations that ffmpeg varies,
// and a start delay that it writes into the first sound sample of a movie in fragments.
QString expectedWarnings(const QString &name)
{
    static const QHash<QString, QString> warnings = {{"v210.mov", "Mov::VideoTrack: version not 0 or 1 but 2"},
        {"xdcam_ex_mp4v.mp4", "EsDescriptor::readAudioDecoderConfig: expected decoder config descriptor tag"},
        {"fragmented_keyframe.mp4", "Mov::AudioTrack: samples have different durations"},
        {"fragmented_keyframe_gap.mp4", "Mov::AudioTrack: samples have different durations"},
        {"fragmented_pcm_empty_moov.mov",
            "Mov::SampleTable: fragment sample of 1024 sample sets lasts 4864 units, not 1024"}};
    return warnings.value(name);
}

QStringList ffmpegFiles()
{
    QStringList names = {"h264_bframes_pcm.mov", "h264_aac.mp4", "h264_long_v1.mp4", "timecode_25.mov",
        "timecode_2997df.mov", "captions_c608.mov", "fragmented.mp4"};
    names += MovieFiles::readJson(MovieFiles::path("codec_encodings.json")).toObject().keys();
    names += MovieFiles::files("sound_*");
    names += MovieFiles::readJson(MovieFiles::path("fragment_sources.json")).toObject().keys();
    names += QStringList {"fragment_source.mp4", "fragment_source_pcm.mov"};
    names = names.filter(QRegularExpression("\\.(mov|mp4)$"));
    // The atom writer's files come with what they hold.
    names.erase(std::remove_if(names.begin(), names.end(),
                    [](const QString &name) { return QFile::exists(MovieFiles::path(name) + ".json"); }),
        names.end());
    return names;
}

const QStringList WrittenFiles
    = {"vfr_runs.mov", "fragmented_written.mp4", "compressed_header.mov", "damaged_stts_count.mov", "headers_v1.mov",
        "video_descriptions.mov", "sound_descriptions.mov", "user_data.mov", "fragments_by_flags.mp4",
        "fragments_part_runs.mp4", "fragments_refused.mp4", "two_moov.mov", "fragments_decode_times.mp4"};

// A test's rows: one per file name.
void fileRows(const QStringList &names)
{
    QTest::addColumn<QString>("name");
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

// The samples of a track as bytes, in order.
QByteArray trackBytes(QIODevice *device, const Mov::Track &track)
{
    QByteArray all;
    for (int i = 0; i < track.rawSampleCount(); ++i)
        all += MovieFiles::bytesOf(device, track.sampleTable()->findSampleByIndex(i));
    return all;
}

// The file cut at each position: the reader keeps what lies before the cut, and every table cut
// short is refused, so each track it keeps has samples of the whole file's same track, or fewer,
// never others.
void compareCutShort(const QByteArray &whole, const QSet<qint64> &cuts)
{
    QBuffer wholeDevice;
    wholeDevice.setData(whole);
    wholeDevice.open(QIODevice::ReadOnly);
    MessageCapture capture;
    const Movie reference = MovieFiles::read(&wholeDevice);
    for (qint64 cut : cuts) {
        if (cut <= 0 || cut >= whole.size())
            continue;
        QBuffer device;
        device.setData(whole.left(int(cut)));
        device.open(QIODevice::ReadOnly);
        const Movie movie = MovieFiles::read(&device);
        for (size_t t = 0; t < movie.byIndex.size(); ++t) {
            const Mov::Track *track = movie.byIndex[t];
            if (!track)
                continue;
            const Mov::Track *full = reference.at(int(t));
            QVERIFY2(full, qPrintable(QString("cut at %1: track %2 not in the whole file").arg(cut).arg(t)));
            QCOMPARE(MovieFiles::kindOf(*track), MovieFiles::kindOf(*full));
            QVERIFY(track->rawSampleCount() <= full->rawSampleCount());
            for (int i = 0; i < track->rawSampleCount(); ++i) {
                const Binary::Section sample = track->sampleTable()->findSampleByIndex(i);
                QVERIFY2(sample.isNull() || sample == full->sampleTable()->findSampleByIndex(i),
                    qPrintable(QString("cut at %1, track %2, sample %3").arg(cut).arg(t).arg(i)));
                QCOMPARE(
                    track->sampleTable()->sampleStartTimeByIndex(i), full->sampleTable()->sampleStartTimeByIndex(i));
            }
        }
    }
}

} // namespace

class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    void atomWalks_data();
    void atomWalks();
    void againstFfprobe_data();
    void againstFfprobe();
    void codecEncodings_data();
    void codecEncodings();
    void paletteAgainstFfmpeg();
    void xdcamExDescriptor();
    void fragmentsGiveTheirSource_data();
    void fragmentsGiveTheirSource();
    void gapsInTheTimes_data();
    void gapsInTheTimes();
    void longRecording();
    void writtenFiles_data();
    void writtenFiles();
    void cutAtAtomBoundaries_data();
    void cutAtAtomBoundaries();
    void cutShort_data();
    void cutShort();
};

void TestFiles::atomWalks_data()
{
    QStringList names = MovieFiles::files("*.atoms.json");
    names.replaceInStrings(".atoms.json", "");
    QVERIFY(names.size() > 40);
    fileRows(names);
}

void TestFiles::atomWalks()
{
    QFETCH(QString, name);

    QFile file(MovieFiles::path(name));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QJsonArray expected = MovieFiles::readJson(MovieFiles::path(name) + ".atoms.json").toArray();
    QVERIFY(!expected.isEmpty());
    MessageCapture capture;
    compareWalk(Binary::Reader::bigEndian(&file), expected, name);
    QCOMPARE(capture.warnings(), QStringList());
}

void TestFiles::againstFfprobe_data()
{
    fileRows(ffmpegFiles());
}

void TestFiles::againstFfprobe()
{
    QFETCH(QString, name);

    QFile file(MovieFiles::path(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject probed = probe(file.fileName());
    const QJsonArray streams = probed.value("streams").toArray();
    QVERIFY(!streams.isEmpty());
    const QList<int> depths = codedDepths(file.fileName());
    MessageCapture capture;
    const Movie movie = MovieFiles::read(&file);
    QCOMPARE(int(movie.byIndex.size()), streams.size());

    QString videoRate;
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value("codec_type").toString() == "video")
            videoRate = stream.toObject().value("r_frame_rate").toString();
    }
    for (const QJsonValue &value : streams) {
        const QJsonObject stream = value.toObject();
        const int index = stream.value("index").toInt();
        const QString what = QString("%1 stream %2").arg(name).arg(index);
        const Mov::Track *found = movie.at(index);
        QVERIFY2(found, qPrintable(what + " refused"));
        const Mov::Track &track = *found;
        const Mov::SampleTable &table = *track.sampleTable();
        const qint64 shift = editStart(track, &file);
        QJsonArray packets;
        for (const QJsonValue &packet : probed.value("packets").toArray()) {
            if (packet.toObject().value("stream_index").toInt() == index)
                packets << packet;
        }
        QVERIFY(!packets.isEmpty());

        const QString codec = stream.value("codec_name").toString();
        if (track.isVideo()) {
            const auto &video = static_cast<const Mov::VideoTrack &>(track);
            QCOMPARE(video.width(), stream.value("width").toInt());
            QCOMPARE(video.height(), stream.value("height").toInt());
            QCOMPARE(video.bitsPerSample(), depths.value(index));
        }
        if (track.isAudio()) {
            const auto &audio = static_cast<const Mov::AudioTrack &>(track);
            QCOMPARE(audio.sampleRate(), stream.value("sample_rate").toString().toInt());
            // An MP4 description of AC-3 or E-AC-3 always says 2 channels: the count is read from
            // the stream's "dac3" or "dec3" atom.
            QCOMPARE(audio.channelCount(), stream.value("channels").toInt());
            QCOMPARE(audio.isCompressed(), !codec.startsWith("pcm_"));
            if (!audio.isCompressed()) {
                QCOMPARE(audio.bytesPerSingleSample().valueOr(0) * 8, stream.value("bits_per_sample").toInt());
                const Maybe<bool> bigEndian = audio.lpcmBigEndian() ? audio.lpcmBigEndian() : audio.v1BigEndian();
                if (bigEndian)
                    QCOMPARE(bigEndian.value(), codec.endsWith("be"));
            }
        }

        const bool fragments = name.startsWith("fragmented");
        if (codec.startsWith("pcm_")) {
            // ffmpeg hands PCM out a run of sample sets at a time: each run is the edited frames
            // that follow the runs before it, back to back in one chunk. (In a movie in
            // fragments ffmpeg's times carry the start delay it put into the first sample.)
            const int setSize = table.sampleSize();
            QCOMPARE(setSize, stream.value("channels").toInt() * stream.value("bits_per_sample").toInt() / 8);
            int first = int(number(packets.at(0).toObject().value("dts")) + shift);
            for (const QJsonValue &value : packets) {
                const QJsonObject packet = value.toObject();
                if (!fragments)
                    QCOMPARE(first, int(number(packet.value("dts")) + shift));
                const int wanted = int(number(packet.value("size")) / setSize);
                int count = 0;
                const Binary::Section run = track.findEditedSamples(first, wanted, count);
                QCOMPARE(count, wanted);
                QCOMPARE(run.start(), number(packet.value("pos")));
                QCOMPARE(run.size(), number(packet.value("size")));
                first += wanted;
            }
        } else {
            // One packet per sample, in decode order; ffmpeg drops a last caption of no duration.
            if (track.isCaption())
                QVERIFY(packets.size() <= table.sampleCount());
            else
                QCOMPARE(packets.size(), table.sampleCount());
            for (int i = 0; i < packets.size(); ++i) {
                const QJsonObject packet = packets.at(i).toObject();
                const qint64 dts = table.sampleStartTimeByIndex(i) - shift;
                const qint64 pts
                    = dts + (table.haveComposTimeToSampleTable() ? qint64(table.composTimeToSample(i)) : 0);
                const Binary::Section sample = table.findSampleByIndex(i);
                QCOMPARE(dts, number(packet.value("dts")));
                QCOMPARE(pts, number(packet.value("pts")));
                QCOMPARE(sample.start(), number(packet.value("pos")));
                if (track.isCaption()) {
                    // ffmpeg unpacks a "cdat" atom's byte pairs into three-byte triplets.
                    QCOMPARE((sample.size() - 8) / 2 * 3, number(packet.value("size")));
                } else {
                    QCOMPARE(sample.size(), number(packet.value("size")));
                }
                QCOMPARE(
                    table.isSyncSample(i) || !table.haveSyncTable(), packet.value("flags").toString().startsWith('K'));
            }
        }

        // The frames, where they start and how long they last: ffmpeg counts the samples it
        // keeps ahead of the edit's start too (AAC's priming), and ends the last frame at the
        // edit's end. The header of a movie in fragments counts none.
        const int count = track.editedSampleCount();
        const int firstRaw = track.rawIndexForEditedIndex(0).value();
        if (!fragments)
            QCOMPARE(count + firstRaw, int(number(stream.value("nb_frames"))));
        // A track of varying durations has dropped its edit list and starts at its first sample,
        // where ffmpeg starts at the edit.
        const qint64 start = track.timeForEditedIndex(0)
            + (table.haveComposTimeToSampleTable() ? table.composTimeToSample(firstRaw) : 0) - shift;
        if (track.editList() || shift == 0)
            QCOMPARE(start, number(stream.value("start_pts")));
        QCOMPARE(qint64(track.timescale()), qint64(1) * stream.value("time_base").toString().section('/', 1).toInt());

        if (track.isTimecode()) {
            const QString text = stream.value("tags").toObject().value("timecode").toString();
            const auto &timecode = static_cast<const Mov::TimecodeTrack &>(track);
            QCOMPARE(timecode.readTimecode(&file, 0), timecodeFrames(text, videoRate));
            QCOMPARE(timecode.isDropFrame(), text.contains(';'));
        }
        if (track.isCaption()) {
            QCOMPARE(track.fourcc(), QByteArray("c608"));
            QVERIFY(track.isVFR());
        }
    }
    QCOMPARE(capture.warnings(Category).join("\n"), expectedWarnings(name));
}

void TestFiles::codecEncodings_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("encoding");
    const QJsonObject files = MovieFiles::readJson(MovieFiles::path("codec_encodings.json")).toObject();
    for (auto at = files.begin(); at != files.end(); ++at) {
        if (!at.value().isNull())
            QTest::newRow(qPrintable(at.key())) << at.key() << at.value().toString();
    }
}

void TestFiles::codecEncodings()
{
    QFETCH(QString, name);
    QFETCH(QString, encoding);

    // The encoding a video stream would take: the track's code, depth, frame size, whole rate
    // and version or resolution id.
    QFile file(MovieFiles::path(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Movie movie = MovieFiles::read(&file);
    QCOMPARE(movie.reader->videoTracks().size(), 1);
    const Mov::VideoTrack &video = *movie.reader->videoTracks().at(0);
    const Media::VideoEncoding expected = encodingNamed(encoding);
    QVERIFY(!expected.isNull());
    MessageCapture capture;
    const Media::VideoEncoding found = Media::MovEncoding::find(Media::FourCC(video.fourcc().constData()),
        video.bitsPerSample(), video.frameSize(), video.frameRate(0), video.version(), false);
    QVERIFY2(found.equalsWithoutSize(expected), qPrintable(found.internalName() + " for " + expected.internalName()));
    QCOMPARE(capture.warnings(Category).filter("unhandled"), QStringList());
    // And back: the export writes a code that stands for the encoding.
    const Media::FourCC code = Media::MovEncoding::find(found, video.frameRate(0));
    QVERIFY(Media::MovEncoding::find(
        code, video.bitsPerSample(), video.frameSize(), video.frameRate(0), video.version(), false)
                .equalsWithoutSize(found));
}

void TestFiles::paletteAgainstFfmpeg()
{
    // The stored palette gives the colours ffmpeg decodes: each pixel of the first frame is the
    // palette entry of its index.
    QFile file(MovieFiles::path("raw_pal8.mov"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Movie movie = MovieFiles::read(&file);
    const Mov::VideoTrack &video = *movie.reader->videoTracks().at(0);
    QCOMPARE(video.bitsPerSample(), 8);
    const Media::ColorTable palette = video.colorTable();
    QCOMPARE(palette.entryCount(), 256);
    QCOMPARE(palette.depth(), 0);
    const QByteArray indexes = MovieFiles::bytesOf(&file, video.findFrame(0));
    QCOMPARE(indexes.size(), video.width() * video.height());

    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral(ZUREDI_FFMPEG),
        {"-v", "error", "-i", file.fileName(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    QVERIFY(ffmpeg.waitForFinished(60000));
    const QByteArray rgb = ffmpeg.readAllStandardOutput();
    QCOMPARE(rgb.size(), indexes.size() * 3);
    for (int i = 0; i < indexes.size(); ++i) {
        const Media::ColorTable::Entry &entry = palette.entry(quint8(indexes[i]));
        QCOMPARE(quint8(rgb[3 * i]), entry.red);
        QCOMPARE(quint8(rgb[3 * i + 1]), entry.green);
        QCOMPARE(quint8(rgb[3 * i + 2]), entry.blue);
    }
}

void TestFiles::xdcamExDescriptor()
{
    // MPEG-2 in MP4 is "mp4v", told apart by the descriptor's object type: 0x61, MPEG-2 video
    // of the main profile.
    QFile file(MovieFiles::path("xdcam_ex_mp4v.mp4"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Movie movie = MovieFiles::read(&file);
    const Mov::VideoTrack &video = *movie.reader->videoTracks().at(0);
    QCOMPARE(video.fourcc(), QByteArray("mp4v"));
    QCOMPARE(video.mpeg4ObjectProfileIndication(), Maybe<quint8>(0x61));
    QCOMPARE(probe(file.fileName()).value("streams").toArray().at(0).toObject().value("codec_name").toString(),
        QString("mpeg2video"));
}

void TestFiles::fragmentsGiveTheirSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("source");
    const QJsonObject files = MovieFiles::readJson(MovieFiles::path("fragment_sources.json")).toObject();
    QVERIFY(!files.isEmpty());
    for (auto at = files.begin(); at != files.end(); ++at)
        QTest::newRow(qPrintable(at.key())) << at.key() << at.value().toString();
}

void TestFiles::fragmentsGiveTheirSource()
{
    QFETCH(QString, name);
    QFETCH(QString, source);

    // Every sample of the source, in order, with its bytes, duration, sync flag and composition
    // offset (for sound counted in sample sets, every set).
    QFile fragmentedFile(MovieFiles::path(name));
    QFile sourceFile(MovieFiles::path(source));
    QVERIFY(fragmentedFile.open(QIODevice::ReadOnly));
    QVERIFY(sourceFile.open(QIODevice::ReadOnly));
    MessageCapture capture;
    const Movie fragmented = MovieFiles::read(&fragmentedFile);
    const Movie original = MovieFiles::read(&sourceFile);
    QCOMPARE(capture.warnings(Category).join("\n"), expectedWarnings(name));
    QCOMPARE(fragmented.byIndex.size(), original.byIndex.size());
    for (size_t t = 0; t < original.byIndex.size(); ++t) {
        const Mov::Track *mine = fragmented.byIndex[t];
        const Mov::Track *theirs = original.byIndex[t];
        QVERIFY(mine && theirs);
        QCOMPARE(MovieFiles::kindOf(*mine), MovieFiles::kindOf(*theirs));
        const Mov::SampleTable &a = *mine->sampleTable();
        const Mov::SampleTable &b = *theirs->sampleTable();
        QCOMPARE(a.sampleCount(), b.sampleCount());
        QCOMPARE(trackBytes(&fragmentedFile, *mine), trackBytes(&sourceFile, *theirs));
        for (int i = 0; i < a.sampleCount(); ++i) {
            // ffmpeg puts the start delay that it leaves out of a fragmented movie's edit list
            // into the first sound sample, and ends the last at the media's end.
            if (!mine->isAudio() || (i > 0 && i < a.sampleCount() - 1))
                QCOMPARE(a.sampleDurationByIndex(i), b.sampleDurationByIndex(i));
            QCOMPARE(a.isSyncSample(i) || !a.haveSyncTable(), b.isSyncSample(i) || !b.haveSyncTable());
            if (b.haveComposTimeToSampleTable())
                QCOMPARE(a.composTimeToSample(i), b.composTimeToSample(i));
        }
        QCOMPARE(mine->editedSampleCount() > 0, true);
    }
}

void TestFiles::gapsInTheTimes_data()
{
    fileRows({"fragmented_gap.mp4", "fragmented_keyframe_gap.mp4"});
}

// Fragments whose decode times jump: the frames stay the samples, one by one from the edit's
// first, each at the time ffprobe gives its packet, so the times after the jump show the gap.
void TestFiles::gapsInTheTimes()
{
    QFETCH(QString, name);

    QFile file(MovieFiles::path(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject probed = probe(file.fileName());
    MessageCapture capture;
    const Movie movie = MovieFiles::read(&file);
    QCOMPARE(movie.reader->videoTracks().size(), 1);
    const Mov::VideoTrack &track = *movie.reader->videoTracks().first();
    QVERIFY(track.sampleTable()->hasGaps());
    QVERIFY(!track.isVFR());
    const qint64 shift = editStart(track, &file);
    QList<qint64> starts;
    for (const QJsonValue &value : probed.value("packets").toArray()) {
        const QJsonObject packet = value.toObject();
        if (packet.value("stream_index").toInt() == track.index())
            starts << number(packet.value("dts")) + shift;
    }
    const int first = track.rawIndexForEditedIndex(0).value();
    QCOMPARE(track.editedSampleCount(), starts.size() - first);
    qint64 largestStep = 0;
    for (int i = 1; i < track.editedSampleCount(); ++i) {
        QCOMPARE(track.rawIndexForEditedIndex(i), Maybe<int>(first + i));
        QCOMPARE(track.timeForEditedIndex(i), starts.at(first + i));
        QCOMPARE(track.findEditedSample(i), track.sampleTable()->findSampleByIndex(first + i));
        largestStep = qMax(largestStep, starts.at(first + i) - starts.at(first + i - 1));
    }
    // The jump is the patched one, far more than a frame.
    QVERIFY(largestStep > 10 * qint64(track.frameDuration()));
}

void TestFiles::longRecording()
{
    // Past 2^31 time units, ffmpeg writes the media header and the edit list in their 64-bit
    // versions; read as version 0 they gave a time scale of 0 and a nonsense edit.
    QFile file(MovieFiles::path("h264_long_v1.mp4"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Movie movie = MovieFiles::read(&file);
    QCOMPARE(movie.reader->movieTimescale(), 1000000);
    QCOMPARE(movie.reader->movieDuration(), Q_INT64_C(2220000000));
    const Mov::Track &track = *movie.at(0);
    QCOMPARE(track.mediaHeader()->timescale(), 1000000);
    QCOMPARE(track.mediaHeader()->duration(), Q_INT64_C(2220000000));
    QCOMPARE(track.editList()->entryCount(), 1);
    QCOMPARE(track.editList()->entryAt(0).trackDuration(), Q_INT64_C(2220000000));
    QCOMPARE(track.editList()->entryAt(0).mediaTime(), Q_INT64_C(120000000));
    QCOMPARE(track.editedSampleCount(), 37);
    QCOMPARE(track.frameDuration(), 60000000.0);
    QCOMPARE(track.timeForEditedIndex(36), Q_INT64_C(2160000000));
}

void TestFiles::writtenFiles_data()
{
    fileRows(WrittenFiles);
}

void TestFiles::writtenFiles()
{
    QFETCH(QString, name);

    QFile file(MovieFiles::path(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject expected = MovieFiles::readJson(MovieFiles::path(name) + ".json").toObject();
    const QJsonArray tracks = expected.value("tracks").toArray();
    QVERIFY(!tracks.isEmpty());

    MessageCapture capture;
    const Movie movie = MovieFiles::read(&file);
    QStringList warnings;
    for (const QJsonValue &warning : expected.value("warnings").toArray())
        warnings << warning.toString();
    // A refused track's warnings are the tables' own, checked below.
    const bool refuses = std::any_of(tracks.begin(), tracks.end(),
        [](const QJsonValue &track) { return track.toObject().value("refused").toBool(); });
    if (!refuses)
        QCOMPARE(capture.warnings(Category), warnings);
    const Mov::Reader &reader = *movie.reader;
    QCOMPARE(reader.movieTimescale(), expected.value("movie_timescale").toInt());
    if (expected.contains("movie_duration"))
        QCOMPARE(reader.movieDuration(), number(expected.value("movie_duration")));
    if (expected.contains("creation")) {
        QCOMPARE(reader.creationTime().toString(Qt::ISODate), expected.value("creation").toString());
        QCOMPARE(reader.modificationTime().toString(Qt::ISODate), expected.value("modification").toString());
        QCOMPARE(reader.creationTime().timeSpec(), Qt::UTC);
    } else {
        QVERIFY(!reader.creationTime().isValid());
    }
    QCOMPARE(reader.userDataName(), expected.value("name").toString(QString()));
    QCOMPARE(reader.userDataCmt(), expected.value("comment").toString(QString()));
    QCOMPARE(reader.userDataTrk(), expected.value("tape").toString(QString()));
    QCOMPARE(QString::fromUtf8(reader.metaXml()), expected.value("xml").toString());

    int kept = 0;
    for (int t = 0; t < tracks.size(); ++t) {
        const QJsonObject description = tracks.at(t).toObject();
        const Mov::Track *found = movie.byIndex.size() > size_t(t) ? movie.byIndex[size_t(t)] : nullptr;
        if (description.value("refused").toBool()) {
            QVERIFY(!found || found->index() != t);
            QVERIFY(capture.warnings().contains(
                "Mov::TimeToSampleTable: entry count 268435456 does not fit in the atom's 712 bytes"));
            continue;
        }
        ++kept;
        QVERIFY2(found, qPrintable(QString("track %1 refused").arg(t)));
        const Mov::Track &track = *found;
        const Mov::SampleTable &table = *track.sampleTable();
        const QJsonArray samples = description.value("samples").toArray();
        QCOMPARE(MovieFiles::kindOf(track),
            description.value("kind").toString() == "c608" || description.value("kind").toString() == "c708"
                ? description.value("code").toString()
                : description.value("kind").toString());
        QCOMPARE(track.fourcc(), description.value("code").toString().toLatin1());
        QCOMPARE(track.timescale(), description.value("timescale").toInt());
        QCOMPARE(qint64(track.trackId()), number(description.value("trackId")));
        QCOMPARE(track.rawSampleCount(), samples.size());
        QCOMPARE(track.editedSampleCount(), samples.size());
        QSet<int> sync;
        for (const QJsonValue &number : description.value("sync").toArray())
            sync << number.toInt();
        for (int i = 0; i < samples.size(); ++i) {
            const QJsonObject sample = samples.at(i).toObject();
            const Binary::Section expectedSection(number(sample.value("offset")), number(sample.value("size")));
            QCOMPARE(table.sampleStartTimeByIndex(i), number(sample.value("time")));
            QCOMPARE(qint64(table.sampleDurationByIndex(i)), number(sample.value("duration")));
            QCOMPARE(table.findSampleByIndex(i), expectedSection);
            if (number(sample.value("duration")) > 0)
                QCOMPARE(table.sampleIndexForTime(number(sample.value("time"))), Maybe<int>(i));
            QCOMPARE(track.findEditedSample(i), expectedSection);
            QCOMPARE(track.rawIndexForEditedIndex(i), Maybe<int>(i));
            if (!sync.isEmpty())
                QCOMPARE(table.isSyncSample(i), sync.contains(i + 1));
            if (table.haveComposTimeToSampleTable())
                QCOMPARE(qint64(table.composTimeToSample(i)), number(sample.value("composition")));
        }
        if (description.value("sync").isNull())
            QVERIFY(!table.haveSyncTable());

        const QJsonObject video = description.value("video").toObject();
        if (!video.isEmpty()) {
            const auto &v = static_cast<const Mov::VideoTrack &>(track);
            if (video.contains("width"))
                QCOMPARE(v.width(), video.value("width").toInt());
            if (video.contains("height"))
                QCOMPARE(v.height(), video.value("height").toInt());
            if (video.contains("depth"))
                QCOMPARE(v.bitsPerSample(), video.value("depth").toInt());
            if (video.contains("version"))
                QCOMPARE(v.version(), video.value("version").toInt());
            if (video.contains("frameSize"))
                QCOMPARE(v.frameSize(), video.value("frameSize").toInt());
            if (video.contains("dar"))
                QCOMPARE(ratio(v.displayAspectRatio().value()), video.value("dar").toString());
            if (video.contains("orientation"))
                QCOMPARE(int(v.getOrientation().value()), video.value("orientation").toInt());
            else
                QCOMPARE(v.getOrientation(), Maybe<Media::FrameFormat::Orientation>(Media::FrameFormat::NotRotated));
            if (video.contains("temporal")) {
                QCOMPARE(int(v.temporalDominance().value()), video.value("temporal").toInt());
                QCOMPARE(int(v.physicalDominance().value()), video.value("physical").toInt());
            }
            if (video.contains("config"))
                QCOMPARE(v.decoderSpecificConfig().toHex(), video.value("config").toString().toLatin1());
            if (video.contains("palette")) {
                const QJsonArray palette = video.value("palette").toArray();
                QCOMPARE(v.colorTable().entryCount(), palette.size());
                for (int i = 0; i < palette.size(); ++i) {
                    const QJsonArray colour = palette.at(i).toArray();
                    const Media::ColorTable::Entry &entry = v.colorTable().entry(i);
                    QCOMPARE((QList<int> {entry.red, entry.green, entry.blue, entry.extra}),
                        (QList<int> {
                            colour.at(0).toInt(), colour.at(1).toInt(), colour.at(2).toInt(), colour.at(3).toInt()}));
                }
            }
            if (video.contains("encoding")) {
                const Media::VideoEncoding found = Media::MovEncoding::find(Media::FourCC(v.fourcc().constData()),
                    v.bitsPerSample(), v.frameSize(), v.frameRate(0), v.version(), false);
                QVERIFY(found.equalsWithoutSize(Media::VideoEncoding::dnx36mbit1080p25()));
            }
        }
        const QJsonObject sound = description.value("sound").toObject();
        if (!sound.isEmpty()) {
            const auto &a = static_cast<const Mov::AudioTrack &>(track);
            QCOMPARE(a.channelCount(), sound.value("channels").toInt());
            QCOMPARE(a.sampleRate(), sound.value("rate").toInt());
            QCOMPARE(a.isCompressed(), sound.value("compressed").toBool());
            QCOMPARE(a.bytesPerSingleSample(),
                sound.contains("bytesPerSingleSample") ? Maybe<int>(sound.value("bytesPerSingleSample").toInt())
                                                       : Maybe<int>());
            if (sound.contains("setsPerFrame"))
                QCOMPARE(a.audioSampleSetsPerFrame(), sound.value("setsPerFrame").toInt());
            const auto flag = [&](const char *key) {
                return sound.contains(key) ? Maybe<bool>(sound.value(key).toBool()) : Maybe<bool>();
            };
            QCOMPARE(a.lpcmBigEndian(), flag("lpcmBigEndian"));
            QCOMPARE(a.lpcmFloat(), flag("lpcmFloat"));
            QCOMPARE(a.v1BigEndian(), flag("v1BigEndian"));
        }
        if (track.isCaption()) {
            const QByteArray type = track.fourcc() == "c608" ? "cdat" : "ccdp";
            const auto &captions = static_cast<const Mov::CaptionTrack &>(track);
            QCOMPARE(captions.frameCount(), samples.size());
            for (int i = 0; i < samples.size(); ++i) {
                const QByteArray bytes = MovieFiles::bytesOf(&file, captions.findFrame(i));
                QCOMPARE(bytes.mid(4, 4), type);
                QCOMPARE(qint64(qFromBigEndian<quint32>(bytes.constData())), qint64(bytes.size()));
            }
        }
        if (track.isTimecode()) {
            const auto &timecode = static_cast<const Mov::TimecodeTrack &>(track);
            QCOMPARE(timecode.readTimecode(&file, 0), description.value("timecode").toInt());
            QCOMPARE(timecode.isDropFrame(), description.value("dropFrame").toBool());
        }
    }
    QCOMPARE(int(std::count_if(movie.byIndex.begin(), movie.byIndex.end(), [](Mov::Track *t) { return t; })), kept);
}

void TestFiles::cutAtAtomBoundaries_data()
{
    fileRows(ffmpegFiles() + WrittenFiles);
}

void TestFiles::cutAtAtomBoundaries()
{
    QFETCH(QString, name);

    // The file cut where an atom starts or ends, or in its header.
    QFile file(MovieFiles::path(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSet<qint64> cuts;
    boundaries(MovieFiles::readJson(MovieFiles::path(name) + ".atoms.json").toArray(), cuts);
    QVERIFY(!cuts.isEmpty());
    compareCutShort(file.readAll(), cuts);
}

void TestFiles::cutShort_data()
{
    fileRows({"vfr_runs.mov", "h264_bframes_pcm.mov", "timecode_2997df.mov", "fragments_by_flags.mp4"});
}

void TestFiles::cutShort()
{
    QFETCH(QString, name);

    // The file cut after every byte from its header on.
    QFile file(MovieFiles::path(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const qint64 moovStart = whole.indexOf("moov") - 4;
    QVERIFY(moovStart > 0);
    QSet<qint64> cuts;
    for (qint64 cut = moovStart; cut < whole.size(); ++cut)
        cuts << cut;
    compareCutShort(whole, cuts);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
