#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/LeafStructure.h"
#include "util/filetypes/FileType.h"

// A folder of numbered stills of one image type: its images and the WAV files beside them are
// one image-sequence clip.
class ImageSequenceStructure : public LeafStructure
{
public:
    ImageSequenceStructure();
    // Walks only the folder's own files.
    ImageSequenceStructure(const QDir &root, const Util::FileType &fileType);
    ~ImageSequenceStructure() override;

    DeviceInfo deviceInfo() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    bool letParentWalkIntoStructure() const override;
    QVariant toJSON() const override;
    bool fromJSON(const QVariant &json) override;
    QString getTypeName() const override;
    static QString typeName();

    Util::FileType fileType() const { return m_fileType; }

    // The first of the type's known suffixes with the most files in the folder; empty when
    // none has a file there.
    static QString dominantSuffix(const QDir &folder, const Util::FileType &fileType);

private:
    Util::FileType m_fileType;
};

class ImageSequenceDeviceType : public DeviceType
{
public:
    static const ImageSequenceDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const ImageSequenceDeviceType s_instance;
};
