#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// AVCHD media: MPEG-2 transport-stream clips in AVCHD/BDMV/STREAM, that chain optionally below
// PRIVATE.
class AVCHDStructure : public SimpleDeviceStructure
{
public:
    AVCHDStructure();
    explicit AVCHDStructure(const QDir &root);
    ~AVCHDStructure() override;

    DeviceInfo deviceInfo() const override;
    QString getTypeName() const override;
    static QString typeName();
    Util::FileType containerType() const override;
    QDir videoDir() const override;
    QStringList videoExts() const override;
};

// Panasonic's grouped media: QuickTime clips in the subfolders of PRIVATE/PANA_GRP.
class AVCHDGRPStructure : public SimpleDeviceStructure
{
public:
    AVCHDGRPStructure();
    explicit AVCHDGRPStructure(const QDir &root);
    ~AVCHDGRPStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    QString getTypeName() const override;
    static QString typeName();
    Util::FileType containerType() const override;
    QDir videoDir() const override;
    QStringList videoExts() const override;

    // Whether a subfolder of the folder holds a "*.MOV" file (files at its own level do not count).
    static bool subfolderHoldsMovies(const QDir &folder);
};

class AVCHDDeviceType : public DeviceType
{
public:
    static const AVCHDDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const AVCHDDeviceType s_instance;
};

class AVCHDGRPDeviceType : public DeviceType
{
public:
    static const AVCHDGRPDeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const AVCHDGRPDeviceType s_instance;
};
