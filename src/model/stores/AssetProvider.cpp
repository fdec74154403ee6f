/*
 * Builds the store for each kind of browser page and returns it as the base type. Content that is
 * set after construction is set here, before the caller's init(); a media space is shown as an
 * ordinary search.
 */
#include "model/stores/AssetProvider.h"

#include "model/stores/DeviceStore.h"
#include "model/stores/DirectoryStore.h"
#include "model/stores/SearchStore.h"
#include "records/searchdescription/SearchDescription.h"
#include "util/app/CommandLineParser.h"

namespace AssetProvider {

// Must stay above optionAdded: globals of one source file are initialised in the order written,
// and that initialiser reads this string.
const QString allResultsOption = QStringLiteral("all_search_results");

namespace {

const bool optionAdded = [] {
    CommandLineParser::addOption(
        allResultsOption, QStringLiteral("show all results, irrespective of their mediaspace"), QVariant::Bool, true);
    return true;
}();

} // namespace

AssetDataStore *createDirectoryStore(const QDir &dir, QObject *parent)
{
    auto *store = new DirectoryStore(parent);
    store->setDir(dir);
    return store;
}

AssetDataStore *createSearchStore(const Search::Description &description, QObject *parent)
{
    Q_UNUSED(optionAdded);
    auto *store = new SearchStore(parent);
    store->setDescription(description);
    return store;
}

AssetDataStore *createMediaSpaceStore(const Qorm::MediaSpaceData &mediaSpace, QObject *parent)
{
    auto *store = new SearchStore(parent);
    store->setDescription(Search::buildMediaSpaceSearch(mediaSpace));
    return store;
}

AssetDataStore *createDevicesStore(const QList<QDir> &dirs, QObject *parent)
{
    return new DeviceStore(dirs, parent);
}

} // namespace AssetProvider
