#pragma once

#include "records/projects/ProjectData.h"
#include "records/users/UserAndGroupData.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QStringList>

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

    // What the dialog reads from the service besides the project: every project's name, the
    // users, and the project's picture. preload() reads them, in that order, on any thread.
    struct Preload
    {
        bool read = false;
        QStringList projectNames;
        // Why the names could not be read (no new name passes then); empty when they were.
        QString projectNamesUnread;
        QList<Qorm::UserData> users;
        QImage thumbnail;
    };
    static Preload preload(const Qorm::ProjectData &project);

    // Called once, before the dialog is shown. Without a preload the records are read here.
    void setProject(Qorm::ProjectData project);
    void setProject(Qorm::ProjectData project, const Preload &preload);
    Qorm::ProjectData project() const;
    bool projectWasModified() const;
    bool projectWasCreated() const;

    // Whether the current user is an administrator; an empty function asks the admin session.
    // Set before setProject.
    void setAdministratorCheck(std::function<bool()> check);

public slots:
    // Closes only when the name passes its check and saving reports success. The project is
    // sent on a background thread: the dialog closes when the answer comes.
    void accept() override;

public:
    // Whether the project has been sent and the answer is still to come.
    bool isSaving() const;

public:
    class ProjectDetailsDialogPrivate;

private:
    ProjectDetailsDialogPrivate *d;
};
