#pragma once

#include "interchange/devices/LeafStructure.h"
#include "util/filetypes/FileType.h"

// A card with one folder of video files.
class SimpleVideoFolder
{
public:
    virtual ~SimpleVideoFolder();
    // Whether the video folder holds a file of one of the video patterns.
    virtual bool hasVideoFiles() const;
    virtual QDir videoDir() const = 0;
    virtual QStringList videoExts() const = 0;
};

// A card whose media files in its video folder are clips without separate audio.
class SimpleDeviceStructure : public LeafStructure, public SimpleVideoFolder
{
public:
    SimpleDeviceStructure();
    explicit SimpleDeviceStructure(const QDir &root);
    ~SimpleDeviceStructure() override;

    virtual Util::FileType containerType() const = 0;

    bool hasMediaFiles() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    QString getTypeName() const override;
    static QString typeName();
};
