#pragma once

// The project browser's tree: one project, whose folders and entries form the top level, or a
// list of projects. Each setProject or setProjects builds a new model pair.

#include "model/entries/AssetEntry.h"
#include "records/projects/ProjectData.h"

#include <QList>
#include <QTreeView>

class ProjectModel;
class ProjectSortModel;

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

signals:
    void entryChosen(const AssetEntry &entry);

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    class ProjectViewPrivate;
    ProjectViewPrivate *d;
};
