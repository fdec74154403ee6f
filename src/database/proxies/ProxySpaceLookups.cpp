#include "ProxySpaceLookups.h"
#include "LibraryLogging.h"

#include <atomic>

namespace Qorm {

namespace {

// The media-space tables' lookups are not in this build yet: every lookup reports that it could
// not read, so the clean-up removes nothing it cannot judge.
class UnavailableLookups : public ProxySpaceLookups
{
public:
    QStringList onlineSpaceNames(bool *ok) const override { return unavailable<QStringList>(ok); }
    QStringList archivedSpaceNames(bool *ok) const override { return unavailable<QStringList>(ok); }
    QList<Qorm::LocationData> onlineFileLocations(int, bool *ok) const override
    {
        return unavailable<QList<Qorm::LocationData>>(ok);
    }
    QList<Qorm::LocationData> goneFileLocations(int, bool *ok) const override
    {
        return unavailable<QList<Qorm::LocationData>>(ok);
    }

private:
    template<typename T>
    static T unavailable(bool *ok)
    {
        qCWarning(lcLibrary) << "Qorm::ProxySpaceLookups: no media-space lookups installed";
        if (ok)
            *ok = false;
        return T();
    }
};

std::atomic<const ProxySpaceLookups *> g_installed {nullptr};

} // namespace

const ProxySpaceLookups &ProxySpaceLookups::current()
{
    static const UnavailableLookups tables;
    const ProxySpaceLookups *installed = g_installed.load();
    return installed ? *installed : tables;
}

void ProxySpaceLookups::install(const ProxySpaceLookups *lookups)
{
    g_installed.store(lookups);
}

} // namespace Qorm
