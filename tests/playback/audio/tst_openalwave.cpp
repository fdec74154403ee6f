// What the OpenAL output makes heard, through openal-soft's wave-file device: a private
// configuration names the file and a 16-bit stereo output at the blocks' rate, without dither or
// limiter, so the file holds the pushed samples times the device's panning gains.
#include "playback/audio/OpenAlPlayer.h"
#include "playback/audio/OpenAlSystem.h"

#include "media/audio/OwnedInterleavedAudio.h"

#include "TestHelpers.h"
#include "playback/WaveFile.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtMath>
#include <QtTest>

#include <cstring>
#include <memory>

using Media::AudioPacking;
using Media::AudioSpec;
using Media::OwnedInterleavedAudio;

Q_DECLARE_METATYPE(Media::AudioPacking)

namespace {

constexpr int rate = 48000;

// A tone per channel, of its own pitch and loudness, so that the channels cannot be mistaken.
double toneOf(int set, int channel)
{
    const double amplitude = channel == 0 ? 0.5 : 0.3;
    const double hertz = channel == 0 ? 440.0 : 1000.0;
    // Not starting at zero, so that the first sample heard shows where the blocks begin.
    return amplitude * qSin(2 * M_PI * hertz * set / rate + 1.0);
}

OwnedInterleavedAudio toneBlock(const AudioSpec &spec, int first, int sets)
{
    OwnedInterleavedAudio owned(spec, sets);
    quint8 *bytes = static_cast<quint8 *>(owned.audioRef().data().startPtr());
    for (int set = 0; set < sets; ++set) {
        for (int channel = 0; channel < spec.channelCount(); ++channel) {
            const double value = toneOf(first + set, channel);
            quint8 *at = bytes + (set * spec.channelCount() + channel) * spec.packing().bytesPerStoredSample();
            if (spec.packing() == AudioPacking::le32float()) {
                const float f = float(value);
                std::memcpy(at, &f, 4);
            } else if (spec.packing() == AudioPacking::le24()) {
                const qint32 wide = qint32(qRound(value * 8388607));
                for (int byte = 0; byte < 3; ++byte)
                    at[byte] = quint8(wide >> (8 * byte));
            } else {
                qToLittleEndian<qint16>(qint16(qRound(value * 32767)), at);
            }
        }
    }
    return owned;
}

using TestWave::readWave;
using TestWave::Wave;

} // namespace

class TestOpenAlWave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void samplesHeard_data();
    void samplesHeard();

private:
    QTemporaryDir m_dir;
    QString m_wavePath;
};

void TestOpenAlWave::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_wavePath = m_dir.filePath("heard.wav");
    const QString configuration = m_dir.filePath("alsoft.conf");
    QVERIFY(writeFile(configuration,
        QString("[general]\n"
                "channels = stereo\n"
                "sample-type = int16\n"
                "frequency = %1\n"
                "stereo-mode = speakers\n"
                "stereo-encoding = panpot\n"
                "output-limiter = false\n"
                "dither = false\n"
                "hrtf = false\n"
                "[wave]\n"
                "file = %2\n")
            .arg(rate)
            .arg(m_wavePath)
            .toUtf8()));
    // Read by openal-soft when it opens its first device.
    qputenv("ALSOFT_DRIVERS", "wave");
    qputenv("ALSOFT_CONF", QFile::encodeName(configuration));
}

void TestOpenAlWave::samplesHeard_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<AudioPacking>("packing");

    QTest::newRow("mono") << 1 << AudioPacking::le16();
    QTest::newRow("stereo") << 2 << AudioPacking::le16();
    QTest::newRow("stereo, 24-bit") << 2 << AudioPacking::le24();
    QTest::newRow("stereo, float") << 2 << AudioPacking::le32float();
}

void TestOpenAlWave::samplesHeard()
{
    QFETCH(int, channels);
    QFETCH(AudioPacking, packing);
    const AudioSpec spec(packing, rate, channels);
    const int blockSets = 2400;
    const int blocks = 4;
    {
        OpenAlSystem system;
        QVERIFY(system.hasDevice());
        OpenAlPlayer player(spec);
        QVERIFY(player.init());
        for (int i = 0; i < blocks; ++i)
            player.push(toneBlock(spec, i * blockSets, blockSets).audio());
        player.play();
        QTRY_COMPARE(player.sampleSetsPlayed(), qint64(blocks * blockSets));
        QCOMPARE(player.stop(), qint64(blocks * blockSets));
        // Closing the device completes the file.
    }
    const Wave wave = readWave(readFile(m_wavePath));
    QCOMPARE(wave.channels, 2);
    QCOMPARE(wave.rate, rate);
    QCOMPARE(wave.bits, 16);

    // The device sounds silence until the sources start.
    int start = 0;
    while (start < wave.samples.size() && wave.samples.at(start) == 0 && wave.samples.at(start + 1) == 0)
        start += 2;
    start /= 2;
    const int heard = wave.samples.size() / 2 - start;
    QVERIFY2(heard >= blocks * blockSets, qPrintable(QString::number(heard)));

    // The gains of the device's panning: measured from the file, then every sample checked.
    // Mono sits in the middle; stereo channels at the speakers.
    double gains[2][2] = {};
    double energy[2] = {};
    const int sets = blocks * blockSets;
    for (int set = 0; set < sets; ++set) {
        for (int source = 0; source < channels; ++source)
            energy[source] += toneOf(set, source) * toneOf(set, source);
        for (int out = 0; out < 2; ++out) {
            const double value = wave.samples.at(2 * (start + set) + out) / 32768.0;
            for (int source = 0; source < channels; ++source)
                gains[out][source] += value * toneOf(set, source);
        }
    }
    for (int out = 0; out < 2; ++out) {
        for (int source = 0; source < channels; ++source)
            gains[out][source] /= energy[source];
    }
    if (channels == 1) {
        // The same on both sides, below full (openal-soft's centre is about 0.6).
        QVERIFY(qAbs(gains[0][0] - gains[1][0]) < 0.01);
        QVERIFY2(gains[0][0] > 0.5 && gains[0][0] < 0.75, qPrintable(QString::number(gains[0][0])));
    } else {
        // Each channel on its own side, at full gain.
        for (int out = 0; out < 2; ++out) {
            for (int source = 0; source < 2; ++source) {
                const double expected = out == source ? 1.0 : 0.0;
                QVERIFY2(qAbs(gains[out][source] - expected) < 0.01,
                    qPrintable(QString("%1 to %2: %3").arg(source).arg(out).arg(gains[out][source])));
            }
        }
    }

    // Within 2 steps of 16 bits for every sample.
    int worst = 0;
    for (int set = 0; set < sets; ++set) {
        for (int out = 0; out < 2; ++out) {
            double expected = 0;
            for (int source = 0; source < channels; ++source)
                expected += gains[out][source] * toneOf(set, source);
            const int difference = qAbs(wave.samples.at(2 * (start + set) + out) - qRound(expected * 32768));
            worst = qMax(worst, difference);
        }
    }
    QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    // After the blocks, silence again.
    for (int i = 2 * (start + sets); i < wave.samples.size(); ++i)
        QCOMPARE(wave.samples.at(i), qint16(0));
}

QTEST_GUILESS_MAIN(TestOpenAlWave)
#include "tst_openalwave.moc"
