/*
 * Runs one or two AC-3 workers in step over the same input and presents them as a single decoder.
 * initialize decides how many are needed and creates them; the data calls then go to each worker
 * in turn, and takeSamples empties both. Differing answers fail the start, but later on they are
 * only logged and the last worker's answer is returned.
 */
#include "media/mainconcept/MainConceptDolbyAudioDecoder.h"
#include "LibraryLogging.h"

#include "media/mainconcept/MainConceptAc3AudioDecoder.h"

#include <QDebug>

namespace Media {

// The list owns its workers through plain pointers, so deleteWorkers has to run before this goes.
struct MainConceptDolbyAudioDecoder::Private
{
    MainConceptDolbyAudioDecoder *decoder = nullptr;
    // Normal output first, raw output second.
    QVector<MainConceptAc3AudioDecoder *> workers;
    // Where the second worker drops what is not taken.
    OwnedInterleavedAudio dropped;
};

MainConceptDolbyAudioDecoder::MainConceptDolbyAudioDecoder(int sampleRate, int channelCount, const QVariant &config)
    : AudioDecoder(sampleRate, channelCount)
    , m_config(config.toMap())
    , d(std::make_unique<Private>())
{
    d->decoder = this;
}

MainConceptDolbyAudioDecoder::~MainConceptDolbyAudioDecoder()
{
    deleteWorkers();
}

void MainConceptDolbyAudioDecoder::deleteWorkers()
{
    qDeleteAll(d->workers);
    d->workers.clear();
}

MainConceptAc3AudioDecoder *MainConceptDolbyAudioDecoder::createWorker(const AudioSpec &spec, const QVariant &config)
{
    return new MainConceptAc3AudioDecoder(this, spec, config);
}

int MainConceptDolbyAudioDecoder::workerCount() const
{
    return d->workers.size();
}

MainConceptAc3AudioDecoder *MainConceptDolbyAudioDecoder::worker(int index) const
{
    return index >= 0 && index < d->workers.size() ? d->workers.at(index) : nullptr;
}

int MainConceptDolbyAudioDecoder::initialize()
{
    // Must come before outSpec is asked below: with workers still in the list, it would answer
    // with the old first worker's format and not the stream's.
    deleteWorkers();
    AudioDecoder::initialize();
    QList<QVariantMap> configs {m_config};
    QList<AudioSpec> specs {outSpec()};
    const auto raw = m_config.constFind(QStringLiteral("produce_raw_decoded_audio"));
    if (!m_config.isEmpty() && raw != m_config.constEnd() && raw->toBool()) {
        // Missing keys mean 16 bits and byte order 0. The raw format differs from the normal one
        // only in packing; rate and channel count are shared.
        const int bits = m_config.value(QStringLiteral("output_sample_size"), 16).toInt();
        const auto order = AudioPacking::ByteOrder(m_config.value(QStringLiteral("byte_order"), 0).toInt());
        const AudioSpec rawSpec(AudioPacking(bits, order), specs.first().frequency(), specs.first().channelCount());
        // A second worker is worth its decoding time only for another format. A sample size of 24
        // differs from the 16-bit normal output and gives two workers; when both formats are
        // equal, one worker serves both and outRawSpec reports its format.
        if (rawSpec != specs.first()) {
            qCDebug(lcLibrary) << "MainConceptDolbyAudioDecoder:initialize() creates a second decoder to output"
                               << rawSpec;
            // This changes a copy: the first worker sees the flag off, while m_config, handed to
            // the second, keeps it on.
            configs.first().insert(QStringLiteral("produce_raw_decoded_audio"), false);
            configs.append(m_config);
            specs.append(rawSpec);
        }
    }
    int result = 0;
    for (int i = 0; i < specs.size(); ++i) {
        MainConceptAc3AudioDecoder *worker = createWorker(specs.at(i), configs.at(i));
        const int started = worker->initialize();
        if (started == 0) {
            // Until it is appended the worker belongs to this function, so each early return
            // deletes it.
            delete worker;
            return 0;
        }
        // The caller gets a single result that tells it how to go on, so both workers must ask for
        // the same next step.
        if (i > 0 && started != result) {
            qCWarning(lcLibrary) << "MainConceptDolbyAudioDecoder:initialize() second internal decoder doesn't "
                                    "return the same initialization result as the first one. Initialization failed";
            delete worker;
            return 0;
        }
        d->workers.append(worker);
        result = started;
    }
    return result;
}

int MainConceptDolbyAudioDecoder::initializeWithData(Mem::ConstSection data, int &bytesUsed)
{
    int result = 0;
    int lastUsed = 0;
    for (int i = 0; i < d->workers.size(); ++i) {
        // Each worker is offered the whole section, whatever the one before it used.
        int used = data.size();
        const int answer = d->workers.at(i)->initializeWithData(data, used);
        if (i > 0) {
            if (used != lastUsed)
                qCWarning(lcLibrary) << "MainConceptDolbyAudioDecoder:initializeWithData() second internal decoder "
                                        "doesn't return the same bytes consumed as the first one. Warning!!";
            if (answer != result)
                qCWarning(lcLibrary) << "MainConceptDolbyAudioDecoder:initializeWithData() second internal decoder "
                                        "doesn't return the same result as the first one. Warning!!";
        }
        result = answer;
        lastUsed = used;
        // Ends up as the last worker's count; without workers it is left untouched and the result
        // is 0.
        bytesUsed = used;
    }
    return result;
}

int MainConceptDolbyAudioDecoder::decodeData(Mem::ConstSection data)
{
    int result = 0;
    for (int i = 0; i < d->workers.size(); ++i) {
        // Both must see each section, or the raw output would drift away from the normal one.
        const int answer = d->workers.at(i)->decodeData(data);
        if (i > 0 && answer != result)
            qCWarning(lcLibrary) << "MainConceptDolbyAudioDecoder:decodeData() second internal decoder doesn't "
                                    "return the same result as the first one. Warning!!";
        result = answer;
    }
    return result;
}

int MainConceptDolbyAudioDecoder::samplesAvailableCount() const
{
    int result = 0;
    for (int i = 0; i < d->workers.size(); ++i) {
        const int answer = d->workers.at(i)->samplesAvailableCount();
        if (i > 0 && answer != result)
            qCWarning(lcLibrary) << "MainConceptDolbyAudioDecoder:samplesAvailableCount() second internal decoder "
                                    "doesn't return the same result as the first one. Warning!!";
        result = answer;
    }
    return result;
}

void MainConceptDolbyAudioDecoder::takeSamples(InterleavedAudio out, InterleavedAudio raw)
{
    if (d->workers.isEmpty())
        return;
    d->workers.first()->takeSamples(out, InterleavedAudio());
    if (d->workers.size() < 2)
        return;
    MainConceptAc3AudioDecoder *second = d->workers.at(1);
    // No raw buffer was given, but the second worker has decoded the same data and has to be
    // drained as well.
    if (raw.isNull() && out.sampleSetCount() > 0) {
        const AudioSpec spec = second->outSpec();
        // The scratch buffer is kept between calls and replaced only when the format changes or
        // more sample sets are needed than it holds.
        if (d->dropped.audio().spec() != spec || d->dropped.audio().sampleSetCount() < out.sampleSetCount())
            d->dropped = OwnedInterleavedAudio(spec, out.sampleSetCount());
        // Never asks for more than the second worker holds: if 1536 sets go out and it has 1024,
        // 1024 are dropped.
        raw = d->dropped.audio().left(qMin(out.sampleSetCount(), second->samplesAvailableCount()));
    }
    second->takeSamples(raw, InterleavedAudio());
}

void MainConceptDolbyAudioDecoder::clear()
{
    for (MainConceptAc3AudioDecoder *worker : qAsConst(d->workers))
        worker->clear();
}

void MainConceptDolbyAudioDecoder::setConfig(const QVariant &config)
{
    m_config = config.toMap();
}

AudioSpec MainConceptDolbyAudioDecoder::outSpec() const
{
    // The fallback also serves initialize, which calls this while the list is empty.
    return d->workers.isEmpty() ? AudioDecoder::outSpec() : d->workers.first()->outSpec();
}

AudioSpec MainConceptDolbyAudioDecoder::outRawSpec() const
{
    if (d->workers.size() >= 2)
        return d->workers.at(1)->outSpec();
    return outSpec();
}

} // namespace Media
