#pragma once

// A page for working with projects: a combo of the projects the user may see, buttons to add
// and remove a project and open its details, the project tree and a filter bar. It follows the
// project messages of the bus. No window of the program creates one; a host window embeds it.

#include "model/entries/AssetEntry.h"
#include "records/users/AppsAndFeatures.h"
#include "ui/restorejobs/KebRestoreEntry.h"
#include "ui/shared/AbstractRefreshInterface.h"
#include "ui/textzoom/TextZoom.h"

#include <QFrame>
#include <QList>

#include <functional>

class ModalCalls;
class ProjectView;

class ProjectBrowser : public QFrame, public AbstractRefreshInterface, public AbstractTextZoomInterface
{
    Q_OBJECT

public:
    explicit ProjectBrowser(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~ProjectBrowser() override;

    bool refresh() override;
    QList<AssetEntry> selectedEntries() const;
    // The text of the combo's current item; empty when there is none.
    QString selectedProject() const;

    ProjectView *projectView() const;
    // Whether the chosen projects, or their contents, are being read now; not while a read that
    // failed only waits for its next try.
    bool isLoading() const;
    // Whether the projects of the combo, or the chosen ones, could not be read and are read again
    // after a pause that is under way.
    bool isWaitingToRetry() const;
    // Message boxes, menus and dialogs run through these; null gives the real ones.
    void setModalCalls(ModalCalls *calls);
    // Whether the user is an administrator, and whether a feature is enabled; empty functions
    // ask the admin session.
    void setRights(std::function<bool()> administrator, std::function<bool(Qorm::Feature)> feature);

public slots:
    void setProject(QString project, bool firstTime = false, bool allowRestrictedName = false);
    void openEntryInProject(AssetEntry entry);

signals:
    void projectChosen(QString project);
    void entryChosen(AssetEntry entry);
    void createRestoreJob(QString name, Keb::KebRestoreEntryList entries);

public:
    class ProjectBrowserPrivate;

private:
    ProjectBrowserPrivate *d;
};
