#include "media/pictures/Bands.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

namespace Media {

namespace {

std::atomic<int> s_bandCountOverride {0};

// One band as a task of the pool; the caller owns it and learns of its end by the semaphore.
class BandTask : public QRunnable
{
public:
    BandTask(const Bands::LineTask &task, const LineBand &band, QSemaphore &done)
        : m_task(task)
        , m_band(band)
        , m_done(done)
    {
        setAutoDelete(false);
    }

    void run() override
    {
        m_task(m_band.first, m_band.count);
        m_done.release();
    }

private:
    const Bands::LineTask &m_task;
    LineBand m_band;
    QSemaphore &m_done;
};

} // namespace

int Bands::countForWidth(int width, int base)
{
    const int forced = s_bandCountOverride.load();
    if (forced > 0)
        return forced;
    if (width <= 720)
        return base;
    if (width <= 1920)
        return 2 * base;
    return 4 * base;
}

QVector<LineBand> Bands::split(int lineTotal, int bandCount)
{
    QVector<LineBand> bands;
    if (bandCount < 1)
        return bands;
    const int total = qMax(lineTotal, 0);
    const int height = total / bandCount;
    int first = 0;
    for (int k = 0; k < bandCount - 1; ++k) {
        bands.append({first, height});
        first += height;
    }
    bands.append({first, total - first});
    return bands;
}

QVector<LineBand> Bands::splitOnEvenLines(int lineTotal, int bandCount)
{
    QVector<LineBand> bands;
    if (bandCount < 1)
        return bands;
    const int total = qMax(lineTotal, 0);
    int height = total / bandCount;
    if (height % 2 != 0)
        ++height;
    int first = 0;
    for (int k = 0; k < bandCount - 1; ++k) {
        const int count = qMin(height, total - first);
        bands.append({first, count});
        first += count;
    }
    bands.append({first, total - first});
    return bands;
}

void Bands::run(const QVector<LineBand> &bands, const LineTask &task)
{
    if (bands.isEmpty())
        return;
    if (bands.size() == 1) {
        task(bands.first().first, bands.first().count);
        return;
    }
    // The first band runs on the calling thread while the pool starts the others; bands the
    // pool has not started by then (it is shared, and may be busy) are taken back and run here
    // too, so the call never waits for a thread that is not working on it.
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore done;
    std::vector<std::unique_ptr<BandTask>> others;
    others.reserve(size_t(bands.size() - 1));
    for (int i = 1; i < bands.size(); ++i) {
        others.push_back(std::make_unique<BandTask>(task, bands.at(i), done));
        pool->start(others.back().get());
    }
    task(bands.first().first, bands.first().count);
    for (auto it = others.rbegin(); it != others.rend(); ++it) {
        if (pool->tryTake(it->get()))
            (*it)->run();
    }
    done.acquire(int(others.size()));
}

void Bands::run(int lineTotal, int bandCount, const LineTask &task)
{
    run(split(lineTotal, bandCount), task);
}

int Bands::bandCountOverride()
{
    return s_bandCountOverride.load();
}

void Bands::setBandCountOverride(int count)
{
    s_bandCountOverride.store(qMax(count, 0));
}

ScopedBandCount::ScopedBandCount(int count)
    : m_previous(Bands::bandCountOverride())
{
    Bands::setBandCountOverride(count);
}

ScopedBandCount::~ScopedBandCount()
{
    Bands::setBandCountOverride(m_previous);
}

} // namespace Media
