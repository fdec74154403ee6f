// Whole MOV and MP4 files from the media-files fixture: ffmpeg's, checked against ffprobe, and
// the atom writer's, checked against what the writer says it wrote.
#include "media/mov/EsDescriptor.h"

#include "MessageCapture.h"
#include "MovFileTracks.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QtEndian>
#include <QtTest>

extern "C" {
#include <libavutil/timecode.h>
}

using MovFileTracks::FileTrack;
using MovFileTracks::Movie;

namespace {

QString mediaFile(const QString &name)
{
    return QStringLiteral(ZUREDI_MEDIA_FILES_DIR "/mov/") + name;
}

QJsonValue readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonValue();
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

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

qint64 number(const QJsonValue &value)
{
    return value.isString() ? value.toString().toLongLong() : qint64(value.toDouble());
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
        QCOMPARE(atom.contentStart(), number(node.value("contentStart")));
        QCOMPARE(atom.contentSize(), number(node.value("contentSize")));
        if (containers.contains(atom.type().bytes()))
            compareWalk(parser.contentsReader(atom), node.value("children").toArray(), here);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY2(i == expected.size(), qPrintable(where + ": fewer atoms than the writer's walk"));
}

// The edit's start in the media, as ffmpeg shifts its times by it; 0 without an edit list.
qint64 editStart(const Mov::Track &track, const Binary::Reader &trak)
{
    if (track.editList())
        return track.editList()->getFirstNonEmptyEntry().mediaTime();
    const Binary::Reader edts = MovFileTracks::child(trak, "edts");
    if (!edts.device())
        return 0;
    return Mov::EditList::readFromEdts(edts)->getFirstNonEmptyEntry().mediaTime();
}

Binary::Reader trakAt(QIODevice *device, int index)
{
    const Binary::Reader moov = MovFileTracks::child(Binary::Reader::bigEndian(device), "moov");
    Mov::Parser parser(moov);
    int i = 0;
    for (Mov::Atom atom = parser.firstAtom(); atom.isValid(); atom = parser.nextAtom()) {
        if (atom.type() == Mov::AtomType("trak") && i++ == index)
            return parser.contentsReader(atom);
    }
    return Binary::Reader();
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

// The bytes of a section of the file.
QByteArray bytesOf(QIODevice *device, const Binary::Section &section)
{
    device->seek(section.start());
    return device->read(section.size());
}

// Adds the samples of the movie's fragments the way the movie reader does: the n-th "traf" of
// a "moof" to the n-th track, each run at the base data offset plus its own.
void addFragments(QIODevice *device, Movie &movie)
{
    for (const Mov::Atom &moof : movie.fragments) {
        Mov::Parser parser(Binary::Reader::bigEndian(device).subReader(moof.contentStart(), moof.contentSize()));
        size_t position = 0;
        for (Mov::Atom traf = parser.firstAtom(); traf.isValid(); traf = parser.nextAtom()) {
            if (traf.type() != Mov::AtomType("traf"))
                continue;
            Mov::Track *track = position < movie.tracks.size() ? movie.tracks[position].track.get() : nullptr;
            ++position;
            Mov::Parser runs(parser.contentsReader(traf));
            quint64 base = 0;
            for (Mov::Atom atom = runs.firstAtom(); atom.isValid(); atom = runs.nextAtom()) {
                Binary::Reader contents = runs.contentsReader(atom);
                if (atom.type() == Mov::AtomType("tfhd")) {
                    contents.skipBytes(8);
                    base += contents.readUint64().value();
                } else if (atom.type() == Mov::AtomType("trun") && track) {
                    const quint32 flags = contents.readUint32().value();
                    const quint32 count = contents.readUint32().value();
                    const quint64 at = base + contents.readUint32().value();
                    track->beginFragment(int(count), at);
                    for (quint32 i = 0; i < count; ++i) {
                        const quint32 size = (flags & 0x200) ? contents.readUint32().value() : 0;
                        Maybe<unsigned int> composition;
                        if (flags & 0x800)
                            composition = contents.readUint32().value();
                        track->addFragmentSample(at, size, Maybe<unsigned int>(0u), composition);
                    }
                }
            }
        }
    }
}

const QStringList FfmpegFiles = {"h264_bframes_pcm.mov", "h264_aac.mp4", "h264_long_v1.mp4", "timecode_25.mov",
    "timecode_2997df.mov", "captions_c608.mov"};
const QStringList WrittenFiles
    = {"vfr_runs.mov", "fragmented_written.mp4", "compressed_header.mov", "damaged_stts_count.mov"};

// A test's rows: one per file name.
void fileRows(const QStringList &names)
{
    QTest::addColumn<QString>("name");
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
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
    void longRecording();
    void elementaryStreamOfAac();
    void writtenFiles_data();
    void writtenFiles();
    void cutShort_data();
    void cutShort();
};

void TestFiles::atomWalks_data()
{
    fileRows(FfmpegFiles + WrittenFiles + QStringList {"fragmented.mp4"});
}

void TestFiles::atomWalks()
{
    QFETCH(QString, name);

    QFile file(mediaFile(name));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QJsonArray expected = readJson(mediaFile(name) + ".atoms.json").toArray();
    QVERIFY(!expected.isEmpty());
    MessageCapture capture;
    compareWalk(Binary::Reader::bigEndian(&file), expected, name);
    QCOMPARE(capture.warnings(), QStringList());
}

void TestFiles::againstFfprobe_data()
{
    fileRows(FfmpegFiles);
}

void TestFiles::againstFfprobe()
{
    QFETCH(QString, name);

    QFile file(mediaFile(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject probed = probe(file.fileName());
    const QJsonArray streams = probed.value("streams").toArray();
    QVERIFY(!streams.isEmpty());
    MessageCapture capture;
    Movie movie = MovFileTracks::read(&file);
    QCOMPARE(int(movie.tracks.size()), streams.size());

    QString videoRate;
    for (const QJsonValue &stream : streams) {
        if (stream.toObject().value("codec_type").toString() == "video")
            videoRate = stream.toObject().value("r_frame_rate").toString();
    }
    for (const QJsonValue &value : streams) {
        const QJsonObject stream = value.toObject();
        const int index = stream.value("index").toInt();
        const QString what = QString("%1 stream %2").arg(name).arg(index);
        const FileTrack &fileTrack = movie.tracks[size_t(index)];
        QVERIFY2(fileTrack.track, qPrintable(what + " refused"));
        const Mov::Track &track = *fileTrack.track;
        const Mov::SampleTable &table = *track.sampleTable();
        const qint64 shift = editStart(track, trakAt(&file, index));
        QJsonArray packets;
        for (const QJsonValue &packet : probed.value("packets").toArray()) {
            if (packet.toObject().value("stream_index").toInt() == index)
                packets << packet;
        }
        QVERIFY(!packets.isEmpty());

        if (stream.value("codec_name").toString().startsWith("pcm_")) {
            // ffmpeg hands PCM out a run of sample sets at a time: each run is the edited frames
            // from its time, back to back in one chunk.
            const int setSize = table.sampleSize();
            QCOMPARE(setSize, stream.value("channels").toInt() * stream.value("bits_per_sample").toInt() / 8);
            for (const QJsonValue &value : packets) {
                const QJsonObject packet = value.toObject();
                const int first = int(number(packet.value("dts")) + shift);
                const int wanted = int(number(packet.value("size")) / setSize);
                int count = 0;
                const Binary::Section run = track.findEditedSamples(first, wanted, count);
                QCOMPARE(count, wanted);
                QCOMPARE(run.start(), number(packet.value("pos")));
                QCOMPARE(run.size(), number(packet.value("size")));
            }
        } else {
            // One packet per sample, in decode order.
            QVERIFY(packets.size() <= table.sampleCount());
            for (int i = 0; i < packets.size(); ++i) {
                const QJsonObject packet = packets.at(i).toObject();
                const qint64 dts = table.sampleStartTimeByIndex(i) - shift;
                const qint64 pts
                    = dts + (table.haveComposTimeToSampleTable() ? qint64(table.composTimeToSample(i)) : 0);
                const Binary::Section sample = table.findSampleByIndex(i);
                QCOMPARE(dts, number(packet.value("dts")));
                QCOMPARE(pts, number(packet.value("pts")));
                QCOMPARE(sample.start(), number(packet.value("pos")));
                if (fileTrack.kind == "caption") {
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
        // edit's end.
        const int count = track.editedSampleCount();
        const int firstRaw = track.rawIndexForEditedIndex(0).value();
        QCOMPARE(count + firstRaw, int(number(stream.value("nb_frames"))));
        const qint64 start = track.timeForEditedIndex(0)
            + (table.haveComposTimeToSampleTable() ? table.composTimeToSample(firstRaw) : 0) - shift;
        QCOMPARE(start, number(stream.value("start_pts")));
        const qint64 duration = track.isVFR()
            ? table.totalTime()
            : qMin(qint64(count * track.frameDuration()), qint64(track.editedDuration()));
        QCOMPARE(duration, number(stream.value("duration_ts")));
        QCOMPARE(qint64(track.timescale()), qint64(1) * stream.value("time_base").toString().section('/', 1).toInt());

        if (fileTrack.kind == "tmcd") {
            const QString text = stream.value("tags").toObject().value("timecode").toString();
            const Mov::TimecodeTrack &timecode = static_cast<const Mov::TimecodeTrack &>(track);
            QCOMPARE(timecode.readTimecode(&file, 0), timecodeFrames(text, videoRate));
            QCOMPARE(timecode.isDropFrame(), text.contains(';'));
        }
        if (fileTrack.kind == "caption") {
            QVERIFY(track.isCaption());
            QCOMPARE(track.fourcc(), QByteArray("c608"));
            QVERIFY(track.isVFR());
        }
    }
    QCOMPARE(capture.warnings(), QStringList());
}

void TestFiles::longRecording()
{
    // Past 2^31 time units, ffmpeg writes the media header and the edit list in their 64-bit
    // versions; read as version 0 they gave a time scale of 0 and a nonsense edit.
    QFile file(mediaFile("h264_long_v1.mp4"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const Binary::Reader trak = trakAt(&file, 0);
    const auto header
        = Mov::MediaHeader::readFromMdhd(MovFileTracks::child(MovFileTracks::child(trak, "mdia"), "mdhd"));
    QCOMPARE(header->timescale(), 1000000);
    QCOMPARE(header->duration(), Q_INT64_C(2220000000));
    const auto edits = Mov::EditList::readFromEdts(MovFileTracks::child(trak, "edts"));
    QCOMPARE(edits->entryCount(), 1);
    QCOMPARE(edits->entryAt(0).trackDuration(), Q_INT64_C(2220000000));
    QCOMPARE(edits->entryAt(0).mediaTime(), Q_INT64_C(120000000));

    Movie movie = MovFileTracks::read(&file);
    const Mov::Track &track = *movie.tracks.at(0).track;
    QCOMPARE(track.editedSampleCount(), 37);
    QCOMPARE(track.frameDuration(), 60000000.0);
    QCOMPARE(track.timeForEditedIndex(36), Q_INT64_C(2160000000));
}

void TestFiles::elementaryStreamOfAac()
{
    QFile file(mediaFile("h264_aac.mp4"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject audio = probe(file.fileName()).value("streams").toArray().at(1).toObject();
    Movie movie = MovFileTracks::read(&file);
    QByteArray specific = movie.tracks.at(1).track->sampleTable()->stsdTypeSpecificPart();
    QBuffer buffer(&specific);
    buffer.open(QIODevice::ReadOnly);
    // Version 0 sound description: 20 bytes of fields, then its atoms.
    const Binary::Reader esds
        = MovFileTracks::child(Binary::Reader::bigEndian(&buffer).subReader(20, specific.size() - 20), "esds");
    QVERIFY(esds.device());
    const auto descriptor = Mov::EsDescriptor::readFromEsds(esds);
    QVERIFY(descriptor);
    QCOMPARE(descriptor->objectProfileIndication(), quint8(0x40));
    QCOMPARE(descriptor->audioSamplingFrequency(), Maybe<int>(audio.value("sample_rate").toString().toInt()));
    QCOMPARE(descriptor->audioChannelCount(), Maybe<int>(audio.value("channels").toInt()));
}

void TestFiles::writtenFiles_data()
{
    fileRows(WrittenFiles);
}

void TestFiles::writtenFiles()
{
    QFETCH(QString, name);

    QFile file(mediaFile(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject expected = readJson(mediaFile(name) + ".json").toObject();
    const QJsonArray tracks = expected.value("tracks").toArray();
    QVERIFY(!tracks.isEmpty());

    MessageCapture capture;
    QByteArray inflated;
    QBuffer inflatedDevice;
    Movie movie = MovFileTracks::read(&file, &inflated, &inflatedDevice);
    addFragments(&file, movie);
    QCOMPARE(int(movie.tracks.size()), tracks.size());
    QCOMPARE(movie.movieTimescale, expected.value("movie_timescale").toInt());

    for (int t = 0; t < tracks.size(); ++t) {
        const QJsonObject description = tracks.at(t).toObject();
        const FileTrack &fileTrack = movie.tracks[size_t(t)];
        if (description.value("refused").toBool()) {
            QVERIFY(!fileTrack.track);
            QVERIFY(capture.warnings().contains(
                "Mov::TimeToSampleTable: entry count 268435456 does not fit in the atom's 712 bytes"));
            continue;
        }
        QVERIFY2(fileTrack.track, qPrintable(QString("track %1 refused").arg(t)));
        const Mov::Track &track = *fileTrack.track;
        const Mov::SampleTable &table = *track.sampleTable();
        const QJsonArray samples = description.value("samples").toArray();
        QCOMPARE(track.fourcc(), description.value("code").toString().toLatin1());
        QCOMPARE(track.timescale(), description.value("timescale").toInt());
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
        }
        if (fileTrack.kind == "caption") {
            const QByteArray type = description.value("code").toString() == "c608" ? "cdat" : "ccdp";
            const Mov::CaptionTrack &captions = static_cast<const Mov::CaptionTrack &>(track);
            QCOMPARE(captions.frameCount(), samples.size());
            for (int i = 0; i < samples.size(); ++i) {
                const QByteArray bytes = bytesOf(&file, captions.findFrame(i));
                QCOMPARE(bytes.mid(4, 4), type);
                QCOMPARE(qint64(qFromBigEndian<quint32>(bytes.constData())), qint64(bytes.size()));
            }
        }
        if (fileTrack.kind == "tmcd") {
            const Mov::TimecodeTrack &timecode = static_cast<const Mov::TimecodeTrack &>(track);
            QCOMPARE(timecode.readTimecode(&file, 0), description.value("timecode").toInt());
            QCOMPARE(timecode.isDropFrame(), description.value("dropFrame").toBool());
        }
    }
}

void TestFiles::cutShort_data()
{
    fileRows({"vfr_runs.mov", "h264_bframes_pcm.mov", "timecode_2997df.mov"});
}

void TestFiles::cutShort()
{
    QFETCH(QString, name);

    // The file cut after every byte of its header: every table cut short is refused, so a track
    // read from what is left has the whole file's samples, or fewer of them, never others.
    QFile file(mediaFile(name));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QBuffer wholeDevice;
    wholeDevice.setData(whole);
    wholeDevice.open(QIODevice::ReadOnly);
    MessageCapture capture;
    const Movie reference = MovFileTracks::read(&wholeDevice);
    const qint64 moovStart = whole.indexOf("moov") - 4;
    QVERIFY(moovStart > 0);

    for (qint64 cut = moovStart; cut < whole.size(); ++cut) {
        QBuffer device;
        device.setData(whole.left(int(cut)));
        device.open(QIODevice::ReadOnly);
        const Movie movie = MovFileTracks::read(&device);
        QVERIFY(movie.tracks.size() <= reference.tracks.size());
        for (size_t t = 0; t < movie.tracks.size(); ++t) {
            const Mov::Track *track = movie.tracks[t].track.get();
            if (!track)
                continue;
            const Mov::Track &full = *reference.tracks[t].track;
            QVERIFY(track->rawSampleCount() <= full.rawSampleCount());
            for (int i = 0; i < track->rawSampleCount(); ++i) {
                const Binary::Section sample = track->sampleTable()->findSampleByIndex(i);
                QVERIFY2(sample.isNull() || sample == full.sampleTable()->findSampleByIndex(i),
                    qPrintable(QString("cut at %1, track %2, sample %3").arg(cut).arg(t).arg(i)));
                QCOMPARE(
                    track->sampleTable()->sampleStartTimeByIndex(i), full.sampleTable()->sampleStartTimeByIndex(i));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
