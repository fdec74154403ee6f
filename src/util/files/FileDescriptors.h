#pragma once

#include <QString>
#include <QtGlobal>

// Writing through a file descriptor, for callers that make a file durable step by step.
namespace FileUtils {

// Writes all size bytes, going on after interrupted and short writes; false, with errno set, when
// a write fails.
bool writeAll(int fd, const char *data, qint64 size);
// Syncs the folder itself: renames and removals in it survive a power cut once it is synced. 0,
// or the errno of what failed.
int syncFolder(const QString &folder);

} // namespace FileUtils
