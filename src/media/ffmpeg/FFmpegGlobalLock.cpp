/*
 * Hands out one function-local mutex, which the first call constructs, even among threads.
 */
#include "media/ffmpeg/FFmpegGlobalLock.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QMutex>

QMutex *ffmpeg_global_init_lock()
{
    static QMutex lock;
    qCDebug(lcLibrary, "ffmpeg_global_init_lock: %p", static_cast<void *>(&lock));
    return &lock;
}
