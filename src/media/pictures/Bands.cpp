#include "media/pictures/Bands.h"
#include "util/thread/ThreadSanitizer.h"

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <vector>

namespace Media {

namespace {

std::atomic<int> s_bandCountOverride {0};

// One band of a run. The caller keeps it and waits for it, so the pool never deletes it.
class BandTask : public QRunnable
{
public:
    BandTask(const Bands::LineTask &task, LineBand band, QSemaphore &finished)
        : m_task(task)
        , m_band(band)
        , m_finished(finished)
    {
        setAutoDelete(false);
    }

    void run() override
    {
        // What the caller did before it queued the band comes first.
        Thread::takeOver(Thread::queuedWork());
        m_task(m_band.first, m_band.count);
        m_finished.release();
    }

private:
    const Bands::LineTask &m_task;
    LineBand m_band;
    QSemaphore &m_finished;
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
    // Each band is a task of the global pool that the caller owns: a task the pool has not
    // started yet is taken back and run here, so a kernel called from a pool thread cannot wait
    // for a pool that is full of such waiters.
    QSemaphore finished;
    std::vector<std::unique_ptr<BandTask>> tasks;
    tasks.reserve(size_t(bands.size()));
    for (const LineBand &band : bands)
        tasks.push_back(std::make_unique<BandTask>(task, band, finished));
    QThreadPool *pool = QThreadPool::globalInstance();
    for (size_t i = 1; i < tasks.size(); ++i)
        pool->start(tasks[i].get());
    tasks.front()->run();
    for (size_t i = 1; i < tasks.size(); ++i) {
        if (pool->tryTake(tasks[i].get()))
            tasks[i]->run();
    }
    finished.acquire(int(tasks.size()));
}

void Bands::run(int lineTotal, int bandCount, const LineTask &task)
{
    run(split(lineTotal, bandCount), task);
}

void Bands::runEach(int count, const std::function<void(int index)> &task)
{
    run(count, count, [&task](int first, int number) {
        for (int index = first; index < first + number; ++index)
            task(index);
    });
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
