/*
 * Lists a user's projects in a combo box over a tree with a filter row, and lets projects be
 * added, edited and removed. Service requests go through Thread::runInBackground: the first
 * callable fetches, the second takes the answer and touches the widgets. Answers may come late or
 * out of order, so fills, choices and owner checks are numbered and an outdated answer is dropped.
 * The combo is filled first, and work that needs its items queues behind that fill. A choice in
 * the combo then starts a read of its own that fills the tree. Failed reads keep the old contents,
 * show a message and are retried.
 */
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
#include "util/core/GrowingPause.h"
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

// The translation context is named by hand, since a free function has no tr() of its own. The text
// must be the same literal as in the translation source, with any %1 filled in after the call.
QString formText(const char *text)
{
    return QCoreApplication::translate("ProjectBrowser", text);
}

// The user's projects as the service answered, or why they could not be read (not: there are
// none).
struct ProjectsRead
{
    QList<Qorm::ProjectData> projects;
    // Kept apart from the list because an empty list is a valid answer: it leads to the hint to
    // add a project, while a failure leaves the combo as it was.
    bool failed = false;
    QString why;
    bool refused = false;
    // The service answered with something other than the projects.
    bool answered = false;
};

// Meant for the background thread, so it touches no widget. QormAPI reports on its last request,
// so the questions about a failure follow directly after getProjects; another request in between
// would change what they speak of.
ProjectsRead readProjects(const QString &user)
{
    ProjectsRead read;
    read.projects = QormAPI::getProjects(user);
    if (QormAPI::lastRequestFailed()) {
        // A failed read carries no projects, so a partial list cannot be taken for the whole one.
        read.projects.clear();
        read.failed = true;
        read.why = QormAPI::lastFailureText();
        read.refused = QormAPI::lastFailureWasRefusal();
        read.answered = QormAPI::lastFailureWasOtherAnswer();
    }
    return read;
}

// The refusal is tested first, so a read marked both as refused and as answered is told as a
// refusal. With neither mark the text says that the service cannot be reached.
QString notReadText(const ProjectsRead &read)
{
    if (read.refused)
        return formText("The projects could not be read: the metadata service refused them (%1). They are read again "
                        "once it answers.")
            .arg(read.why);
    if (read.answered)
        return formText("The projects could not be read: %1. They are read again once the service gives them.")
            .arg(read.why);
    return formText("The projects could not be read: the metadata service cannot be reached (%1). They are read "
                    "again once it answers.")
        .arg(read.why);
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
    // Positive ids are projects, -1 is "All", -2 is the hint shown when there are no projects, and
    // 0 means that no item is current. Callers that need one real project therefore test for id <=
    // 0.
    int currentId() const
    {
        return projectsComboBox->currentIndex() < 0 ? 0 : projectsComboBox->currentData(Qt::UserRole).toInt();
    }
    // Filling the combo or setting its index from code would otherwise run
    // onProjectComboIndexChanged, which starts a read and emits projectChosen. It must be followed
    // by connectCombo, or the user's later choices go unnoticed.
    void disconnectCombo()
    {
        disconnect(projectsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProjectBrowserPrivate::onProjectComboIndexChanged);
    }
    // connect does not look for an existing connection: calling this twice without disconnectCombo
    // in between would make one change of the index run the slot twice, with two reads and two
    // projectChosen signals.
    void connectCombo()
    {
        connect(projectsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ProjectBrowserPrivate::onProjectComboIndexChanged);
    }
    // Reads the user's projects on a background thread and refills the combo with the answer
    // of the last read; then runs what waited for it, in order.
    void fillProjectCombo(std::function<void()> then = {});
    // Reads the projects of the choice and shows them, unless another choice came meanwhile.
    void showChoice(quint64 choice, int id);
    // The line under the tree: what could not be read, of the projects and of the contents of
    // the rows shown; hidden when everything was read.
    void updateReadFailureLine();
    // The model the view shows now is the one whose unread contents the line tells of.
    void watchModel();
    // A read of the projects failed: it is read again after a pause, which grows with each
    // failure, until the service answers.
    void projectsNotRead(const ProjectsRead &read);
    void rereadProjects();
    void applyProjectList(QList<Qorm::ProjectData> projects);
    // Runs the action now once the combo has been filled, else after the fill under way.
    void whenFilled(std::function<void()> action)
    {
        if (filled && !fillingCombo)
            action();
        else if (fillingCombo)
            afterFill.append(std::move(action));
        else
            fillProjectCombo(std::move(action));
    }
    // An index of -1 keeps the current item but still runs the choice for it.
    void selectComboIndex(int index);
    void refreshProjects(bool force);
    void updateProjectButtons();
    void updateChangedProject(int id);
    void addProjectByName(const QString &name);
    // Takes the project the view shows under the id out, after a "project:removed".
    void removeShownProject(int id);
    // Opens the details dialog over the project and the records read for it.
    void runDetailsOf(const Qorm::ProjectData &project, const ProjectDetailsDialog::Preload &preload);
    void removeProject(const Qorm::ProjectData &project, int count);
    // A check given through setRights decides alone; otherwise the server instance is asked, and
    // without an instance the answer is no. The result is not stored, so a change of rights shows
    // at the next call.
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
    // The number of the last fill of the combo, whether one is under way, what waits for it and
    // the id that was current when its answer came.
    quint64 fills = 0;
    // Stays true after a failed read, until a later fill succeeds. Work arriving in that time is
    // queued by whenFilled instead of running on a combo that may be empty or out of date.
    bool fillingCombo = false;
    QList<std::function<void()>> afterFill;
    // Set by applyProjectList before the items are cleared and read by refreshProjects afterwards,
    // to tell whether the current project survived the fill.
    int idBeforeFill = 0;
    // The number of the last owner check of the remove button.
    quint64 ownerChecks = 0;
    // A details dialog, or a removal, being prepared or carried out.
    bool detailsUnderWay = false;
    bool removalUnderWay = false;
    // Work of other kinds on background threads (the project read for a change).
    int otherWork = 0;
    // The number of the last choice in the combo, and whether its projects are still to be shown
    // (read now, or again after a failed read).
    quint64 choices = 0;
    bool listing = false;
    // Reads of the combo's or the chosen projects whose answers have not come, superseded ones
    // included: while there are none, a fill or a choice not done waits for its next try.
    int projectReads = 0;
    // The id belonging to the number in choices. A retry reads for this id, not for whatever the
    // combo shows by then, and removeShownProject compares it with the removed project.
    int pendingId = 0;
    ModalCalls *modalCalls = nullptr;
    std::function<bool()> administrator;
    std::function<bool(Qorm::Feature)> feature;
    QLabel *readFailureLine = nullptr;
    // Whether the combo's projects, and the chosen ones, could not be read at the last try; what
    // the user is told then.
    bool comboUnread = false;
    bool choiceUnread = false;
    // Shared by the combo's read and the choice's read: when both fail, the later failure's text
    // is the one shown.
    QString projectsNotReadText;
    Util::GrowingPause reread {2000, 60000};
    QMetaObject::Connection watchedModel;
};

ProjectBrowser::ProjectBrowserPrivate::ProjectBrowserPrivate(ProjectBrowser *owner)
    : QObject(owner)
    , browser(owner)
{
    // The widgets have to exist before the connections below, which dereference them.
    buildWidgets();
    delegate = new ProjectModelItemDelegate(this);
    projectView->setItemDelegate(delegate);
    connect(projectView, &ProjectView::entryChosen, browser, &ProjectBrowser::entryChosen);
    connect(projectView, &ProjectView::createRestoreJob, browser, &ProjectBrowser::createRestoreJob);
    connect(addProjectButton, &QPushButton::clicked, this, &ProjectBrowserPrivate::onAddProject);
    connect(removeProjectButton, &QPushButton::clicked, this, &ProjectBrowserPrivate::onRemoveProject);
    connect(settingsButton, &QPushButton::clicked, this, &ProjectBrowserPrivate::onShowProjectDetails);
    connectCombo();
    // textEdited and, below, clicked follow the user's input. Text or a check mark set from code
    // does not run the filter, so such code has to call onFilterChanged itself.
    connect(lineEdit_filter, &QLineEdit::textEdited, this, &ProjectBrowserPrivate::onFilterChanged);
    connect(reread.timer(), &QTimer::timeout, this, &ProjectBrowserPrivate::rereadProjects);
    watchModel();
    for (QCheckBox *box : {checkBox_sequences, checkBox_clips, checkBox_files})
        connect(box, &QCheckBox::clicked, this, &ProjectBrowserPrivate::onFilterChanged);
    projectView->header()->hide();
    SystemMessageHandler::instance()->installMessageHandler(this);
    // Waits for the event loop because the browser's d is not assigned until this constructor
    // returns, and because the creator can then still call setRights or setProject before the
    // first read. If setProject comes first, it starts the fill itself and init finds nothing to
    // do.
    QTimer::singleShot(0, this, &ProjectBrowserPrivate::init);
}

// Takes back the registration made in the constructor, so that no message is delivered to a
// destroyed object. The object is a QObject child of the browser and goes with it.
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
    // Appends the button to the row as it creates it, so the order of the calls below is the order
    // on screen.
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

    readFailureLine = new QLabel(browser);
    readFailureLine->setObjectName(QStringLiteral("readFailureLine"));
    readFailureLine->setAccessibleName(formText("Projects not read"));
    readFailureLine->setWordWrap(true);
    // The line can hold text from the service's answer. As plain text, a '<' in it appears as a
    // character instead of being read as markup.
    readFailureLine->setTextFormat(Qt::PlainText);
    readFailureLine->setMargin(4);
    readFailureLine->setStyleSheet(QStringLiteral("QLabel { background: #3a2a10; color: #ffb347; }"));
    readFailureLine->hide();
    verticalLayout->addWidget(readFailureLine);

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
    // The boxes start checked, so the first filter lets all three kinds through. They are not
    // connected yet at this point, and a later setChecked would emit no clicked either.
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

// Starts a new read even when one is under way; the older answer is then ignored. The action is
// queued before the read starts and runs after the first fill that succeeds, which may be a later
// one than this. With two calls in a row, fills goes from 1 to 2, answer 1 is dropped, and answer
// 2 runs the actions of both calls.
void ProjectBrowser::ProjectBrowserPrivate::fillProjectCombo(std::function<void()> then)
{
    if (then)
        afterFill.append(std::move(then));
    const quint64 fill = ++fills;
    fillingCombo = true;
    // An empty combo says that its projects are on their way.
    if (projectsComboBox->count() == 0 && !comboUnread) {
        // An empty combo is switched off while its first answer is awaited, and a successful fill
        // switches it on again. One that already lists projects stays usable during a new read.
        projectsComboBox->setPlaceholderText(tr("(loading…)"));
        projectsComboBox->setEnabled(false);
    }
    // Taken here on the calling thread and copied into the lambda, so the background thread does
    // not touch the current user.
    const QString user = User::current().userName();
    ++projectReads;
    Thread::runInBackground(
        this, [user] { return readProjects(user); },
        [this, fill](const ProjectsRead &read) {
            // Counted down before the number is checked, because superseded reads were counted
            // too. Returning first would leave projectReads above 0 for good, and isLoading could
            // no longer recognise a wait for the next try.
            --projectReads;
            if (fill != fills)
                return; // a later fill's answer follows
            if (read.failed) {
                // The combo keeps what it lists, and what waits for the fill waits on.
                comboUnread = true;
                if (projectsComboBox->count() == 0)
                    projectsComboBox->setPlaceholderText(tr("(not read)"));
                // fillingCombo and afterFill are left as they are on this path. rereadProjects
                // starts a fill without an action of its own, and its success runs the queue kept
                // here.
                projectsNotRead(read);
                return;
            }
            comboUnread = false;
            updateReadFailureLine();
            // Both flags are set before the waiting actions run: setProject and openEntry look at
            // them and would otherwise queue themselves again.
            fillingCombo = false;
            filled = true;
            applyProjectList(read.projects);
            projectsComboBox->setEnabled(true);
            // The queue is moved out first because an action may start another fill or queue more
            // work. Those additions land in the emptied afterFill and wait for the next fill,
            // instead of changing the list being walked or running too early.
            const QList<std::function<void()>> waiting = std::move(afterFill);
            afterFill.clear();
            for (const std::function<void()> &action : waiting)
                action();
        });
}

// Rebuilds the items with the signal off, so a fill by itself neither reads a choice nor emits
// projectChosen; an action queued behind the fill does that where it is wanted. The projects are
// sorted by name and "All" comes last. If Alpha (3) and Beta (7) arrive while 7 is current, the
// items are Alpha, Beta, All and index 1 is restored. If 7 is gone, the first item stays current.
void ProjectBrowser::ProjectBrowserPrivate::applyProjectList(QList<Qorm::ProjectData> projects)
{
    disconnectCombo();
    const int remembered = currentId();
    idBeforeFill = remembered;
    projectsComboBox->clear();
    // The first item becomes the current one, as it does in a combo without a placeholder.
    projectsComboBox->setPlaceholderText(QString());
    std::sort(projects.begin(), projects.end(), [](const Qorm::ProjectData &a, const Qorm::ProjectData &b) {
        return QString::localeAwareCompare(a.name(), b.name()) < 0;
    });
    for (const Qorm::ProjectData &project : projects)
        projectsComboBox->addItem(project.name(), project.databaseProjectID());
    // The combo gets exactly one extra item, and it is the last: the hint (-2) when there are no
    // projects, "All" (-1) otherwise. removeProject relies on this when it works out which index
    // to choose.
    if (projects.isEmpty())
        projectsComboBox->addItem(tr("Click '+' to add:"), -2);
    else
        projectsComboBox->addItem(tr("All"), -1);
    const int found = projectsComboBox->findData(remembered, Qt::UserRole, Qt::MatchExactly);
    if (found >= 0)
        projectsComboBox->setCurrentIndex(found);
    connectCombo();
}

// Reads the current item rather than the argument, so it can also be called directly to repeat a
// choice. The new number makes answers to earlier choices worthless, also when the hint is chosen
// and no read follows.
void ProjectBrowser::ProjectBrowserPrivate::onProjectComboIndexChanged(int)
{
    updateProjectButtons();
    const QString text = projectsComboBox->currentText();
    const int id = currentId();
    const quint64 choice = ++choices;
    pendingId = id;
    if (id == -2) {
        listing = false;
        // The hint stands for no project, so the view is given an empty one at once and nothing is
        // read.
        projectView->setProject(Qorm::ProjectData());
        onFilterChanged();
    } else {
        // The list is read on a background thread; only the last choice's answer is shown.
        listing = true;
        showChoice(choice, id);
    }
    if (choiceUnread && id == -2) {
        // An earlier choice's failure no longer matters once the hint is current. Clearing the
        // flag takes its text away and keeps rereadProjects from reading for it.
        choiceUnread = false;
        updateReadFailureLine();
    }
    watchModel();
    // Emitted before the answer of showChoice has come, so a listener cannot expect the view to
    // hold the chosen projects yet. The text may also be that of "All" or of the hint.
    emit browser->projectChosen(text);
}

// Reads the whole list even for one project and picks it out by id, so the view gets a fresh
// record and not one remembered by the combo. For -1 the whole list goes to the view.
void ProjectBrowser::ProjectBrowserPrivate::showChoice(quint64 choice, int id)
{
    const QString user = User::current().userName();
    ++projectReads;
    Thread::runInBackground(
        this, [user] { return readProjects(user); },
        [this, choice, id](const ProjectsRead &read) {
            --projectReads;
            if (choice != choices)
                return;
            if (read.failed) {
                // The view keeps what it shows: the service has not said the projects are gone.
                choiceUnread = true;
                projectsNotRead(read);
                return;
            }
            choiceUnread = false;
            listing = false;
            if (id == -1) {
                projectView->setProjects(read.projects);
            } else {
                for (const Qorm::ProjectData &project : read.projects) {
                    if (project.databaseProjectID() == id)
                        projectView->setProject(project);
                }
            }
            // The connection belongs to one model object, so the view is asked again for its model
            // after it was given projects. The filter is then applied to the new contents, which
            // came after the user set it.
            watchModel();
            onFilterChanged();
        });
}

void ProjectBrowser::ProjectBrowserPrivate::projectsNotRead(const ProjectsRead &read)
{
    projectsNotReadText = notReadText(read);
    qWarning().noquote() << projectsNotReadText;
    updateReadFailureLine();
    // The combo's read and the choice's read share one pause. When both fail, the second failure
    // joins the wait already running, and rereadProjects then repeats both.
    reread.startUnlessWaiting();
}

void ProjectBrowser::ProjectBrowserPrivate::rereadProjects()
{
    if (comboUnread)
        fillProjectCombo();
    // Only while the choice is still the one whose read failed.
    if (choiceUnread && listing)
        showChoice(choices, pendingId);
}

void ProjectBrowser::ProjectBrowserPrivate::watchModel()
{
    // On the first call watchedModel is still a default connection; disconnecting that does
    // nothing, so no check is needed.
    disconnect(watchedModel);
    watchedModel = connect(projectView->projectModel(), &ProjectModel::readFailuresChanged, this,
        &ProjectBrowserPrivate::updateReadFailureLine);
    updateReadFailureLine();
}

// Also ends the growth of the pause: once neither read is marked as failed, the pause is reset and
// the next failure starts from the short one. Code that clears comboUnread or choiceUnread
// therefore has to call this afterwards. Failures reported by the model are added to the text but
// do not hold the pause.
void ProjectBrowser::ProjectBrowserPrivate::updateReadFailureLine()
{
    QStringList lines;
    if (comboUnread || choiceUnread)
        lines << projectsNotReadText;
    else
        reread.reset();
    lines << projectView->projectModel()->readFailures();
    readFailureLine->setText(lines.join(QLatin1Char('\n')));
    readFailureLine->setVisible(!lines.isEmpty());
}

// Runs the choice exactly once. With the signal connected, a new index would run the slot through
// the signal and again through the direct call; with the signal alone, an index that is already
// current would run nothing.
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
    fillProjectCombo([this, force] {
        // Read when the action runs, so it is the id from before the fill that succeeded. The item
        // is looked up again because an action earlier in the queue may have moved the combo.
        const int remembered = idBeforeFill;
        disconnectCombo();
        const int found = projectsComboBox->findData(remembered, Qt::UserRole, Qt::MatchExactly);
        if (found >= 0)
            projectsComboBox->setCurrentIndex(found);
        connectCombo();
        // A list still on its way may predate the change: it is read again.
        if (force || listing || currentId() != remembered)
            onProjectComboIndexChanged(projectsComboBox->currentIndex());
    });
}

// Removing is allowed for an administrator or the project's owner, and not while another removal
// runs. The number is raised before the early returns, so that an owner check still on its way
// cannot switch the button on for an item chosen since.
void ProjectBrowser::ProjectBrowserPrivate::updateProjectButtons()
{
    addProjectButton->setEnabled(isAdministrator() || hasFeature(Qorm::FeatureCreateProjects));
    const quint64 check = ++ownerChecks;
    const int id = currentId();
    if (id <= 0) {
        qDebug() << "no selected project";
        removeProjectButton->setEnabled(false);
        return;
    }
    if (isAdministrator()) {
        removeProjectButton->setEnabled(!removalUnderWay);
        return;
    }
    // Only the owner may remove it: the button waits, off, for the project's record.
    removeProjectButton->setEnabled(false);
    const QString user = User::current().userName();
    ++otherWork;
    Thread::runInBackground(
        this, [id] { return QormAPI::getProject(id); },
        [this, check, id, user](const Qorm::ProjectData &project) {
            --otherWork;
            if (check != ownerChecks || currentId() != id)
                return;
            // removalUnderWay is looked at when the answer comes, since a removal may have begun
            // during the read.
            removeProjectButton->setEnabled(!removalUnderWay && project.owner() == user);
        });
}

void ProjectBrowser::ProjectBrowserPrivate::init()
{
    if (filled || fillingCombo)
        return;
    fillProjectCombo([this] { updateProjectButtons(); });
}

// Until the combo is filled the call queues itself with the same arguments. Afterwards an item
// that is already current is left alone unless firstTime is set. A name that is not listed gives
// -1, which keeps the current item but runs its choice again.
void ProjectBrowser::ProjectBrowserPrivate::setProject(QString project_name, bool firstTime, bool allowRestricted)
{
    qDebug() << "setProject" << project_name;
    if (!filled || fillingCombo) {
        whenFilled(
            [this, project_name, firstTime, allowRestricted] { setProject(project_name, firstTime, allowRestricted); });
        return;
    }
    if (!allowRestricted) {
        // The texts of "All" and the hint are translated, so they are compared through the items'
        // ids and not with fixed words.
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

// The project is chosen before the entry is highlighted, because choosing changes what the view
// holds. An entry without a positive project id is ignored.
void ProjectBrowser::ProjectBrowserPrivate::openEntry(AssetEntry entry)
{
    if (entry.projectID <= 0)
        return;
    if (!filled || fillingCombo) {
        whenFilled([this, entry] { openEntry(entry); });
        return;
    }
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
    const int id = currentId();
    if (id <= 0 || detailsUnderWay)
        return;
    // The project and what the dialog shows are read first, the button off meanwhile.
    detailsUnderWay = true;
    settingsButton->setEnabled(false);
    Thread::runInBackground(
        this,
        [id] {
            const Qorm::ProjectData project = QormAPI::getProject(id);
            ProjectDetailsDialog::Preload preload;
            if (project.isValid())
                preload = ProjectDetailsDialog::preload(project);
            return std::make_pair(project, preload);
        },
        [this, id](const std::pair<Qorm::ProjectData, ProjectDetailsDialog::Preload> &read) {
            detailsUnderWay = false;
            settingsButton->setEnabled(true);
            // The user has moved on, or the project is gone.
            if (currentId() != id || !read.first.isValid())
                return;
            runDetailsOf(read.first, read.second);
        });
}

// The administrator check is handed over before setProject, so that the dialog already has it when
// it takes in the project. The project's id is read while the dialog still exists, as it lives on
// the stack.
void ProjectBrowser::ProjectBrowserPrivate::runDetailsOf(
    const Qorm::ProjectData &project, const ProjectDetailsDialog::Preload &preload)
{
    ProjectDetailsDialog dialog;
    if (administrator)
        dialog.setAdministratorCheck(administrator);
    dialog.setProject(project, preload);
    if (runDetails(dialog) && dialog.projectWasModified())
        updateChangedProject(dialog.project().databaseProjectID());
}

void ProjectBrowser::ProjectBrowserPrivate::updateChangedProject(int id)
{
    // refreshProjects must come first: its fill makes whenFilled queue the action below behind the
    // refresh. The other way round, the action could run at once on the old items.
    refreshProjects(false);
    whenFilled([this, id] {
        if (projectsComboBox->findData(id, Qt::UserRole, Qt::MatchExactly) < 0)
            return;
        ++otherWork;
        Thread::runInBackground(
            this, [id] { return QormAPI::getProject(id); },
            [this](const Qorm::ProjectData &project) {
                --otherWork;
                // Found by id: a project gone meanwhile changes nothing.
                projectView->updateProject(project);
            });
    });
}

void ProjectBrowser::ProjectBrowserPrivate::onAddProject()
{
    if (detailsUnderWay)
        return;
    detailsUnderWay = true;
    addProjectButton->setEnabled(false);
    Thread::runInBackground(
        this, [] { return ProjectDetailsDialog::preload(Qorm::ProjectData()); },
        [this](const ProjectDetailsDialog::Preload &preload) {
            detailsUnderWay = false;
            // The rights are asked again instead of simply switching the button on, since they may
            // have changed during the read.
            addProjectButton->setEnabled(isAdministrator() || hasFeature(Qorm::FeatureCreateProjects));
            ProjectDetailsDialog dialog;
            if (administrator)
                dialog.setAdministratorCheck(administrator);
            dialog.setProject(Qorm::ProjectData(), preload);
            if (!runDetails(dialog))
                return;
            const Qorm::ProjectData project = dialog.project();
            if (!project.isValid())
                return;
            const int id = project.databaseProjectID();
            // The new project has no item until the combo is filled again, so its id is looked up
            // after the fill. The fill restores the earlier choice, and the new project is then
            // chosen over it.
            fillProjectCombo([this, id] {
                const int index = projectsComboBox->findData(id, Qt::UserRole, Qt::MatchExactly);
                if (index != projectsComboBox->currentIndex())
                    selectComboIndex(index);
            });
        });
}

// Name and id are taken at the click and travel with the removal, so a later change of the combo
// does not change which project is removed. The items are counted on a background thread, and
// removeProject carries on with the count.
void ProjectBrowser::ProjectBrowserPrivate::onRemoveProject()
{
    qDebug() << "removeProject";
    const QString name = projectsComboBox->currentText();
    const int id = currentId();
    if (id <= 0) {
        qDebug() << "no selected project";
        return;
    }
    if (removalUnderWay)
        return;
    Qorm::ProjectData project(name, id);
    qDebug() << "project to remove:" << name << id;
    removalUnderWay = true;
    removeProjectButton->setEnabled(false);
    Thread::runInBackground(
        this, [project] { return Qorm::Projects::itemsInProject(project); },
        [this, project](int count) { removeProject(project, count); });
}

// A count of 0 leads straight to the removal. Any other count, a negative one included, is treated
// as contents: a user who is not an administrator is turned away, and an administrator is asked
// first.
void ProjectBrowser::ProjectBrowserPrivate::removeProject(const Qorm::ProjectData &project, int count)
{
    const auto finished = [this] {
        removalUnderWay = false;
        updateProjectButtons();
    };
    const QString name = project.name();
    if (count != 0) {
        if (!isAdministrator()) {
            // The flag and the button are put right before the message opens, so they do not stay
            // blocked for as long as it is on screen.
            finished();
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
        if (ModalCalls::orReal(modalCalls)->messageBox(box) != QMessageBox::Yes) {
            finished();
            return;
        }
    }
    const bool contents = count != 0;
    Thread::runInBackground(
        this,
        [project, contents] {
            Qorm::ProjectData target = project;
            // The contents go first. If that fails, the project itself is not deleted and the
            // combo is not filled again.
            if (contents && !QormAPI::deleteProjectContents(target)) {
                qWarning() << "failed to delete project contents";
                return false;
            }
            if (!QormAPI::deleteProject(target, false)) {
                qWarning() << "failed to remove project";
                return false;
            }
            return true;
        },
        [this, finished](bool removed) {
            if (!removed) {
                finished();
                return;
            }
            fillProjectCombo([this] {
                // Cleared only after the fill, so the button stays off while the combo may still
                // list the removed project, and before the selection, whose button update reads
                // the flag.
                removalUnderWay = false;
                const int items = projectsComboBox->count();
                // The last item is "All", so items - 2 is the last project: with 5 items index 3
                // is chosen. With 2 items index 0 is the one project left, and with 1 item index 0
                // is the hint.
                selectComboIndex(items >= 3 ? items - 2 : 0);
            });
        });
}

// Returns true for a message it has taken up, though the work itself runs later. An unknown name,
// or a message without a project name, gives false and changes nothing. A missing project_id
// becomes 0, which removeShownProject does not match with any project.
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
        fillProjectCombo([this, projectName] {
            // Just "All" needs the new project in the tree; with a single project shown, the new
            // item in the combo is enough. The test runs after the fill, when the combo has its
            // final items.
            if (currentId() == -1)
                addProjectByName(projectName);
        });
        return true;
    }
    if (name == QLatin1String("project:removed")) {
        fillProjectCombo([this, id] { removeShownProject(id); });
        return true;
    }
    updateChangedProject(id);
    return true;
}

void ProjectBrowser::ProjectBrowserPrivate::removeShownProject(int id)
{
    {
        // The service no longer lists a removed project, so whether the view shows it decides.
        // The view drops projects by name: the one it holds under the id goes, whatever name the
        // message gives.
        for (const Qorm::ProjectData &project : projectView->projectModel()->projects()) {
            if (id > 0 && project.databaseProjectID() == id) {
                // The search ends after this removal, so it does not go on over projects after the
                // view has been changed.
                projectView->removeProject(project);
                refreshProjects(false);
                break;
            }
        }
        // A list still on its way may hold the project: the removed project chosen is shown
        // no more, any other choice is read again.
        if (listing && id > 0 && pendingId == id) {
            // Raising the number makes showChoice drop the answer still to come, and clearing both
            // flags keeps rereadProjects from asking for the removed project again.
            ++choices;
            listing = false;
            choiceUnread = false;
            updateReadFailureLine();
        } else if (listing) {
            onProjectComboIndexChanged(projectsComboBox->currentIndex());
        }
    }
}

// Adds to the tree without reading the other projects into it again. Every visible project with
// this name is added, as the message is matched by name and not by id.
void ProjectBrowser::ProjectBrowserPrivate::addProjectByName(const QString &name)
{
    ++otherWork;
    const QString user = User::current().userName();
    Thread::runInBackground(
        this,
        [user, name] {
            QList<Qorm::ProjectData> found;
            for (const Qorm::ProjectData &project : QormAPI::getProjects(user)) {
                if (project.name() == name && project.projectIsVisibleToUser(user))
                    found << project;
            }
            return found;
        },
        [this](const QList<Qorm::ProjectData> &found) {
            --otherWork;
            // "All" may have been left meanwhile.
            if (currentId() != -1)
                return;
            for (const Qorm::ProjectData &project : found)
                projectView->addProject(project);
        });
}

ProjectBrowser::ProjectBrowser(QWidget *parent, Qt::WindowFlags flags)
    : QFrame(parent, flags)
    , d(new ProjectBrowserPrivate(this))
{
    setTextZoomTarget(d->projectView);
}

ProjectBrowser::~ProjectBrowser() = default;

// The true says that a read was started, not that it succeeded; the outcome shows later in the
// view or in the failure line.
bool ProjectBrowser::refresh()
{
    d->refreshProjects(true);
    return true;
}

QList<AssetEntry> ProjectBrowser::selectedEntries() const
{
    return d->projectView->selectedEntries();
}

// Gives the text of the current item whatever it is, so "All" and the hint are returned like a
// project's name.
QString ProjectBrowser::selectedProject() const
{
    return d->projectsComboBox->currentIndex() < 0 ? QString() : d->projectsComboBox->currentText();
}

ProjectView *ProjectBrowser::projectView() const
{
    return d->projectView;
}

// Dialogs, removals and the model's own loads count as well as the reads of projects. After a
// failed fill with no read outstanding and the pause running, the fill no longer counts; a
// superseded read that has not answered keeps projectReads at 1, and the result stays true.
bool ProjectBrowser::isLoading() const
{
    // A fill or a choice whose read failed is no read while it waits for the next try.
    const bool waiting = (d->listing || d->fillingCombo) && d->projectReads == 0 && isWaitingToRetry();
    return ((d->listing || d->fillingCombo) && !waiting) || d->otherWork > 0 || d->detailsUnderWay || d->removalUnderWay
        || d->projectView->projectModel()->loadsUnderWay();
}

bool ProjectBrowser::isWaitingToRetry() const
{
    return (d->comboUnread || d->choiceUnread) && d->reread.isWaiting();
}

// The view gets the same object, so its dialogs and those opened here take the same route. The
// pointer is kept as given and has to stay valid while it is in use.
void ProjectBrowser::setModalCalls(ModalCalls *calls)
{
    d->modalCalls = calls;
    d->projectView->setModalCalls(calls);
}

void ProjectBrowser::setRights(std::function<bool()> administrator, std::function<bool(Qorm::Feature)> feature)
{
    d->administrator = std::move(administrator);
    // Copied here because the view's copy is made by a move in the next statement. Moving first
    // would leave the browser without a dependable check.
    d->feature = feature;
    d->projectView->setFeatureCheck(std::move(feature));
}

void ProjectBrowser::setProject(QString project, bool firstTime, bool allowRestrictedName)
{
    d->setProject(project, firstTime, allowRestrictedName);
}

// Entries without a valid sequence are dropped here, before openEntry checks the project id.
void ProjectBrowser::openEntryInProject(AssetEntry entry)
{
    if (entry.isValid() && entry.hasValidSequence())
        d->openEntry(entry);
}

#include "ProjectBrowser.moc"
