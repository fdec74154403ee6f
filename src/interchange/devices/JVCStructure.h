/*
 * Declares the JVC card structure and the factory that detects it. The structure supplies the
 * folder, file pattern and container type of the clips, and SimpleDeviceStructure is the base that
 * these overrides serve.
 */
#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// JVC cameras: MOV clips in private/JVC/CQAV/CLIP, one XML metadata file per clip in INFO beside it.
class JVCStructure : public SimpleDeviceStructure
{
public:
    JVCStructure();
    explicit JVCStructure(const QDir &root);
    ~JVCStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    // Empty when the video is not in CQAV/CLIP or INFO is missing.
    QString metaDataFile(const QString &videoFile) const override;
    QString getTypeName() const override;
    static QString typeName();
    Util::FileType containerType() const override;
    QDir videoDir() const override;
    QStringList videoExts() const override;
};

class JVCDeviceType : public DeviceType
{
public:
    static const JVCDeviceType *instance();
    // Null unless the whole clip path exists below dir.
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const JVCDeviceType s_instance;
};
