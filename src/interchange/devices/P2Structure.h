#pragma once

#include "interchange/devices/DeviceType.h"
#include "interchange/devices/SimpleDeviceStructure.h"

#include <QDomDocument>
#include <QMap>
#include <QSet>

// A Panasonic P2 card: OP-Atom clips that share a stem in CONTENTS/VIDEO, CONTENTS/AUDIO (one
// file per channel) and CONTENTS/CLIP (the clip XML, which chains the clips of one recording by
// "Top", "Previous" and "Next").
class P2Structure : public LeafStructure, public SimpleVideoFolder
{
public:
    // One clip of a card: its file stem, the card's root (ending with "/") and the structure that
    // found it.
    struct Clip
    {
        Clip() = default;
        Clip(const QString &fileName, const QString &rootPath, const StructurePtr &structure);
        bool isValid() const { return !fileName.isEmpty() && !rootPath.isEmpty() && structure; }
        bool operator==(const Clip &other) const;
        QString videoPath() const;
        QString audioPath(int channel) const;
        QString xmlPath() const;

        QString fileName;
        QString rootPath;
        StructurePtr structure;
    };

    P2Structure();
    explicit P2Structure(const QDir &root);
    ~P2Structure() override;

    bool hasMediaFiles() const override;
    DeviceInfo deviceInfo() const override;
    Media::FileDataResult clipData(const QString &videoFile) const override;
    StructurePtr combine(const StructurePtr &other) override;
    QString clipNameForVideoFile(const QString &videoFile) const override;
    QString proxyFileForVideoFile(const QString &videoFile) const override;
    QString metaDataFile(const QString &videoFile) const override;
    Maybe<AssetIO::ImportExportFormat> metaDataImportFormat() const override;
    StructureAssetPtr assetForLocation(const StructureLocation &location) const override;
    QString getTypeName() const override;
    static QString typeName();

    virtual Clip clipForLocation(const StructureLocation &location) const;
    virtual Clip getClip(const QString &clipName, const QString &globalClipId) const;
    virtual QDomDocument domForClip(const Clip &clip) const;
    virtual QSet<QString> getInternalClipIds() const;
    virtual QSet<QString> getExternalClipIds() const;
    virtual Util::FileType containerType() const;
    QDir videoDir() const override;
    QStringList videoExts() const override;

    // The absolute path, ending with "/", of CONTENTS/<name> as the card spells it (names are
    // matched ignoring case); the upper-case path when the card has none.
    QString contentsFolder(const QString &name) const;
    static QString contentsFolderOf(const QString &rootPath, const QString &name);

    Clip getClipRelation(const Clip &clip, const QString &relation) const;
    StructureAssetPtr assetForClip(const Clip &clip, int audioChannels) const;
    QStringList audioFilesForVideoFile(const QString &videoFile) const;

private:
    void gatherClipIds() const;
    // The folder beside the video file's VIDEO folder, or empty with the warning.
    QString siblingOfVideoDir(const QString &videoFile, const QString &name, const char *warning) const;
    QString siblingOfVideoDirQuiet(const QString &videoFile, const QString &name) const;

    mutable QMap<QString, QDomDocument> m_clipDocuments;
    mutable QSet<QString> m_internalClipIds;
    mutable QSet<QString> m_externalClipIds;
    mutable QMap<QString, QString> m_clipFileByName;
};

class P2DeviceType : public DeviceType
{
public:
    static const P2DeviceType *instance();
    Structure *tryTypeForDir(const QDir &dir) const override;
    Structure *tryTypeForJSON(const QVariant &json) const override;

private:
    static const P2DeviceType s_instance;
};
