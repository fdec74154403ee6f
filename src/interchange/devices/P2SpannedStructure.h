#pragma once

#include "interchange/devices/BranchStructure.h"
#include "interchange/devices/P2Structure.h"

// P2 cards whose recordings run from one card onto the other, joined into one P2 structure: every
// question goes to both cards, and the walk's locations are rebound to the join so that a
// recording is followed across them.
class P2SpannedStructure : public P2Structure
{
public:
    using P2Ptr = QExplicitlySharedDataPointer<P2Structure>;

    P2SpannedStructure();
    P2SpannedStructure(const P2Ptr &left, const P2Ptr &right);
    ~P2SpannedStructure() override;

    Media::FileDataResult clipData(const QString &videoFile) const override;
    QString clipNameForVideoFile(const QString &videoFile) const override;
    QString proxyFileForVideoFile(const QString &videoFile) const override;
    QVariant metaDataForVideoFile(
        const QString &videoFile, const QString &elementPath, QVariant::Type type) const override;
    void startWalk() override;
    bool hasNextLocation() const override;
    StructureLocation nextLocation() override;
    bool hasNextSubStructure() const override;
    StructurePtr takeSubStructure() override;
    void setAllowAndIgnoreLists(
        const QStringList &fileAllowList, const QStringList &fileIgnoreList, const QStringList &dirIgnoreList) override;
    bool letParentWalkIntoStructure() const override;
    QList<StructurePtr> leaves() const override;
    QVariant toJSON() const override;
    // Refuses a form whose sides are not both P2 structures, so no operation meets a missing side.
    bool fromJSON(const QVariant &json) override;
    QString getTypeName() const override;
    static QString typeName();

    Clip clipForLocation(const StructureLocation &location) const override;
    Clip getClip(const QString &clipName, const QString &globalClipId) const override;
    QDomDocument domForClip(const Clip &clip) const override;
    QSet<QString> getInternalClipIds() const override;
    QSet<QString> getExternalClipIds() const override;

    virtual P2Ptr left() const;
    virtual P2Ptr right() const;

private:
    // Shared like every structure: its own operations may take references to it.
    QExplicitlySharedDataPointer<BranchStructure> m_branch;
};
