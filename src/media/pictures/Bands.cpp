#include "media/pictures/Bands.h"

#include <QFutureSynchronizer>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>

namespace Media {

namespace {

std::atomic<int> s_bandCountOverride {0};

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
    if (bands.size() == 1) {
        task(bands.first().first, bands.first().count);
        return;
    }
    QFutureSynchronizer<void> synchronizer;
    synchronizer.setCancelOnWait(false);
    for (const LineBand &band : bands) {
        // Each task holds its own copy of the kernel's arguments.
        synchronizer.addFuture(
            QtConcurrent::run(QThreadPool::globalInstance(), [task, band] { task(band.first, band.count); }));
    }
    synchronizer.waitForFinished();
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
