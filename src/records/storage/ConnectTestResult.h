#pragma once

#include "util/files/DiskInfo.h"

#include <QString>
#include <QVariant>

namespace Transfer {

// The outcome of a storage connection test: whether it completed and succeeded, the mount
// attempt's warning and error, the volume's space, whether a path on it exists or is full
// (with an alternative path), and how long the mount took.
struct ConnectTestResult
{
    ConnectTestResult() = default;
    // A complete, successful test of that volume.
    explicit ConnectTestResult(const DiskInfo &diskInfo);
    // A complete, failed test.
    ConnectTestResult(const QString &error, const QString &errorText);

    bool complete = false;
    bool success = false;
    QString mountWarning;
    QString mountWarningText;
    QString mountError;
    QString mountErrorText;
    DiskInfo diskInfo;
    // Set when "path_exists" was read; the path keys are written only then.
    bool pathChecked = false;
    bool pathExists = false;
    bool pathIsFull = false;
    QString alternativePath;
    qint32 mountTimeMs = 0;

    QVariant toJSON() const;
    // Not reset first: absent optional keys keep their fields. Never fails.
    bool fromJSON(const QVariant &value);
};

} // namespace Transfer
