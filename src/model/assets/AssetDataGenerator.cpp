#include "model/assets/AssetDataGenerator.h"
#include "LibraryLogging.h"
#include "util/thread/ThreadSanitizer.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <atomic>
#include <exception>
#include <memory>

namespace Qorm {

namespace {

std::atomic<AssetDataGenerator *> theInstance {nullptr};

// One generate() call on the pool. The asset reference keeps the asset alive until the
// loop has read the result.
struct Load
{
    AssetPtr asset;
    int result = 0;
    bool finished = false;
};

// One kind's failure is that asset's alone: logged, not loaded again, and the loop goes on.
int generateCatching(Asset &asset)
{
    try {
        return asset.generate();
    } catch (const std::exception &error) {
        qCWarning(lcLibrary).noquote() << "AssetDataGenerator: loading" << asset.debugName()
                                       << "failed:" << QString::fromLocal8Bit(error.what());
    } catch (...) {
        qCWarning(lcLibrary).noquote() << "AssetDataGenerator: loading" << asset.debugName()
                                       << "failed: unknown exception";
    }
    return 0;
}

bool isLoading(const QList<std::shared_ptr<Load>> &loads, const Asset *asset)
{
    for (const std::shared_ptr<Load> &load : loads) {
        if (load->asset.data() == asset)
            return true;
    }
    return false;
}

} // namespace

class AssetDataGenerator::AssetDataGeneratorPrivate
{
public:
    QList<AssetPtr> queue;
    // Guards the queue and the loads; the loop waits on wake for a submission, a finished
    // load or the shut-down.
    mutable QMutex lock;
    QWaitCondition wake;
    QList<std::shared_ptr<Load>> loads;
    QThreadPool pool;
    std::atomic<bool> shutdown {false};
    std::atomic<Media::IMetadataProvider *> provider {nullptr};
    std::atomic<quint64> turns {0};
};

AssetDataGenerator::AssetDataGenerator(QObject *parent)
    : QThread(parent)
    , d(new AssetDataGeneratorPrivate)
{
    d->pool.setMaxThreadCount(MaxLoads);
    theInstance.store(this);
}

AssetDataGenerator::~AssetDataGenerator()
{
    shutdown();
    // The loop ends at once after shutdown(); the private object goes only after it has.
    wait();
    Thread::takeOver(this);
    qCDebug(lcLibrary) << "AssetDataGenerator << DTOR";
    if (isRunning() || !isFinished())
        qCDebug(lcLibrary) << "\nAssetDataGenerator - not shutdown";
    theInstance.store(nullptr);
    // Loads still running finish first; the queued references go after them.
    d->pool.waitForDone();
    delete d;
}

AssetDataGenerator *AssetDataGenerator::instance()
{
    return theInstance.load();
}

bool AssetDataGenerator::submitAsset(AssetPtr asset, bool moveToFront)
{
    if (!asset)
        return false;
    {
        QMutexLocker locker(&d->lock);
        const int index = d->queue.indexOf(asset);
        if (index >= 0) {
            qCDebug(lcLibrary) << "AssetDataGenerator::submitAsset:" << asset->debugName() << "already pending";
            if (!moveToFront)
                return false;
            qCDebug(lcLibrary) << " - moving to head of the queue";
            d->queue.removeAt(index);
        }
        if (moveToFront)
            d->queue.prepend(asset);
        else
            d->queue.append(asset);
        qCDebug(lcLibrary) << "AssetDataGenerator::submitAsset:" << asset->debugName()
                           << "pending assets:" << d->queue.size();
        d->wake.wakeAll();
    }
    if (!isRunning() && !d->shutdown.load())
        start(InheritPriority);
    return true;
}

void AssetDataGenerator::removeAsset(AssetPtr asset)
{
    AssetPtr removed;
    QMutexLocker locker(&d->lock);
    const int index = d->queue.indexOf(asset);
    if (index >= 0)
        removed = d->queue.takeAt(index);
    locker.unlock();
}

void AssetDataGenerator::shutdown()
{
    d->shutdown.store(true);
    QMutexLocker locker(&d->lock);
    d->wake.wakeAll();
}

void AssetDataGenerator::setFileDataProvider(Media::IMetadataProvider *provider)
{
    d->provider.store(provider);
}

Media::IMetadataProvider *AssetDataGenerator::fileDataProvider() const
{
    return d->provider.load();
}

QList<AssetPtr> AssetDataGenerator::pending() const
{
    QMutexLocker locker(&d->lock);
    return d->queue;
}

quint64 AssetDataGenerator::loopTurns() const
{
    return d->turns.load();
}

void AssetDataGenerator::run()
{
    QMutexLocker locker(&d->lock);
    while (!d->shutdown.load()) {
        d->turns.fetch_add(1);

        QList<std::shared_ptr<Load>> done;
        for (auto it = d->loads.begin(); it != d->loads.end();) {
            if (!(*it)->finished) {
                ++it;
                continue;
            }
            if ((*it)->result == 1)
                d->queue.append((*it)->asset);
            done.append(*it);
            it = d->loads.erase(it);
        }
        if (!done.isEmpty()) {
            // The last reference of a loaded asset may go here: never under the lock.
            locker.unlock();
            done.clear();
            locker.relock();
        }

        int next = -1;
        if (d->loads.size() < MaxLoads) {
            for (int i = 0; i < d->queue.size() && next < 0; ++i) {
                if (!isLoading(d->loads, d->queue.at(i).data()))
                    next = i;
            }
        }
        if (next < 0) {
            // Checked again under the lock: the reaping above may have let it go meanwhile.
            if (!d->shutdown.load())
                d->wake.wait(&d->lock);
            continue;
        }

        AssetPtr asset = d->queue.takeAt(next);
        if (asset->ref.loadRelaxed() == 1) {
            // Nobody else holds it: it goes without a load, outside the lock, since its
            // destructor unregisters it.
            locker.unlock();
            asset.reset();
            locker.relock();
            continue;
        }

        auto load = std::make_shared<Load>();
        load->asset = asset;
        d->loads.append(load);
        d->pool.start(Thread::queued([this, load] {
            const int result = generateCatching(*load->asset);
            QMutexLocker done(&d->lock);
            load->result = result;
            load->finished = true;
            d->wake.wakeAll();
        }));
    }
    locker.unlock();
    qCDebug(lcLibrary) << "file data thread exiting";
    Thread::handOver(this);
}

} // namespace Qorm
