#pragma once

#include "records/projects/ProjectData.h"

#include <QDialog>

#include <functional>

// Shows and edits one project of the metadata service: name, picture, owner, who may view and
// who may modify it, and its description. OK creates a new record, or sends the changed fields
// of an existing one. Only the owner and administrators may change an existing project; anybody
// else sees it read-only.
class ProjectDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectDetailsDialog(QWidget *parent = nullptr);
    ~ProjectDetailsDialog() override;

    // Called once, before the dialog is shown.
    void setProject(Qorm::ProjectData project);
    Qorm::ProjectData project() const;
    bool projectWasModified() const;
    bool projectWasCreated() const;

    // Whether the current user is an administrator; an empty function asks the admin session.
    // Set before setProject.
    void setAdministratorCheck(std::function<bool()> check);

public slots:
    // Closes only when the name passes its check and saving reports success.
    void accept() override;

public:
    class ProjectDetailsDialogPrivate;

private:
    ProjectDetailsDialogPrivate *d;
};
