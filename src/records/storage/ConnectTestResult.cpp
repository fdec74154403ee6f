/*
 * Carries the result of a storage connection test to and from a JSON map. The two constructors
 * make finished results, one for success and one for failure. Writing leaves out optional parts
 * that say nothing, such as empty texts, an unknown volume size or an unchecked path, and reading
 * takes the presence of a key as the sign that its part was reported.
 */
#include "records/storage/ConnectTestResult.h"

namespace Transfer {

namespace {

const QString completeKey = QStringLiteral("complete");
const QString successKey = QStringLiteral("success");
const QString mountWarningKey = QStringLiteral("mount_warning");
const QString mountWarningTextKey = QStringLiteral("mount_warning_text");
const QString mountErrorKey = QStringLiteral("mount_error");
const QString mountErrorTextKey = QStringLiteral("mount_error_text");
const QString totalSpaceKey = QStringLiteral("total_space");
const QString usedSpaceKey = QStringLiteral("used_space");
const QString pathExistsKey = QStringLiteral("path_exists");
const QString pathIsFullKey = QStringLiteral("path_is_full");
const QString alternativePathKey = QStringLiteral("alternative_path");
const QString mountTimeKey = QStringLiteral("mount_time_ms");

} // namespace

ConnectTestResult::ConnectTestResult(const DiskInfo &diskInfo)
    : complete(true)
    , success(true)
    , diskInfo(diskInfo)
{
}

// success is not listed and keeps its default of false, which is what makes this a failed result.
ConnectTestResult::ConnectTestResult(const QString &error, const QString &errorText)
    : complete(true)
    , mountError(error)
    , mountErrorText(errorText)
{
}

QVariant ConnectTestResult::toJSON() const
{
    QVariantMap map;
    map.insert(completeKey, complete);
    map.insert(successKey, success);
    const auto insertText = [&map](const QString &key, const QString &text) {
        if (!text.isEmpty())
            map.insert(key, text);
    };
    insertText(mountWarningKey, mountWarning);
    insertText(mountWarningTextKey, mountWarningText);
    insertText(mountErrorKey, mountError);
    insertText(mountErrorTextKey, mountErrorText);
    // A total of 0 counts as no space information, so the used figure is dropped with it. The
    // casts select QVariant's unsigned 64-bit type.
    if (diskInfo.total != 0) {
        map.insert(totalSpaceKey, qulonglong(diskInfo.total));
        map.insert(usedSpaceKey, qulonglong(diskInfo.used));
    }
    // A checked path is written even when it does not exist, since a missing key would read back
    // as not checked. The full flag is written only when true.
    if (pathChecked) {
        map.insert(pathExistsKey, pathExists);
        if (pathIsFull)
            map.insert(pathIsFullKey, true);
        insertText(alternativePathKey, alternativePath);
    }
    if (mountTimeMs > 0)
        map.insert(mountTimeKey, mountTimeMs);
    return map;
}

bool ConnectTestResult::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Both flags are read without a presence test, so a map lacking them gives a failed,
    // incomplete result even if the object held true before.
    success = map.value(successKey).toBool();
    complete = map.value(completeKey).toBool();
    if (map.contains(mountWarningTextKey))
        mountWarningText = map.value(mountWarningTextKey).toString();
    mountWarning = map.value(mountWarningKey).toString();
    if (map.contains(mountErrorTextKey))
        mountErrorText = map.value(mountErrorTextKey).toString();
    mountError = map.value(mountErrorKey).toString();
    // A total without a used figure gives 0 used, as an absent value converts to 0.
    if (map.contains(totalSpaceKey))
        diskInfo = DiskInfo(map.value(totalSpaceKey).toULongLong(), map.value(usedSpaceKey).toULongLong());
    // "path_exists" opens the whole path part: a full flag or an alternative path that comes
    // without it is ignored.
    if (map.contains(pathExistsKey)) {
        pathChecked = true;
        pathExists = map.value(pathExistsKey).toBool();
        if (map.contains(pathIsFullKey))
            pathIsFull = map.value(pathIsFullKey).toBool();
        if (map.contains(alternativePathKey))
            alternativePath = map.value(alternativePathKey).toString();
    }
    if (map.contains(mountTimeKey))
        mountTimeMs = map.value(mountTimeKey).toInt();
    return true;
}

} // namespace Transfer
