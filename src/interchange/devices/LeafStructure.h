#pragma once

#include "interchange/devices/Structure.h"
#include "util/files/DirTreeWalker.h"

#include <memory>

// One card whose locations come from a walk over its folder tree.
class LeafStructure : public Structure
{
public:
    LeafStructure();
    explicit LeafStructure(const QDir &root, DirTreeWalker::Recurse recurse = DirTreeWalker::Recursive);
    ~LeafStructure() override;

    void startWalk() override;
    bool hasNextLocation() const override;
    StructureLocation nextLocation() override;
    bool hasNextSubStructure() const override;
    StructurePtr takeSubStructure() override;
    void setAllowAndIgnoreLists(
        const QStringList &fileAllowList, const QStringList &fileIgnoreList, const QStringList &dirIgnoreList) override;

    QVariant toJSON() const override;
    bool fromJSON(const QVariant &json) override;
    QString getTypeName() const override;
    static QString typeName();

    // Moves the folder into its child of that name, matched ignoring case so a card copied to
    // a case-sensitive disk is still found; false, and the folder unchanged, when there is none.
    static bool enterDir(QDir &dir, const QString &name);
    // The child's path (in the case found on disk); empty when there is none.
    static QString childDirPath(const QDir &dir, const QString &name);

private:
    std::unique_ptr<DirTreeWalker> m_walker;
    DirTreeWalker::Recurse m_recurse = DirTreeWalker::Recursive;
    QStringList m_fileAllowList;
    QStringList m_fileIgnoreList;
    QStringList m_dirIgnoreList;
};
