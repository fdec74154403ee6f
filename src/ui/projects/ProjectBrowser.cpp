#include "ui/projects/ProjectBrowser.h"

#include "model/projects/Projects.h"
#include "model/users/User.h"
#include "records/projects/ProjectData.h"
#include "services/messages/SystemMessageHandler.h"
#include "services/messages/SystemMessageHandlerInterface.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/modal/ModalCalls.h"
#include "ui/projects/ProjectDetailsDialog.h"
#include "ui/projects/ProjectModel.h"
#include "ui/projects/ProjectModelItemDelegate.h"
#include "ui/projects/ProjectView.h"
#include "ui/sessions/AdminServer.h"
#include "ui/widgets/ImageButton.h"
#include "util/thread/BackgroundCall.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString formText(const char *text)
{
    return QCoreApplication::translate("ProjectBrowser", text);
}

} // namespace

class ProjectBrowser::ProjectBrowserPrivate : public QObject, public SystemMessageHandlerInterface
{
    Q_OBJECT
    Q_INTERFACES(SystemMessageHandlerInterface)

public:
    explicit ProjectBrowserPrivate(ProjectBrowser *owner);
    ~ProjectBrowserPrivate() override;

    bool handleMessage(const QString &name, const QVariant &data) override;

    void buildWidgets();
    QList<Qorm::ProjectData> currentUsersProjects() const { return QormAPI::getProjects(User::current().userName()); }
    int currentId() const
    {
        return projectsComboBox->currentIndex() < 0 ? 0 : projectsComboBox->currentData(Qt::UserRole).toInt();
    }
    void disconnectCombo()
    {
        disconnect(projectsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProjectBrowserPrivate::onProjectComboIndexChanged);
    }
    void connectCombo()
    {
        connect(projectsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProjectBrowserPrivate::onProjectComboIndexChanged);
    }
    void fillProjectCombo();
    void fillOnce()
    {
        if (filled)
            return;
        fillProjectCombo();
        filled = true;
    }
    void selectComboIndex(int index);
    void refreshProjects(bool force);
    void updateProjectButtons();
    bool canRemoveCurrentProject() const;
    Qorm::ProjectData currentProject() const;
    void updateChangedProject(int id);
    void addProjectByName(const QString &name);
    bool isAdministrator() const
    {
        if (administrator)
            return administrator();
        Admin::Server *server = Admin::Server::instance();
        return server && server->isAdministrator();
    }
    bool hasFeature(Qorm::Feature flag) const
    {
        if (feature)
            return feature(flag);
        Admin::Server *server = Admin::Server::instance();
        return server && server->isFeatureEnabled(flag);
    }
    // The details dialog, run through the modal calls; accepted or not.
    bool runDetails(ProjectDetailsDialog &dialog);

public slots:
    void init();
    void onShowProjectDetails();
    void onFilterChanged();
    void onAddProject();
    void setProject(QString project_name, bool firstTime, bool allowRestricted);
    void openEntry(AssetEntry entry);
    void onRemoveProject();
    void onProjectComboIndexChanged(int);

public:
    QFrame *frame = nullptr;
    QLabel *label = nullptr;
    QComboBox *projectsComboBox = nullptr;
    ImageButton *addProjectButton = nullptr;
    ImageButton *removeProjectButton = nullptr;
    ImageButton *settingsButton = nullptr;
    ProjectView *projectView = nullptr;
    QWidget *filterWidget = nullptr;
    QLineEdit *lineEdit_filter = nullptr;
    QCheckBox *checkBox_sequences = nullptr;
    QCheckBox *checkBox_clips = nullptr;
    QCheckBox *checkBox_files = nullptr;

    ProjectBrowser *browser;
    ProjectModelItemDelegate *delegate = nullptr;
    bool filled = false;
    // The number of the last choice in the combo, and whether its projects are being read.
    quint64 choices = 0;
    bool listing = false;
    int pendingId = 0;
    ModalCalls *modalCalls = nullptr;
    std::function<bool()> administrator;
    std::function<bool(Qorm::Feature)> feature;
};

ProjectBrowser::ProjectBrowserPrivate::ProjectBrowserPrivate(ProjectBrowser *owner)
    : QObject(owner)
    , browser(owner)
{
    buildWidgets();
    delegate = new ProjectModelItemDelegate(this);
    projectView->setItemDelegate(delegate);
    connect(projectView, &ProjectView::entryChosen, browser, &ProjectBrowser::entryChosen);
    connect(projectView, &ProjectView::createRestoreJob, browser, &ProjectBrowser::createRestoreJob);
    connect(addProjectButton, &QPushButton::clicked, this, &ProjectBrowserPrivate::onAddProject);
    connect(removeProjectButton, &QPushButton::clicked, this, &ProjectBrowserPrivate::onRemoveProject);
    connect(settingsButton, &QPushButton::clicked, this, &ProjectBrowserPrivate::onShowProjectDetails);
    connectCombo();
    connect(lineEdit_filter, &QLineEdit::textEdited, this, &ProjectBrowserPrivate::onFilterChanged);
    for (QCheckBox *box : {checkBox_sequences, checkBox_clips, checkBox_files})
        connect(box, &QCheckBox::clicked, this, &ProjectBrowserPrivate::onFilterChanged);
    projectView->header()->hide();
    SystemMessageHandler::instance()->installMessageHandler(this);
    QTimer::singleShot(0, this, &ProjectBrowserPrivate::init);
}

ProjectBrowser::ProjectBrowserPrivate::~ProjectBrowserPrivate()
{
    SystemMessageHandler::instance()->uninstallMessageHandler(this);
}

void ProjectBrowser::ProjectBrowserPrivate::buildWidgets()
{
    if (browser->objectName().isEmpty())
        browser->setObjectName(QStringLiteral("ProjectBrowser"));
    browser->resize(446, 679);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setVerticalStretch(1);
    browser->setSizePolicy(policy);
    browser->setFrameShape(QFrame::NoFrame);
    browser->setFrameShadow(QFrame::Plain);
    auto *verticalLayout = new QVBoxLayout(browser);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    frame = new QFrame(browser);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    frame->setProperty("qorm-frame", formText("sunken-top"));
    auto *horizontalLayout = new QHBoxLayout(frame);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addSpacing(4);
    label = new QLabel(frame);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedWidth(18);
    label->setPixmap(QPixmap(QStringLiteral(":/sequences/sequences")));
    horizontalLayout->addWidget(label);
    horizontalLayout->addSpacing(4);
    projectsComboBox = new QComboBox(frame);
    projectsComboBox->setObjectName(QStringLiteral("projectsComboBox"));
    projectsComboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    projectsComboBox->setMinimumWidth(180);
    projectsComboBox->setAccessibleName(formText("Project"));
    horizontalLayout->addWidget(projectsComboBox);
    horizontalLayout->addSpacing(6);
    const auto button
        = [this, horizontalLayout](const char *name, const char *image, const char *pressed, const char *hover) {
              auto *made = new ImageButton(frame);
              made->setObjectName(QLatin1String(name));
              made->setProperty("image", QPixmap(QLatin1String(image)));
              made->setProperty("pressedImage", QPixmap(QLatin1String(pressed)));
              made->setProperty("hoverImage", QPixmap(QLatin1String(hover)));
              horizontalLayout->addWidget(made);
              return made;
          };
    addProjectButton = button("addProjectButton", ":/buttons/add", ":/buttons/add_on", ":/buttons/add_hover");
    addProjectButton->setToolTip(formText("Add Project"));
    addProjectButton->setText(QStringLiteral("..."));
    addProjectButton->setAutoExclusive(true);
    removeProjectButton
        = button("removeProjectButton", ":/buttons/remove", ":/buttons/remove_on", ":/buttons/remove_hover");
    removeProjectButton->setToolTip(formText("Remove Project"));
    removeProjectButton->setText(QStringLiteral("..."));
    removeProjectButton->setAutoExclusive(true);
    horizontalLayout->addSpacing(2);
    settingsButton = button("settingsButton", ":/icons/cogs", ":/icons/cogs_on", ":/icons/cogs_hover");
    settingsButton->setCheckable(true);
    settingsButton->setChecked(true);
    verticalLayout->addWidget(frame);

    projectView = new ProjectView(browser);
    projectView->setObjectName(QStringLiteral("projectView"));
    QSizePolicy viewPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    viewPolicy.setVerticalStretch(1);
    projectView->setSizePolicy(viewPolicy);
    projectView->setLineWidth(0);
    projectView->setProperty("qorm-frame", formText("sunken-dark"));
    verticalLayout->addWidget(projectView);

    filterWidget = new QWidget(browser);
    filterWidget->setObjectName(QStringLiteral("filterWidget"));
    filterWidget->setStyleSheet(QString());
    auto *horizontalLayout_2 = new QHBoxLayout(filterWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(4);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto *label_2 = new QLabel(formText("Filter:"), filterWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    horizontalLayout_2->addWidget(label_2);
    lineEdit_filter = new QLineEdit(filterWidget);
    lineEdit_filter->setObjectName(QStringLiteral("lineEdit_filter"));
    lineEdit_filter->setAccessibleName(formText("Filter:"));
    horizontalLayout_2->addWidget(lineEdit_filter);
    const auto check = [this, horizontalLayout_2](const char *name, const char *text) {
        auto *box = new QCheckBox(formText(text), filterWidget);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        horizontalLayout_2->addWidget(box);
        return box;
    };
    checkBox_sequences = check("checkBox_sequences", "Sequences");
    checkBox_clips = check("checkBox_clips", "Clips");
    checkBox_files = check("checkBox_files", "Files");
    verticalLayout->addWidget(filterWidget);
}

void ProjectBrowser::ProjectBrowserPrivate::fillProjectCombo()
{
    disconnectCombo();
    const int remembered = currentId();
    projectsComboBox->clear();
    QList<Qorm::ProjectData> projects = currentUsersProjects();
    std::sort(projects.begin(), projects.end(), [](const Qorm::ProjectData &a, const Qorm::ProjectData &b) {
        return QString::localeAwareCompare(a.name(), b.name()) < 0;
    });
    for (const Qorm::ProjectData &project : projects)
        projectsComboBox->addItem(project.name(), project.databaseProjectID());
    if (projects.isEmpty())
        projectsComboBox->addItem(tr("Click '+' to add:"), -2);
    else
        projectsComboBox->addItem(tr("All"), -1);
    const int found = projectsComboBox->findData(remembered, Qt::UserRole, Qt::MatchExactly);
    if (found >= 0)
        projectsComboBox->setCurrentIndex(found);
    connectCombo();
}

void ProjectBrowser::ProjectBrowserPrivate::onProjectComboIndexChanged(int)
{
    updateProjectButtons();
    const QString text = projectsComboBox->currentText();
    const int id = currentId();
    const quint64 choice = ++choices;
    pendingId = id;
    if (id == -2) {
        listing = false;
        projectView->setProject(Qorm::ProjectData());
        onFilterChanged();
    } else {
        // The list is read on a background thread; only the last choice's answer is shown.
        listing = true;
        const QString user = User::current().userName();
        Thread::runInBackground(
            this, [user] { return QormAPI::getProjects(user); },
            [this, choice, id](const QList<Qorm::ProjectData> &projects) {
                if (choice != choices)
                    return;
                listing = false;
                if (id == -1) {
                    projectView->setProjects(projects);
                } else {
                    for (const Qorm::ProjectData &project : projects) {
                        if (project.databaseProjectID() == id)
                            projectView->setProject(project);
                    }
                }
                onFilterChanged();
            });
    }
    emit browser->projectChosen(text);
}

void ProjectBrowser::ProjectBrowserPrivate::selectComboIndex(int index)
{
    disconnectCombo();
    if (index != -1)
        projectsComboBox->setCurrentIndex(index);
    onProjectComboIndexChanged(projectsComboBox->currentIndex());
    connectCombo();
}

void ProjectBrowser::ProjectBrowserPrivate::refreshProjects(bool force)
{
    const int remembered = currentId();
    fillProjectCombo();
    disconnectCombo();
    const int found = projectsComboBox->findData(remembered, Qt::UserRole, Qt::MatchExactly);
    if (found >= 0)
        projectsComboBox->setCurrentIndex(found);
    connectCombo();
    // A list still on its way may predate the change: it is read again.
    if (force || listing || currentId() != remembered)
        onProjectComboIndexChanged(projectsComboBox->currentIndex());
}

void ProjectBrowser::ProjectBrowserPrivate::updateProjectButtons()
{
    addProjectButton->setEnabled(isAdministrator() || hasFeature(Qorm::FeatureCreateProjects));
    removeProjectButton->setEnabled(canRemoveCurrentProject());
}

bool ProjectBrowser::ProjectBrowserPrivate::canRemoveCurrentProject() const
{
    if (currentId() < 0) {
        qDebug() << "no selected project";
        return false;
    }
    if (isAdministrator())
        return true;
    return currentProject().owner() == User::current().userName();
}

Qorm::ProjectData ProjectBrowser::ProjectBrowserPrivate::currentProject() const
{
    const int id = currentId();
    if (id == -1 || id == -2)
        return Qorm::ProjectData();
    return QormAPI::getProject(id);
}

void ProjectBrowser::ProjectBrowserPrivate::init()
{
    if (filled)
        return;
    fillProjectCombo();
    updateProjectButtons();
    filled = true;
}

void ProjectBrowser::ProjectBrowserPrivate::setProject(QString project_name, bool firstTime, bool allowRestricted)
{
    qDebug() << "setProject" << project_name;
    fillOnce();
    if (!allowRestricted) {
        for (int id : {-1, -2}) {
            const int index = projectsComboBox->findData(id, Qt::UserRole, Qt::MatchExactly);
            if (index >= 0 && projectsComboBox->itemText(index) == project_name)
                return;
        }
    }
    const int index = projectsComboBox->findText(project_name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index != projectsComboBox->currentIndex() || firstTime)
        selectComboIndex(index);
}

void ProjectBrowser::ProjectBrowserPrivate::openEntry(AssetEntry entry)
{
    if (entry.projectID <= 0)
        return;
    fillOnce();
    const int index = projectsComboBox->findData(entry.projectID, Qt::UserRole, Qt::MatchExactly);
    if (index != projectsComboBox->currentIndex())
        selectComboIndex(index);
    projectView->highlightEntry(entry);
}

void ProjectBrowser::ProjectBrowserPrivate::onFilterChanged()
{
    projectView->setFilter(lineEdit_filter->text(), checkBox_sequences->isChecked(), checkBox_clips->isChecked(),
        checkBox_files->isChecked());
}

bool ProjectBrowser::ProjectBrowserPrivate::runDetails(ProjectDetailsDialog &dialog)
{
    return ModalCalls::orReal(modalCalls)->exec(&dialog) == QDialog::Accepted;
}

void ProjectBrowser::ProjectBrowserPrivate::onShowProjectDetails()
{
    const Qorm::ProjectData project = currentProject();
    if (!project.isValid())
        return;
    ProjectDetailsDialog dialog;
    if (administrator)
        dialog.setAdministratorCheck(administrator);
    dialog.setProject(project);
    if (runDetails(dialog) && dialog.projectWasModified())
        updateChangedProject(dialog.project().databaseProjectID());
}

void ProjectBrowser::ProjectBrowserPrivate::updateChangedProject(int id)
{
    refreshProjects(false);
    if (projectsComboBox->findData(id, Qt::UserRole, Qt::MatchExactly) >= 0)
        projectView->updateProject(QormAPI::getProject(id));
}

void ProjectBrowser::ProjectBrowserPrivate::onAddProject()
{
    ProjectDetailsDialog dialog;
    if (administrator)
        dialog.setAdministratorCheck(administrator);
    dialog.setProject(Qorm::ProjectData());
    if (!runDetails(dialog))
        return;
    const Qorm::ProjectData project = dialog.project();
    if (!project.isValid())
        return;
    fillProjectCombo();
    const int index = projectsComboBox->findData(project.databaseProjectID(), Qt::UserRole, Qt::MatchExactly);
    if (index != projectsComboBox->currentIndex())
        selectComboIndex(index);
}

void ProjectBrowser::ProjectBrowserPrivate::onRemoveProject()
{
    qDebug() << "removeProject";
    const QString name = projectsComboBox->currentText();
    const int id = currentId();
    if (id < 0) {
        qDebug() << "no selected project";
        return;
    }
    Qorm::ProjectData project(name, id);
    qDebug() << "project to remove:" << name << id;
    const int count = Qorm::Projects::itemsInProject(project);
    if (count != 0) {
        if (!isAdministrator()) {
            ModalCalls::warning(modalCalls, nullptr, QCoreApplication::translate("QObject", "Remove Project"),
                QCoreApplication::translate("QObject", "Can't remove Project - there are still items in it."));
            return;
        }
        ModalCalls::MessageBox box;
        box.icon = QMessageBox::Question;
        box.title = tr("Remove Project");
        box.text = tr("Project '%1' contains items.\nAre you sure you want to remove it?").arg(name);
        box.informativeText = tr("Removing a project will remove any sequences that are part of it.");
        box.buttons = QMessageBox::Yes | QMessageBox::Cancel;
        box.buttonTexts.insert(QMessageBox::Yes, tr("Remove Project"));
        if (ModalCalls::orReal(modalCalls)->messageBox(box) != QMessageBox::Yes)
            return;
        if (!QormAPI::deleteProjectContents(project)) {
            qWarning() << "failed to delete project contents";
            return;
        }
    }
    if (!QormAPI::deleteProject(project, false)) {
        qWarning() << "failed to remove project";
        return;
    }
    fillProjectCombo();
    const int items = projectsComboBox->count();
    selectComboIndex(items >= 3 ? items - 2 : 0);
}

bool ProjectBrowser::ProjectBrowserPrivate::handleMessage(const QString &name, const QVariant &data)
{
    static const QStringList handled {QStringLiteral("project:added"), QStringLiteral("project:removed"),
        QStringLiteral("project:metadata:changed"), QStringLiteral("project:permissions:changed")};
    if (!handled.contains(name))
        return false;
    const QVariantMap map = data.toMap();
    const int id = map.value(QStringLiteral("project_id")).toInt();
    const QString projectName = map.value(QStringLiteral("name")).toString();
    if (projectName.isEmpty()) {
        qWarning() << "ProjectBrowser::handleMessage: project name wasn't specified" << name;
        return false;
    }
    if (name == QLatin1String("project:added")) {
        fillProjectCombo();
        if (currentId() == -1)
            addProjectByName(projectName);
        return true;
    }
    if (name == QLatin1String("project:removed")) {
        fillProjectCombo();
        // The service no longer lists a removed project, so whether the view shows it decides.
        // The view drops projects by name: the one it holds under the id goes, whatever name the
        // message gives.
        for (const Qorm::ProjectData &project : projectView->projectModel()->projects()) {
            if (id > 0 && project.databaseProjectID() == id) {
                projectView->removeProject(project);
                refreshProjects(false);
                break;
            }
        }
        // A list still on its way may hold the project: the removed project chosen is shown
        // no more, any other choice is read again.
        if (listing && id > 0 && pendingId == id) {
            ++choices;
            listing = false;
        } else if (listing) {
            onProjectComboIndexChanged(projectsComboBox->currentIndex());
        }
        return true;
    }
    updateChangedProject(id);
    return true;
}

void ProjectBrowser::ProjectBrowserPrivate::addProjectByName(const QString &name)
{
    for (const Qorm::ProjectData &project : currentUsersProjects()) {
        if (project.name() == name && Qorm::Projects::projectIsVisibleToCurrentUser(project))
            projectView->addProject(project);
    }
}

ProjectBrowser::ProjectBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new ProjectBrowserPrivate(this))
{
    setTextZoomTarget(d->projectView);
}

ProjectBrowser::~ProjectBrowser() = default;

bool ProjectBrowser::refresh()
{
    d->refreshProjects(true);
    return true;
}

QList<AssetEntry> ProjectBrowser::selectedEntries() const
{
    return d->projectView->selectedEntries();
}

QString ProjectBrowser::selectedProject() const
{
    return d->projectsComboBox->currentIndex() < 0 ? QString() : d->projectsComboBox->currentText();
}

ProjectView *ProjectBrowser::projectView() const
{
    return d->projectView;
}

bool ProjectBrowser::isLoading() const
{
    return d->listing || d->projectView->projectModel()->loadsUnderWay();
}

void ProjectBrowser::setModalCalls(ModalCalls *calls)
{
    d->modalCalls = calls;
    d->projectView->setModalCalls(calls);
}

void ProjectBrowser::setRights(std::function<bool()> administrator, std::function<bool(Qorm::Feature)> feature)
{
    d->administrator = std::move(administrator);
    d->feature = feature;
    d->projectView->setFeatureCheck(std::move(feature));
}

void ProjectBrowser::setProject(QString project, bool firstTime, bool allowRestrictedName)
{
    d->setProject(project, firstTime, allowRestrictedName);
}

void ProjectBrowser::openEntryInProject(AssetEntry entry)
{
    if (entry.isValid() && entry.hasValidSequence())
        d->openEntry(entry);
}

#include "ProjectBrowser.moc"
