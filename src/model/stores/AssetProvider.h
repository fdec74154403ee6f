#pragma once

#include <QDir>
#include <QList>
#include <QString>

class AssetDataStore;
class QObject;

namespace Qorm {
class MediaSpaceData;
}

namespace Search {
class Description;
}

// The stores of the asset browser's pages. Each factory makes one store whose Qt parent (and
// owner) is the given object and gives it what it shows; the caller then calls init().
namespace AssetProvider {

// The command-line option "all_search_results"; accepted and listed, read by nothing.
extern const QString allResultsOption;

AssetDataStore *createDirectoryStore(const QDir &dir, QObject *parent);
AssetDataStore *createSearchStore(const Search::Description &description, QObject *parent);
AssetDataStore *createMediaSpaceStore(const Qorm::MediaSpaceData &mediaSpace, QObject *parent);
AssetDataStore *createDevicesStore(const QList<QDir> &dirs, QObject *parent);

} // namespace AssetProvider
