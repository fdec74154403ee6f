#pragma once

#include "model/assets/Asset.h"

#include <QThread>

namespace Media {
class IMetadataProvider;
}

namespace Qorm {

// Loads live assets in the background: its thread takes assets from its queue in order and
// runs their generate() on a pool of at most four workers. A load that wants another pass
// goes back to the tail. The thread sleeps until an asset is submitted or a load ends; an
// asset whose load is running waits in the queue until that load is done.
class AssetDataGenerator : public QThread
{
    Q_OBJECT

public:
    static constexpr int MaxLoads = 4;

    explicit AssetDataGenerator(QObject *parent = nullptr);
    ~AssetDataGenerator() override;

    // Null before the generator exists and after it has gone.
    static AssetDataGenerator *instance();

    // False only when the asset was queued already and moveToFront is false. Starts the
    // thread when it is not running.
    bool submitAsset(AssetPtr asset, bool moveToFront);
    // Takes the asset out of the queue; nothing when it is not queued.
    void removeAsset(AssetPtr asset);
    void shutdown();

    // Not owned; null until set (the start-up sets the card-metadata scan).
    void setFileDataProvider(Media::IMetadataProvider *provider);
    Media::IMetadataProvider *fileDataProvider() const;

    // The queue, head first.
    QList<AssetPtr> pending() const;
    // How often the thread's loop has gone round, for diagnostics.
    quint64 loopTurns() const;

protected:
    void run() override;

private:
    class AssetDataGeneratorPrivate;
    AssetDataGeneratorPrivate *d;
};

} // namespace Qorm
