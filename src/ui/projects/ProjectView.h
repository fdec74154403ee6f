#pragma once

// The project browser's tree: one project, whose folders and entries form the top level, or a
// list of projects. Each setProject or setProjects builds a new model pair.

#include "model/entries/AssetEntry.h"
#include "model/projects/FolderStructure.h"
#include "records/projects/ProjectData.h"
#include "records/users/AppsAndFeatures.h"
#include "ui/restorejobs/KebRestoreEntry.h"

#include <QList>
#include <QTreeView>

#include <functional>

class ModalCalls;
class ProjectModel;
class ProjectSortModel;
class QMenu;

class ProjectView : public QTreeView
{
    Q_OBJECT

public:
    explicit ProjectView(QWidget *parent = nullptr);
    ~ProjectView() override;

    void setProject(const Qorm::ProjectData &project);
    void setProjects(const QList<Qorm::ProjectData> &projects);
    void addProject(const Qorm::ProjectData &project);
    void removeProject(const Qorm::ProjectData &project);
    void updateProject(const Qorm::ProjectData &project);
    void highlightEntry(const AssetEntry &entry);
    void setFilter(const QString &text, bool sequences, bool clips, bool files);
    QList<AssetEntry> selectedEntries() const;

    ProjectModel *projectModel() const;
    ProjectSortModel *sortModel() const;
    // The model row an action on one item works on; may be invalid.
    QModelIndex targetIndex() const;

    // The context menu a request at pos (viewport coordinates) shows, built without running it;
    // null when none is shown. The caller owns it.
    QMenu *contextMenu(const QPoint &pos);
    // What a restore over the structure holds: the sub-folders' first, then one entry per entry
    // of each sequence and one per clip, nothing merged.
    static Keb::KebRestoreEntryList restoreEntries(const Qorm::Projects::FolderStructure &structure);
    // Menus and dialogs run through these; null gives the real ones.
    void setModalCalls(ModalCalls *calls);
    // Whether the logged-in user has a feature; an empty function asks the admin session.
    void setFeatureCheck(std::function<bool(Qorm::Feature)> check);

signals:
    void entryChosen(const AssetEntry &entry);
    void createRestoreJob(QString name, Keb::KebRestoreEntryList entries);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    class ProjectViewPrivate;
    ProjectViewPrivate *d;
};
