#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

// A card after the camera file system rule: numbered folders in DCIM whose names carry the
// camera's tag. Every media file below DCIM is a clip.
class DCFStructure : public SimpleDeviceStructure
{
public:
    struct DCFDescription
    {
        // In a type's table the pattern; once matched, the folder's actual name.
        QString dirName;
        QString modelName;
        bool isRegExp = false;
    };

    DCFStructure();
    DCFStructure(const DCFDescription &description, const QDir &root);
    ~DCFStructure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    QString metaDataFile(const QString &videoFile) const override;
    QVariant toJSON() const override;
    bool fromJSON(const QVariant &json) override;
    QString getTypeName() const override;
    static QString typeName();
    QDir videoDir() const override;
    QStringList videoExts() const override;

    QString dirName() const { return m_dirName; }
    QString modelName() const { return m_modelName; }
    bool isRegExp() const { return m_isRegExp; }

    // Whether the folder name matches the description's name: the whole name against the
    // pattern, case-sensitively, or in upper case against a literal name.
    static bool nameMatches(const QString &folderName, const QString &dirName, bool isRegExp);
    // The sub-folders of DCIM as matching lists them: visible folders in name order, case ignored.
    static QStringList subFolders(const QDir &dcim);

private:
    QString m_dirName;
    QString m_modelName;
    bool m_isRegExp = false;
};

class CanonStructure : public DCFStructure
{
public:
    using DCFStructure::DCFStructure;
    Util::FileType containerType() const override;
    QString getTypeName() const override;
    static QString typeName();
};

class FlipStructure : public DCFStructure
{
public:
    using DCFStructure::DCFStructure;
    Util::FileType containerType() const override;
    QString getTypeName() const override;
    static QString typeName();
};

class GoProStructure : public DCFStructure
{
public:
    using DCFStructure::DCFStructure;
    // Named from the camera type in MISC/version.txt.
    DeviceInfo deviceInfo() const override;
    Util::FileType containerType() const override;
    QString getTypeName() const override;
    static QString typeName();

    // A larger version.txt is no camera's: it is refused unread.
    static constexpr qint64 MaxVersionFileBytes = 64 * 1024;
    // The device name for the bytes of a version.txt.
    static QString nameFromVersionFile(const QByteArray &content);
};

class GenericDCFStructure : public DCFStructure
{
public:
    using DCFStructure::DCFStructure;
    Util::FileType containerType() const override;
    QString getTypeName() const override;
    static QString typeName();
};

// Recognises a DCF card from the kind's table of folder-name patterns; the first description
// that matches any sub-folder of DCIM wins.
class DCFDeviceType : public DeviceType
{
public:
    ~DCFDeviceType() override;
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

    // The matched description, with the folder's actual name, or a default one; moves the folder
    // into DCIM and the matched sub-folder.
    DCFStructure::DCFDescription findMatch(QDir &dir) const;

protected:
    virtual DCFStructure *subclassCreateStructure(
        const DCFStructure::DCFDescription &description, const QDir &root) const = 0;
    void addDescription(const QString &pattern, const QString &modelName);

private:
    QList<DCFStructure::DCFDescription> m_descriptions;
};

class CanonDeviceType : public DCFDeviceType
{
public:
    CanonDeviceType();
    static const CanonDeviceType *instance();
    Structure *tryTypeForJSON(const QVariant &json) const override;

protected:
    DCFStructure *subclassCreateStructure(
        const DCFStructure::DCFDescription &description, const QDir &root) const override;

private:
    static const CanonDeviceType s_instance;
};

class FlipDeviceType : public DCFDeviceType
{
public:
    FlipDeviceType();
    static const FlipDeviceType *instance();
    Structure *tryTypeForJSON(const QVariant &json) const override;

protected:
    DCFStructure *subclassCreateStructure(
        const DCFStructure::DCFDescription &description, const QDir &root) const override;

private:
    static const FlipDeviceType s_instance;
};

class GoProDeviceType : public DCFDeviceType
{
public:
    GoProDeviceType();
    static const GoProDeviceType *instance();
    Structure *tryTypeForJSON(const QVariant &json) const override;

protected:
    DCFStructure *subclassCreateStructure(
        const DCFStructure::DCFDescription &description, const QDir &root) const override;

private:
    static const GoProDeviceType s_instance;
};

// Android devices and any other DCF camera; asked after the specific kinds.
class GenericDCFDeviceType : public DCFDeviceType
{
public:
    GenericDCFDeviceType();
    static const GenericDCFDeviceType *instance();
    // Restores its own forms, so every form toJSON writes reads back.
    Structure *tryTypeForJSON(const QVariant &json) const override;

protected:
    DCFStructure *subclassCreateStructure(
        const DCFStructure::DCFDescription &description, const QDir &root) const override;

private:
    static const GenericDCFDeviceType s_instance;
};
