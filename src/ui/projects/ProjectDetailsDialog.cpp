/*
 * Builds the project form in code, fills it from a project record and a preload, and sends the
 * edited record to the metadata service. setProject() leads to loadProject(), which fills the
 * widgets; accept() leads to saveProject(), which copies the fields back into the record and lets
 * startSave() write it on a background thread. The answer to that write closes the dialog, so
 * accept() itself closes it only when there is nothing to send. The flags updating and saving keep
 * the steps apart: no check or save runs on a half-filled form, and no second save starts while
 * one is under way.
 */
#include "ui/projects/ProjectDetailsDialog.h"
#include "ui/projects/ProjectNamesRead.h"

#include "model/users/User.h"
#include "records/users/UserAndGroupData.h"
#include "services/metadata/JSONClient.h"
#include "services/metadata/QormAPI.h"
#include "ui/sessions/AdminServer.h"
#include "ui/shared/UsersModel.h"
#include "ui/shared/WarningIcon.h"
#include "ui/widgets/ImageLabel.h"
#include "util/core/CheckedConnect.h"
#include "util/images/UtilImage.h"
#include "util/thread/BackgroundCall.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

// The form's own texts, in its context.
QString formText(const char *text)
{
    // The context is spelled out as the dialog's class name because this is a free function,
    // without a tr() of its own.
    return QCoreApplication::translate("ProjectDetailsDialog", text);
}

} // namespace

// Holds the widgets, the record being edited and the state of a save. It is a QObject child of the
// dialog, so Qt deletes it with the dialog and the dialog's destructor has nothing to free.
class ProjectDetailsDialog::ProjectDetailsDialogPrivate : public QObject
{
    Q_OBJECT

public:
    explicit ProjectDetailsDialogPrivate(ProjectDetailsDialog *owner);

    void buildWidgets();
    void loadProject(const Qorm::ProjectData &project, const Preload &preload);
    // True when the dialog may close now; false when refused, or when the project was sent and
    // the answer closes it.
    bool saveProject();
    void startSave(bool create);
    // OK is off while the project is sent and while the user's picture is read.
    void updateOk();
    bool isReadOnlyForCurrentUser() const;
    bool isAdministrator() const
    {
        // A function given through setAdministratorCheck() takes the place of the admin session.
        // Without either, the user counts as no administrator.
        if (administrator)
            return administrator();
        Admin::Server *server = Admin::Server::instance();
        return server && server->isAdministrator();
    }
    // The message for a failing name, empty when it passes.
    bool checkProjectName(QString *message) const;
    void applyGroup(QRadioButton *anyone, UsersModel *model, const QStringList &stored, QPushButton *button);
    void makeUsersModels(QSortFilterProxyModel *&sort, UsersModel *&model, const QStringList &enabled, QListView *view);

public slots:
    void onProjectNameEdited(const QString &text);
    void onCheckProjectName();
    void onViewGroupClicked();
    void onEditGroupClicked();
    void onEditUsersViewClicked();
    void onEditUsersEditClicked();

public:
    ProjectDetailsDialog *dialog;
    QLineEdit *lineEdit_name = nullptr;
    ImageLabel *label_thumbnail = nullptr;
    QComboBox *comboBox_owner = nullptr;
    QRadioButton *radioButton_view_anyone = nullptr;
    QRadioButton *radioButton_view_selected = nullptr;
    QButtonGroup *buttonGroup_view = nullptr;
    QListView *listView_view_users = nullptr;
    QPushButton *button_view_users = nullptr;
    QRadioButton *radioButton_edit_anyone = nullptr;
    QRadioButton *radioButton_edit_selected = nullptr;
    QButtonGroup *buttonGroup_edit = nullptr;
    QListView *listView_edit_users = nullptr;
    QPushButton *button_edit_users = nullptr;
    QPlainTextEdit *plainTextEdit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // The record the form shows. saveProject() writes the fields into it, startSave() sends a
    // copy, and once the service has taken that copy it replaces this one, with whatever the call
    // filled in.
    Qorm::ProjectData project;
    // Set by a successful save, one or the other. Both stay false when the dialog closes without
    // sending anything.
    bool created = false;
    bool modified = false;
    QStringList allProjectNames;
    // While this is not empty, a new name that is otherwise usable fails the check with this text
    // as its message.
    QString projectNamesUnread;
    QTimer nameCheckTimer;
    WarningIcon *warningIcon = nullptr;
    QSortFilterProxyModel *viewersSort = nullptr;
    // Null until loadProject() has run; the slots and saveProject() test for that.
    UsersModel *viewers = nullptr;
    QSortFilterProxyModel *editorsSort = nullptr;
    UsersModel *editors = nullptr;
    // True while loadProject() fills the widgets; onCheckProjectName() and saveProject() do
    // nothing meanwhile.
    bool updating = false;
    // True from startSave() until the service's answer; accept() ignores calls in between.
    bool saving = false;
    std::function<bool()> administrator;
};

ProjectDetailsDialog::ProjectDetailsDialogPrivate::ProjectDetailsDialogPrivate(ProjectDetailsDialog *owner)
    : QObject(owner)
    , dialog(owner)
{
    // The widgets have to exist before the connections and the warning icon below can refer to
    // them.
    buildWidgets();
    dialog->setWindowTitle(tr("Project Details"));
    // textEdited comes from the user's typing and not from setText(), so loading a project does
    // not start the timer.
    checked_connect(
        lineEdit_name, SIGNAL(textEdited(const QString &)), this, SLOT(onProjectNameEdited(const QString &)));
    warningIcon = new WarningIcon(lineEdit_name);
    warningIcon->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Every edit restarts the timer, so the name is checked once typing has paused for 500 ms, not
    // at each key.
    nameCheckTimer.setSingleShot(true);
    nameCheckTimer.setInterval(500);
    connect(&nameCheckTimer, &QTimer::timeout, this, &ProjectDetailsDialogPrivate::onCheckProjectName);
    // idClicked is not emitted by setChecked(). loadProject() therefore calls both group slots
    // itself after it has set the radio buttons.
    connect(buttonGroup_view, &QButtonGroup::idClicked, this, &ProjectDetailsDialogPrivate::onViewGroupClicked);
    connect(buttonGroup_edit, &QButtonGroup::idClicked, this, &ProjectDetailsDialogPrivate::onEditGroupClicked);
    connect(button_view_users, &QPushButton::clicked, this, &ProjectDetailsDialogPrivate::onEditUsersViewClicked);
    connect(button_edit_users, &QPushButton::clicked, this, &ProjectDetailsDialogPrivate::onEditUsersEditClicked);
}

// Lays the form out from top to bottom: name, picture, owner, the two columns of users,
// description and buttons. The captions of the name and the picture are added after their fields
// and so stand below them.
void ProjectDetailsDialog::ProjectDetailsDialogPrivate::buildWidgets()
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProjectDetailsDialog"));
    dialog->resize(379, 739);
    auto *verticalLayout_3 = new QVBoxLayout(dialog);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));

    lineEdit_name = new QLineEdit(dialog);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    lineEdit_name->setAccessibleName(formText("Name:"));
    verticalLayout_3->addWidget(lineEdit_name);
    auto *label_8 = new QLabel(formText("Name:"), dialog);
    label_8->setObjectName(QStringLiteral("label_8"));
    verticalLayout_3->addWidget(label_8);

    label_thumbnail = new ImageLabel(dialog);
    label_thumbnail->setObjectName(QStringLiteral("label_thumbnail"));
    label_thumbnail->setMinimumSize(300, 120);
    QFont font = label_thumbnail->font();
    font.setItalic(false);
    label_thumbnail->setFont(font);
    label_thumbnail->setText(formText("              (drop image here or click to set)"));
    label_thumbnail->setAccessibleName(formText("Image:"));
    verticalLayout_3->addWidget(label_thumbnail);
    auto *label_9 = new QLabel(formText("Image:"), dialog);
    label_9->setObjectName(QStringLiteral("label_9"));
    verticalLayout_3->addWidget(label_9);

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addSpacerItem(new QSpacerItem(30, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto *label_3 = new QLabel(formText("Owner:"), dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    horizontalLayout->addWidget(label_3);
    comboBox_owner = new QComboBox(dialog);
    comboBox_owner->setObjectName(QStringLiteral("comboBox_owner"));
    comboBox_owner->setMinimumWidth(100);
    comboBox_owner->setMaximumWidth(160);
    comboBox_owner->setAccessibleName(formText("Owner:"));
    horizontalLayout->addWidget(comboBox_owner);
    horizontalLayout->addSpacerItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_3->addLayout(horizontalLayout);

    auto *horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    // Builds one column of the form: caption, two radio buttons, user list and button. The widgets
    // are handed back through the reference parameters, so the same code fills the members for
    // viewing and those for modifying.
    const auto column = [this](const char *layoutName, const char *labelName, const char *labelText,
                            const char *anyoneName, const char *selectedName, const char *groupName,
                            const char *listName, const char *rowName, const char *buttonName, QRadioButton *&anyone,
                            QRadioButton *&selected, QButtonGroup *&group, QListView *&list, QPushButton *&button) {
        auto *layout = new QVBoxLayout;
        layout->setObjectName(QLatin1String(layoutName));
        auto *label = new QLabel(formText(labelText), dialog);
        label->setObjectName(QLatin1String(labelName));
        layout->addWidget(label);
        anyone = new QRadioButton(formText("Anyone"), dialog);
        anyone->setObjectName(QLatin1String(anyoneName));
        selected = new QRadioButton(formText("Selected Users"), dialog);
        selected->setObjectName(QLatin1String(selectedName));
        // The group makes its two buttons exclude each other. All four radio buttons share the
        // dialog as parent, so without a group per column Qt would let just one of the four be
        // checked.
        group = new QButtonGroup(dialog);
        group->setObjectName(QLatin1String(groupName));
        group->addButton(anyone);
        group->addButton(selected);
        layout->addWidget(anyone);
        layout->addWidget(selected);
        list = new QListView(dialog);
        list->setObjectName(QLatin1String(listName));
        list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
        list->setAccessibleName(formText(labelText));
        layout->addWidget(list);
        auto *row = new QHBoxLayout;
        row->setObjectName(QLatin1String(rowName));
        button = new QPushButton(QStringLiteral("Edit"), dialog);
        button->setObjectName(QLatin1String(buttonName));
        row->addWidget(button);
        row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        layout->addLayout(row);
        return layout;
    };
    horizontalLayout_5->addLayout(column("verticalLayout", "label_7", "Can be viewed by:", "radioButton_view_anyone",
        "radioButton_view_selected", "buttonGroup_view", "listView_view_users", "horizontalLayout_3",
        "button_view_users", radioButton_view_anyone, radioButton_view_selected, buttonGroup_view, listView_view_users,
        button_view_users));
    horizontalLayout_5->addLayout(column("verticalLayout_2", "label_10",
        "Can be modified by:", "radioButton_edit_anyone", "radioButton_edit_selected", "buttonGroup_edit",
        "listView_edit_users", "horizontalLayout_4", "button_edit_users", radioButton_edit_anyone,
        radioButton_edit_selected, buttonGroup_edit, listView_edit_users, button_edit_users));
    verticalLayout_3->addLayout(horizontalLayout_5);

    auto *formLayout = new QFormLayout;
    formLayout->setObjectName(QStringLiteral("formLayout"));
    auto *label_4 = new QLabel(formText("Description:"), dialog);
    label_4->setObjectName(QStringLiteral("label_4"));
    plainTextEdit = new QPlainTextEdit(dialog);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    plainTextEdit->setAccessibleName(formText("Description:"));
    formLayout->addRow(label_4, plainTextEdit);
    verticalLayout_3->addLayout(formLayout);

    auto *horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    verticalLayout_3->addLayout(horizontalLayout_2);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout_3->addWidget(buttonBox);
    // OK goes to the overridden accept(), which saves first; Cancel goes straight to the base
    // class and saves nothing.
    connect(buttonBox, &QDialogButtonBox::accepted, dialog, &ProjectDetailsDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Nothing is saved without the picture the user gave: OK waits while it is read.
    connect(label_thumbnail, &ImageLabel::readingChanged, buttonBox, [this] { updateOk(); });
}

// Makes the list of users for one column and a sorted proxy over it, and returns both through the
// reference parameters. Both belong to this object and live as long as the dialog, so this is
// meant to run once for each column.
void ProjectDetailsDialog::ProjectDetailsDialogPrivate::makeUsersModels(
    QSortFilterProxyModel *&sort, UsersModel *&model, const QStringList &enabled, QListView *view)
{
    model = new UsersModel(this);
    sort = new QSortFilterProxyModel(this);
    sort->setSourceModel(model);
    // The users arrive after this, through setAllUsers(); dynamic sorting puts them in order as
    // they come.
    sort->setDynamicSortFilter(true);
    sort->setSortLocaleAware(true);
    sort->sort(0, Qt::AscendingOrder);
    model->setEnabledUsers(enabled);
    model->setEditable(false);
    view->setModel(sort);
}

// Fills the form from the record and the preload. It appends to the owner combo and makes new user
// models without clearing earlier ones, so it is meant to run once in the life of the dialog.
void ProjectDetailsDialog::ProjectDetailsDialogPrivate::loadProject(
    const Qorm::ProjectData &loaded, const Preload &preload)
{
    updating = true;
    project = loaded;
    allProjectNames = preload.projectNames;
    projectNamesUnread = preload.projectNamesUnread;
    lineEdit_name->setText(project.name());

    QList<Qorm::UserData> users;
    QStringList names;
    // One account is left out here, and with it from the owner combo and from both user lists.
    for (const Qorm::UserData &user : preload.users) {
        if (user.userName() == QLatin1String("velmorant"))
            continue;
        users << user;
        names << user.userName();
    }
    // The empty first item stands for no owner. With the users ann and bob the items are "", ann
    // and bob, and the owner bob selects index 2.
    comboBox_owner->addItem(QString());
    comboBox_owner->addItems(names);
    // isValid() tells a stored project from a new one; a new one is proposed with the current user
    // as its owner.
    const QString owner = project.isValid() ? project.owner() : User::current().userName();
    comboBox_owner->setCurrentIndex(comboBox_owner->findText(owner, Qt::MatchExactly | Qt::MatchCaseSensitive));

    // The radio buttons show the record's two flags: public means that anyone may view, and
    // read-only means that just the selected users may modify.
    radioButton_view_anyone->setChecked(project.isPublic());
    radioButton_view_selected->setChecked(!project.isPublic());
    radioButton_edit_anyone->setChecked(!project.isReadOnly());
    radioButton_edit_selected->setChecked(project.isReadOnly());
    plainTextEdit->setPlainText(project.description());
    // Without a picture the label keeps its hint text.
    if (!preload.thumbnail.isNull())
        label_thumbnail->setImage(QPixmap::fromImage(preload.thumbnail));
    qDebug() << "setting members:" << project.members();
    makeUsersModels(viewersSort, viewers, project.members(), listView_view_users);
    viewers->setAllUsers(users);
    viewers->setEnabledUsers(project.members());
    makeUsersModels(editorsSort, editors, project.editors(), listView_edit_users);
    editors->setAllUsers(users);
    editors->setEnabledUsers(project.editors());
    // Sets the lists and the Edit buttons to match the radio buttons, which were set from code and
    // so sent no click.
    onViewGroupClicked();
    onEditGroupClicked();

    // The two text fields become read-only rather than disabled, so their text can still be
    // selected and copied. This has to follow the group slots above, which enable the Edit buttons
    // again.
    if (isReadOnlyForCurrentUser()) {
        lineEdit_name->setReadOnly(true);
        plainTextEdit->setReadOnly(true);
        for (QWidget *widget : std::initializer_list<QWidget *> {label_thumbnail, comboBox_owner,
                 radioButton_view_anyone, radioButton_view_selected, radioButton_edit_anyone, radioButton_edit_selected,
                 button_view_users, button_edit_users})
            widget->setEnabled(false);
    }
    // Cleared before the check, which would otherwise return at once. An empty or unusable name is
    // thus reported as soon as the form is filled.
    updating = false;
    onCheckProjectName();
}

// A new project and one without an owner can be edited by anybody. For a stored project owned by
// ann, the user bob gets true here unless he is an administrator; the names are compared with
// letter case.
bool ProjectDetailsDialog::ProjectDetailsDialogPrivate::isReadOnlyForCurrentUser() const
{
    return project.isValid() && !project.owner().isEmpty() && !isAdministrator()
        && project.owner() != User::current().userName();
}

// The tests run in order and the first that fails sets the message, which must not be null. With
// the projects News and Sport, editing News: "news" passes as the project's own name, while "
// sport " is trimmed and refused as taken.
bool ProjectDetailsDialog::ProjectDetailsDialogPrivate::checkProjectName(QString *message) const
{
    const QString name = lineEdit_name->text().trimmed();
    message->clear();
    if (name.isEmpty()) {
        *message = tr("Project name can not be empty");
        return false;
    }
    if (name == tr("All")) {
        *message = tr("Invalid Project name");
        return false;
    }
    // The project's own name in other letter case is still its own.
    if (project.isValid() && name.compare(project.name(), Qt::CaseInsensitive) == 0)
        return true;
    // Any other name may be taken: without the names it cannot pass.
    if (!projectNamesUnread.isEmpty()) {
        *message = projectNamesUnread;
        return false;
    }
    if (allProjectNames.contains(name, Qt::CaseInsensitive)) {
        *message = tr("There is already a project called '%1'").arg(name);
        return false;
    }
    return true;
}

void ProjectDetailsDialog::ProjectDetailsDialogPrivate::onProjectNameEdited(const QString &)
{
    if (!updating)
        nameCheckTimer.start();
}

void ProjectDetailsDialog::ProjectDetailsDialogPrivate::onCheckProjectName()
{
    if (updating)
        return;
    QString message;
    checkProjectName(&message);
    warningIcon->setMessage(message);
}

// Brings one column in line with its radio buttons. The list is taken from the record, so ticks
// made since are replaced whenever one of the buttons is clicked.
void ProjectDetailsDialog::ProjectDetailsDialogPrivate::applyGroup(
    QRadioButton *anyone, UsersModel *model, const QStringList &stored, QPushButton *button)
{
    // There is no model before loadProject() has made it.
    if (!model)
        return;
    // Anyone: no names are needed, so the list is cleared and locked and its button goes off.
    if (anyone->isChecked()) {
        model->setEditable(false);
        model->setEnabledUsers({});
    } else if (stored.isEmpty()) {
        // Selected users, but none stored yet: the list opens for ticking at once and the button
        // reads Done.
        model->setEnabledUsers({});
        model->setEditable(true);
    } else {
        // Selected users with a stored list: it is shown locked until the button opens it.
        model->setEditable(false);
        model->setEnabledUsers(stored);
    }
    button->setEnabled(!anyone->isChecked());
    button->setText(model->editable() ? QStringLiteral("Done") : QStringLiteral("Edit"));
}

void ProjectDetailsDialog::ProjectDetailsDialogPrivate::onViewGroupClicked()
{
    // The record's members are the users who may view the project; its editors are those who may
    // modify it.
    applyGroup(radioButton_view_anyone, viewers, project.members(), button_view_users);
}

void ProjectDetailsDialog::ProjectDetailsDialogPrivate::onEditGroupClicked()
{
    applyGroup(radioButton_edit_anyone, editors, project.editors(), button_edit_users);
}

void ProjectDetailsDialog::ProjectDetailsDialogPrivate::onEditUsersViewClicked()
{
    if (!viewers)
        return;
    // Done just locks the list again. The ticked names stay in the model, where saveProject()
    // reads them.
    viewers->setEditable(!viewers->editable());
    button_view_users->setText(viewers->editable() ? QStringLiteral("Done") : QStringLiteral("Edit"));
}

void ProjectDetailsDialog::ProjectDetailsDialogPrivate::onEditUsersEditClicked()
{
    if (!editors)
        return;
    editors->setEditable(!editors->editable());
    button_edit_users->setText(editors->editable() ? QStringLiteral("Done") : QStringLiteral("Edit"));
}

bool ProjectDetailsDialog::ProjectDetailsDialogPrivate::saveProject()
{
    if (updating)
        return false;
    // A user who may not change the project closes the dialog with OK and nothing is sent.
    if (isReadOnlyForCurrentUser())
        return true;
    // A name that fails its check is not sent: "All" is the browser's own item, and names are
    // unique without regard to case.
    QString message;
    // Checked again here, since OK may be pressed before the timer has run for the last edit.
    if (!checkProjectName(&message)) {
        warningIcon->setMessage(message);
        return false;
    }
    project.setName(lineEdit_name->text().trimmed());
    // Null when the user gave no new picture; the record's picture is then left alone.
    const QPixmap chosen = label_thumbnail->newImage();
    if (!chosen.isNull())
        project.setImage(UtilImage::makeThumbnailLarge(chosen.toImage()));
    project.setOwner(comboBox_owner->currentText());
    project.setDescription(plainTextEdit->toPlainText());
    project.setPublic(radioButton_view_anyone->isChecked());
    project.setReadOnly(!radioButton_edit_anyone->isChecked());

    QStringList viewerNames = viewers ? viewers->enabledUsers() : QStringList();
    const QStringList editorNames = editors ? editors->enabledUsers() : QStringList();
    // Whoever may modify the project must also see it, so editors are added to the viewers:
    // viewers ann and editors bob give the members ann and bob. A name in both lists is not added
    // twice.
    for (const QString &editor : editorNames) {
        if (!viewerNames.contains(editor))
            viewerNames << editor;
    }
    // A list matters just while its restriction is on. For a public project, or one that anyone
    // may modify, the list is stored empty.
    if (project.isPublic()) {
        project.setMembers({});
    } else {
        qDebug() << "getting viewers:" << project.members();
        project.setMembers(viewerNames);
    }
    if (project.isReadOnly()) {
        qDebug() << "getting editors:" << project.editors();
        project.setEditors(editorNames);
    } else {
        project.setEditors({});
    }

    // A record not yet valid is created, whatever its fields; a stored one is sent only when
    // something in it has changed.
    if (!project.isValid()) {
        startSave(true);
        return false;
    }
    if (!project.isDirty())
        return true;
    startSave(false);
    return false;
}

void ProjectDetailsDialog::ProjectDetailsDialogPrivate::startSave(bool create)
{
    // Sent on a background thread, OK off meanwhile; the dialog closes once the service has
    // taken the project, and stays open, the fields as they are, when it refuses.
    saving = true;
    updateOk();
    // The worker gets a copy of its own, so the record of the GUI thread is not touched from
    // another thread. It is shared because the answer reads what the call wrote into it.
    auto record = std::make_shared<Qorm::ProjectData>(project);
    Thread::runInBackground(
        this, [record, create] { return create ? QormAPI::createProject(*record) : QormAPI::updateProject(*record); },
        [this, record, create](bool succeeded) {
            saving = false;
            updateOk();
            if (!succeeded)
                return;
            project = *record;
            if (create)
                created = true;
            else
                modified = true;
            // The base class's accept() is named on purpose: the override would go through
            // saveProject() again.
            dialog->QDialog::accept();
        });
}

void ProjectDetailsDialog::ProjectDetailsDialogPrivate::updateOk()
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!saving && !label_thumbnail->isReading());
}

ProjectDetailsDialog::ProjectDetailsDialog(QWidget *parent)
    : QDialog(parent)
    , d(new ProjectDetailsDialogPrivate(this))
{
}

ProjectDetailsDialog::~ProjectDetailsDialog() = default;

// Touches no widget, so it can run on a worker thread before the dialog is filled.
ProjectDetailsDialog::Preload ProjectDetailsDialog::preload(const Qorm::ProjectData &project)
{
    Preload preload;
    // Marks the struct as filled, which tells it from a default one in setProject().
    preload.read = true;
    const ProjectNamesRead names = ProjectNamesRead::read();
    preload.projectNames = names.names;
    preload.projectNamesUnread = names.unread;
    preload.users = QormAPI::client()->getAllUsersBasicDetails();
    if (!project.thumbnailID().isEmpty())
        preload.thumbnail = QormAPI::getThumbnailImage(project.thumbnailID());
    return preload;
}

void ProjectDetailsDialog::setProject(Qorm::ProjectData project)
{
    // The records are read on the calling thread, which waits for the service.
    d->loadProject(project, preload(project));
}

void ProjectDetailsDialog::setProject(Qorm::ProjectData project, const Preload &preload)
{
    // A preload that was not filled by preload() is read here instead, on the calling thread.
    d->loadProject(project, preload.read ? preload : ProjectDetailsDialog::preload(project));
}

Qorm::ProjectData ProjectDetailsDialog::project() const
{
    return d->project;
}

bool ProjectDetailsDialog::projectWasModified() const
{
    return d->modified;
}

bool ProjectDetailsDialog::projectWasCreated() const
{
    return d->created;
}

void ProjectDetailsDialog::setAdministratorCheck(std::function<bool()> check)
{
    d->administrator = std::move(check);
}

void ProjectDetailsDialog::accept()
{
    // OK is disabled in these states, but accept() is a public slot and can be called without the
    // button.
    if (d->saving || d->label_thumbnail->isReading())
        return;
    // False leaves the dialog open, either because the name was refused or because the service's
    // answer is still to come.
    if (d->saveProject())
        QDialog::accept();
}

bool ProjectDetailsDialog::isSaving() const
{
    return d->saving;
}

#include "ProjectDetailsDialog.moc"
