/*
 * Keeps one process-wide listing function behind a mutex, so it can be replaced while other
 * threads ask for the spaces.
 */
#include "MediaSpaceProvider.h"

#include <QMutex>
#include <QMutexLocker>

namespace MountUtils {

namespace {

QMutex &providerMutex()
{
    static QMutex mutex;
    return mutex;
}

MediaSpaceProvider::Function &installedFunction()
{
    static MediaSpaceProvider::Function function;
    return function;
}

} // namespace

void MediaSpaceProvider::install(Function function)
{
    QMutexLocker locker(&providerMutex());
    installedFunction() = std::move(function);
}

QList<Qorm::MediaSpaceData> MediaSpaceProvider::mediaSpaces()
{
    // The copy is called after the lock is released, so a slow listing blocks nobody and may
    // itself call install.
    Function function;
    {
        QMutexLocker locker(&providerMutex());
        function = installedFunction();
    }
    return function ? function() : QList<Qorm::MediaSpaceData>();
}

} // namespace MountUtils
