// The project details and add-project dialogs over the metadata stand-in: the name checks
// (trimming, the browser's "All", duplicates in any case, the project's own name), what OK
// sends for new, changed and unchanged projects, and the read-only form for other users. OK
// waits while a picture the user gave is read.
#include "GuiGapProbe.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "model/users/User.h"
#include "records/projects/ProjectData.h"
#include "services/metadata/QormAPI.h"
#include "ui/projects/AddProjectDialog.h"
#include "ui/projects/ProjectDetailsDialog.h"
#include "ui/resources/KitResources.h"
#include "ui/shared/UsersModel.h"
#include "ui/shared/WarningIcon.h"
#include "ui/widgets/ImageLabel.h"
#include "util/rest/JSONClient.h"
#include "util/thread/BackgroundCall.h"

#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

// The table of namesUnreadPassNoName() keeps whole replies in a column, and QTest::addColumn() and
// QFETCH() accept only types that the meta-type system knows.
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

// The id of "Features", used both for its stored record and for the PUT path that tests count.
// "Other" is stored under 6, so this must stay different from it.
const int ProjectId = 5;

} // namespace

// Each test starts from the same two stored projects, "Features" and "Other", which init() puts
// back before every data row. A test builds a dialog, works its child widgets found by object
// name, gives OK, and then compares the dialog's result and flags with the requests the service
// logged and the record it now holds. Saving runs in the background, so a test that expects an
// answer goes through the helper accept() or waits on isSaving() before it reads these.
class TestProjectDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void detailsNameCheck_data();
    void detailsNameCheck();
    void newProjectDefaults();
    void newProjectCreated_data();
    void newProjectCreated();
    void changedProjectSent();
    void unchangedProjectSendsNothing();
    void readOnlyForOthers_data();
    void readOnlyForOthers();
    void failedUpdateKeepsTheDialogOpen();
    void savingLeavesTheGuiThreadFree_data();
    void savingLeavesTheGuiThreadFree();
    void thumbnail_data();
    void thumbnail();
    void okWaitsForThePicture();
    void addDialogNameCheck_data();
    void addDialogNameCheck();
    void addDialogNameWithoutEdits();
    void addDialogReadsNamesOffTheGuiThread_data();
    void addDialogReadsNamesOffTheGuiThread();
    void namesUnreadPassNoName_data();
    void namesUnreadPassNoName();

private:
    Qorm::ProjectData storedProject(const QString &owner = QStringLiteral("ada")) const;
    std::unique_ptr<ProjectDetailsDialog> details(const Qorm::ProjectData &project, bool administrator = false);
    int requests(const QByteArray &method, const QString &path) const;
    QString warning(ProjectDetailsDialog *dialog) const;
    // OK, and the service's answer to what it sent.
    static void accept(ProjectDetailsDialog *dialog)
    {
        // This returns before the service has answered. When nothing is to be sent, isSaving() is
        // already false and the wait below ends at once, so refused, locked and unchanged forms
        // can use the helper too. After 30 seconds it only warns, and the caller's own comparisons
        // decide the test.
        dialog->accept();
        if (!QTest::qWaitFor([dialog] { return !dialog->isSaving(); }, 30000))
            qWarning("the project was sent and no answer came");
    }

    // Mutable because requests() is const and still reads the log through this object.
    mutable TestMetadataService m_service;
    TestFilesService m_files;
    // QormAPI is given this client as a plain pointer, so it must live until cleanupTestCase() has
    // set that pointer back to null.
    std::unique_ptr<TestMetadata::StandInClient> m_client;
    // Drawn anew by init() and read by storedProject(), so the stored record and the project
    // handed to a dialog carry the same uuid within one test.
    QUuid m_uuid;
};

void TestProjectDialogs::initTestCase()
{
    KitResources::install();
    // Both servers have to be running before their ports are read for the clients below.
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

// QtTest calls this before each test and each data row. namesUnreadPassNoName() also calls it by
// hand after a reset, so it must be able to run twice within one test.
void TestProjectDialogs::init()
{
    // The dialogs take the current user from here: a new project is given ada as owner, and a form
    // locks when someone else owns the project.
    User::current().setUserName(QStringLiteral("ada"));
    // The reset comes before the keys and records, which would otherwise be dropped again.
    m_service.reset();
    m_service.setIdKey(QStringLiteral("projects"), QStringLiteral("project_id"));
    m_service.setIdKey(QStringLiteral("users"), QStringLiteral("user_id"));
    m_service.setUuidKey(QStringLiteral("projects"), QStringLiteral("project_uuid"));
    m_service.setPostAssignsUuid(QStringLiteral("projects"));
    int id = 1;
    // Three users are stored but the owner list is expected to show two of them.
    // newProjectDefaults() counts three items: the empty one, ada and bob.
    for (const QString &name : {QStringLiteral("ada"), QStringLiteral("velmorant"), QStringLiteral("bob")})
        m_service.put(
            QStringLiteral("users"), id++, {{QStringLiteral("user_id"), id}, {QStringLiteral("username"), name}});
    // The uuid has to be set before storedProject() is called on the next line, as that helper
    // copies it into the record.
    m_uuid = QUuid::createUuid();
    m_service.put(QStringLiteral("projects"), ProjectId, storedProject().toJSON(0).toMap());
    // The name that the duplicate checks collide with, in its own case and in others.
    Qorm::ProjectData other(QStringLiteral("Other"), 6);
    other.setUuid(QUuid::createUuid());
    m_service.put(QStringLiteral("projects"), 6, other.toJSON(0).toMap());
    // Tests compare exact request counts, so each one begins with an empty log.
    m_service.server().clearRequests();
}

void TestProjectDialogs::cleanupTestCase()
{
    // Takes the pointer back while m_client still exists; the client itself goes only with the
    // test object.
    QormAPI::setClientForTesting(nullptr);
}

// Both the record in the service and the project a dialog opens come from here, so the two agree
// unless a test passes another owner. Editors and members differ on purpose: changedProjectSent()
// expects one list to be emptied and the other kept.
Qorm::ProjectData TestProjectDialogs::storedProject(const QString &owner) const
{
    Qorm::ProjectData project(QStringLiteral("Features"), ProjectId);
    project.setUuid(m_uuid);
    project.setOwner(owner);
    project.setDescription(QStringLiteral("Long form"));
    project.setReadOnly(true);
    project.setEditors({QStringLiteral("ada")});
    project.setMembers({QStringLiteral("ada"), QStringLiteral("bob")});
    // Drops the change marks of the setters above, so that the project counts as just loaded.
    // Otherwise OK on an untouched form would have something to send, and the tests that expect no
    // PUT would fail.
    project.clearDirty();
    return project;
}

// The administrator check is replaced by a fixed answer, and before setProject(), so that it is in
// place when the project fills the form. The dialog is not shown or run modally: its result()
// stays at QDialog's starting value, Rejected, until an OK is accepted.
std::unique_ptr<ProjectDetailsDialog> TestProjectDialogs::details(const Qorm::ProjectData &project, bool administrator)
{
    auto dialog = std::make_unique<ProjectDetailsDialog>();
    dialog->setAdministratorCheck([administrator] { return administrator; });
    dialog->setProject(project);
    return dialog;
}

// Counts logged requests by exact method and path. The query string is kept apart in the request,
// so a read of the names, which has "names" in its query, counts under plain "/projects".
int TestProjectDialogs::requests(const QByteArray &method, const QString &path) const
{
    int count = 0;
    for (const TestHttp::Request &request : m_service.server().requests()) {
        if (request.method == method && request.path == path)
            ++count;
    }
    return count;
}

QString TestProjectDialogs::warning(ProjectDetailsDialog *dialog) const
{
    // An empty string means that the name passes. A missing icon gives a text of its own, so that
    // it fails the comparison instead of reading as "no warning".
    auto *icon = dialog->findChild<WarningIcon *>();
    return icon ? icon->message() : QStringLiteral("<no icon>");
}

void TestProjectDialogs::detailsNameCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sent"); // the name saved, empty when OK refuses
    QTest::newRow("empty") << ""
                           << "Project name can not be empty"
                           << "";
    QTest::newRow("only spaces") << "    "
                                 << "Project name can not be empty"
                                 << "";
    QTest::newRow("the browser's own item") << "All"
                                            << "Invalid Project name"
                                            << "";
    QTest::newRow("another project") << "Other"
                                     << "There is already a project called 'Other'"
                                     << "";
    // This row needs both steps to meet "Other": the spaces are trimmed and the case is ignored.
    // The message quotes what was typed after trimming, "oTHER", and not the stored spelling.
    QTest::newRow("another project in other case, spaced") << "  oTHER "
                                                           << "There is already a project called 'oTHER'"
                                                           << "";
    QTest::newRow("its own name") << "Features"
                                  << ""
                                  << "Features";
    // The project does not collide with itself in any case, yet the new spelling is a change, so
    // this row expects one PUT.
    QTest::newRow("its own name in other case") << "FEATURES"
                                                << ""
                                                << "FEATURES";
    QTest::newRow("a new name, trimmed") << "  Shorts "
                                         << ""
                                         << "Shorts";
    // A long name passes whole: the dialog is expected neither to refuse it nor to cut it.
    const QString longName(1000, QLatin1Char('x'));
    QTest::newRow("1,000 characters") << longName << "" << longName;
}

// The warning follows the typing; OK sends only a name that passes, trimmed.
void TestProjectDialogs::detailsNameCheck()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, sent);
    auto dialog = details(storedProject());
    // The stored name passes as it is, so a warning seen later comes from the typing.
    QCOMPARE(warning(dialog.get()), QString());
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"));
    // The field is emptied with keys, as a user would do it. QLineEdit emits textEdited() for
    // these but not for setText().
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    if (!typed.isEmpty())
        QTest::keyClicks(name, typed);
    // The check runs once the typing pauses.
    QTRY_COMPARE(warning(dialog.get()), message);
    accept(dialog.get());
    const int puts = requests("PUT", QStringLiteral("/projects/%1").arg(ProjectId));
    if (sent.isEmpty()) {
        // Rejected is also the result of a dialog that has not closed, so this says that OK was
        // not taken. The stored name is read as well, to show that nothing reached the service.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(puts, 0);
        QVERIFY(!dialog->projectWasModified());
        QCOMPARE(m_service.record(QStringLiteral("projects"), ProjectId).value(QStringLiteral("name")).toString(),
            QStringLiteral("Features"));
        return;
    }
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(dialog->project().name(), sent);
    // Of the rows that pass, only "Features" typed over "Features" is no change: the dialog still
    // closes as accepted, with no PUT and with the flag false.
    QCOMPARE(dialog->projectWasModified(), sent != QLatin1String("Features"));
    QCOMPARE(puts, sent != QLatin1String("Features") ? 1 : 0);
    QCOMPARE(m_service.record(QStringLiteral("projects"), ProjectId).value(QStringLiteral("name")).toString(), sent);
}

void TestProjectDialogs::newProjectDefaults()
{
    auto dialog = details(Qorm::ProjectData());
    auto *owner = dialog->findChild<QComboBox *>(QStringLiteral("comboBox_owner"));
    // An empty item, then the users as the service lists them, without the system's own.
    QCOMPARE(owner->count(), 3);
    // The empty item stands first, so ada being shown as current means that the dialog chose her
    // and did not just stop at the first item.
    QCOMPARE(owner->itemText(0), QString());
    QCOMPARE(owner->itemText(2), QStringLiteral("bob"));
    QCOMPARE(owner->currentText(), QStringLiteral("ada"));
    // A new project starts with viewing limited to selected users and editing open to anyone. The
    // two buttons follow: the one for viewers is enabled and reads "Done", the one for editors is
    // disabled and reads "Edit".
    QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_view_selected"))->isChecked());
    QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_edit_anyone"))->isChecked());
    auto *viewButton = dialog->findChild<QPushButton *>(QStringLiteral("button_view_users"));
    auto *editButton = dialog->findChild<QPushButton *>(QStringLiteral("button_edit_users"));
    QVERIFY(viewButton->isEnabled());
    QCOMPARE(viewButton->text(), QStringLiteral("Done"));
    QVERIFY(!editButton->isEnabled());
    QCOMPARE(editButton->text(), QStringLiteral("Edit"));
    // The empty name is reported as soon as the form is filled, before any typing.
    QCOMPARE(warning(dialog.get()), QStringLiteral("Project name can not be empty"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Project Details"));
    // Every control a user types into is named.
    for (const char *name : {"lineEdit_name", "comboBox_owner", "plainTextEdit"})
        QVERIFY(!dialog->findChild<QWidget *>(QLatin1String(name))->accessibleName().isEmpty());
}

void TestProjectDialogs::newProjectCreated_data()
{
    QTest::addColumn<bool>("editorsSelected");
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("editors");
    QTest::newRow("nobody checked") << false << QStringList() << QStringList();
    // Bob is checked in the list of editors only, and is expected among the members as well:
    // whoever may edit the project may also see it.
    QTest::newRow("an editor checked") << true << QStringList {QStringLiteral("bob")}
                                       << QStringList {QStringLiteral("bob")};
}

void TestProjectDialogs::newProjectCreated()
{
    QFETCH(bool, editorsSelected);
    QFETCH(QStringList, members);
    QFETCH(QStringList, editors);
    auto dialog = details(Qorm::ProjectData());
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name")), QStringLiteral("Fresh"));
    if (editorsSelected) {
        // The list of editors matters only once "selected" is chosen; in the other row this radio
        // button is left alone and editing stays open to anyone.
        QTest::mouseClick(
            dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_edit_selected")), Qt::LeftButton);
        auto *list = dialog->findChild<QListView *>(QStringLiteral("listView_edit_users"));
        QAbstractItemModel *model = list->model();
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
        // Bob is looked up by his name, so the test does not depend on the order of the users in
        // the list.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == QLatin1String("bob"))
                QVERIFY(model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole));
        }
    }
    accept(dialog.get());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The two flags exclude each other: a project made by this OK counts as created and not as
    // modified.
    QVERIFY(dialog->projectWasCreated());
    QVERIFY(!dialog->projectWasModified());
    const Qorm::ProjectData created = dialog->project();
    QVERIFY(created.isValid());
    QCOMPARE(requests("POST", QStringLiteral("/projects")), 1);
    // The record is read back under the id the dialog's project now has, which shows that the id
    // from the answer was taken over.
    const QVariantMap stored = m_service.record(QStringLiteral("projects"), created.databaseProjectID());
    QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("Fresh"));
    QCOMPARE(created.owner(), QStringLiteral("ada"));
    QVERIFY(!created.isPublic());
    // Read-only goes with a chosen set of editors. With editing open to anyone it stays false and
    // the list of editors is empty.
    QCOMPARE(created.isReadOnly(), editorsSelected);
    QCOMPARE(created.members(), members);
    QCOMPARE(created.editors(), editors);
}

void TestProjectDialogs::changedProjectSent()
{
    auto dialog = details(storedProject());
    auto *description = dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"));
    description->setPlainText(QStringLiteral("Short form"));
    // Opening the project to every viewer empties its members, ada and bob, while the separate
    // choice of editors is untouched. Both edits of this test travel in one PUT.
    QTest::mouseClick(dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_view_anyone")), Qt::LeftButton);
    accept(dialog.get());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(dialog->projectWasModified());
    QCOMPARE(requests("PUT", QStringLiteral("/projects/%1").arg(ProjectId)), 1);
    const QVariantMap stored = m_service.record(QStringLiteral("projects"), ProjectId);
    QCOMPARE(dialog->project().description(), QStringLiteral("Short form"));
    QVERIFY(dialog->project().isPublic());
    QVERIFY(dialog->project().members().isEmpty());
    QCOMPARE(dialog->project().editors(), QStringList {QStringLiteral("ada")});
    QVERIFY(stored.value(QStringLiteral("description")).toString() == QLatin1String("Short form"));
}

void TestProjectDialogs::unchangedProjectSendsNothing()
{
    auto dialog = details(storedProject());
    accept(dialog.get());
    // OK on an untouched form still closes as accepted. A caller has to ask the two flags, not
    // result(), to learn whether anything was saved.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->projectWasModified());
    QVERIFY(!dialog->projectWasCreated());
    QCOMPARE(requests("PUT", QStringLiteral("/projects/%1").arg(ProjectId)), 0);
}

// The form locks only when all three hold: the project has an owner, the owner is not the current
// user, and the user is no administrator. The rows switch these off one at a time.
void TestProjectDialogs::readOnlyForOthers_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("locked");
    QTest::newRow("another user's") << "bob" << false << true;
    QTest::newRow("another user's, as administrator") << "bob" << true << false;
    QTest::newRow("without owner") << "" << false << false;
    QTest::newRow("the user's own") << "ada" << false << false;
}

void TestProjectDialogs::readOnlyForOthers()
{
    QFETCH(QString, owner);
    QFETCH(bool, administrator);
    QFETCH(bool, locked);
    auto dialog = details(storedProject(owner), administrator);
    // The two text fields turn read-only, so their text can still be selected and copied; the
    // other controls are disabled outright.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->isReadOnly(), locked);
    QCOMPARE(dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->isReadOnly(), locked);
    for (const char *name :
        {"label_thumbnail", "comboBox_owner", "radioButton_view_anyone", "radioButton_view_selected",
            "radioButton_edit_anyone", "radioButton_edit_selected", "button_view_users", "button_edit_users"})
        QCOMPARE(dialog->findChild<QWidget *>(QLatin1String(name))->isEnabled(), !locked);
    // A locked form closes on OK without a call, whatever was typed.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"));
    // QLineEdit's read-only state stops the user and not setText(), so the locked rows also hold a
    // changed name when OK is given.
    name->setText(QStringLiteral("Renamed"));
    m_service.server().clearRequests();
    accept(dialog.get());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(requests("PUT", QStringLiteral("/projects/%1").arg(ProjectId)), locked ? 0 : 1);
    QCOMPARE(dialog->projectWasModified(), !locked);
}

void TestProjectDialogs::failedUpdateKeepsTheDialogOpen()
{
    auto dialog = details(storedProject());
    dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->setPlainText(QStringLiteral("Changed"));
    // Only the next matching PUT fails. The second OK below therefore reaches a working service
    // without any further setup.
    m_service.failNext("PUT", QStringLiteral("/projects/%1").arg(ProjectId), 500);
    accept(dialog.get());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The flag turns true only after the service took the change. The edit must still count as
    // unsent after the failure, or the second OK would close the dialog without a PUT.
    QVERIFY(!dialog->projectWasModified());
    // A second OK sends it again.
    accept(dialog.get());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(dialog->projectWasModified());
    QCOMPARE(m_service.record(QStringLiteral("projects"), ProjectId).value(QStringLiteral("description")).toString(),
        QStringLiteral("Changed"));
}

void TestProjectDialogs::savingLeavesTheGuiThreadFree_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<int>("status"); // 0: the service takes it
    QTest::newRow("update") << false << 0;
    QTest::newRow("update, refused") << false << 500;
    QTest::newRow("create") << true << 0;
    QTest::newRow("create, refused") << true << 500;
}

// The service holds its answer: OK is off, the event loop turns, a second OK sends nothing, and
// the answer closes the dialog or leaves it open for another try.
void TestProjectDialogs::savingLeavesTheGuiThreadFree()
{
    QFETCH(bool, create);
    QFETCH(int, status);
    auto dialog = details(create ? Qorm::ProjectData() : storedProject());
    if (create)
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"))->setText(QStringLiteral("Fresh"));
    else
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("plainTextEdit"))->setPlainText(QStringLiteral("Changed"));
    const QByteArray method = create ? "POST" : "PUT";
    const QString path = create ? QStringLiteral("/projects") : QStringLiteral("/projects/%1").arg(ProjectId);
    if (status)
        m_service.failNext(method, path, status);
    m_service.server().clearRequests();
    // The hold is armed before OK is given, since the request leaves at once. In the refused rows
    // failNext() is armed for the same request: it waits first and is answered with the failure
    // when released.
    m_service.holdNext(method, path);
    // Started before OK, so that its warnings also cover a stall while the request is being
    // prepared.
    GuiGapProbe probe;
    dialog->accept();
    QTRY_VERIFY(m_service.heldWaiting());
    QVERIFY(dialog->isSaving());
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(!box->button(QDialogButtonBox::Ok)->isEnabled());
    dialog->accept();
    // The answer is still held here, so five more ticks can only come from an event loop that
    // keeps turning during the save.
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    m_service.releaseHeld();
    QTRY_VERIFY(!dialog->isSaving());
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    // Two calls of accept() were made, and only the first may have sent anything.
    QCOMPARE(requests(method, path), 1);
    QVERIFY(box->button(QDialogButtonBox::Ok)->isEnabled());
    QCOMPARE(dialog->result(), int(status ? QDialog::Rejected : QDialog::Accepted));
    QCOMPARE(create ? dialog->projectWasCreated() : dialog->projectWasModified(), !status);
    // A refused creation must leave the project invalid, so that it cannot be taken for a stored
    // one.
    if (create)
        QCOMPARE(dialog->project().isValid(), !status);
}

void TestProjectDialogs::thumbnail_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("stored on the files service") << "features.png" << true;
    QTest::newRow("missing there (404)") << "gone.png" << false;
}

// The project's picture comes from the files service; one that cannot be fetched leaves the text.
void TestProjectDialogs::thumbnail()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    QImage picture(32, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The picture is stored in both rows, but only under the first row's name; nothing is put
    // under "gone.png", so that read ends in a 404.
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("features.png"), png);
    Qorm::ProjectData project = storedProject();
    project.setThumbnailID(name);
    // Setting the thumbnail is part of preparing the project and must not count as an edit, or the
    // last check would see a PUT.
    project.clearDirty();
    auto dialog = details(project);
    auto *label = dialog->findChild<ImageLabel *>(QStringLiteral("label_thumbnail"));
    // There is no wait before this line: the picture, or its absence, is expected to be settled
    // when setProject() returns.
    QCOMPARE(label->image().isNull(), !shown);
    if (shown)
        QCOMPARE(label->image().size(), picture.size());
    else
        QVERIFY(label->text().contains(QStringLiteral("(drop image here or click to set)")));
    // Nothing the user chose: OK sends no picture.
    accept(dialog.get());
    QCOMPARE(requests("PUT", QStringLiteral("/projects/%1").arg(ProjectId)), 0);
}

// While a dropped picture is read OK is off, and OK given anyway (as Enter would) sends nothing;
// once it has come OK is on again and sends the project with the picture.
void TestProjectDialogs::okWaitsForThePicture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cover.png"));
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(path, "PNG"));
    // The semaphore starts at zero, so the background read blocks in the hook until the test
    // releases it. It is shared because the hook and the guard below each keep a copy.
    const auto held = std::make_shared<QSemaphore>();
    ImageLabel::setReadHookForTesting([held] { held->acquire(); });
    // Runs on an early return from a failed check too. Releasing first frees a read that still
    // waits, and the pool is drained before the hook is removed, so no thread is inside it then.
    // As the guard is declared before the dialog, it runs after the dialog is destroyed.
    const auto cleanup = qScopeGuard([held] {
        held->release(100);
        Thread::backgroundPool()->waitForDone(30000);
        ImageLabel::setReadHookForTesting(nullptr);
    });

    auto dialog = details(storedProject());
    auto *label = dialog->findChild<ImageLabel *>(QStringLiteral("label_thumbnail"));
    QPushButton *ok = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Qt hands a drop to the widget the drag entered.
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &drop);
    QVERIFY(label->isReading());
    QVERIFY(!ok->isEnabled());
    m_service.server().clearRequests();
    // Called directly, this passes by the disabled button, so the dialog itself has to refuse
    // while the picture is being read.
    dialog->accept();
    QVERIFY(!dialog->isSaving());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(requests("PUT", QStringLiteral("/projects/%1").arg(ProjectId)), 0);

    // One permit lets the single blocked read finish. Its result comes back through the event
    // loop, hence the wait on the next line.
    held->release();
    QTRY_VERIFY(ok->isEnabled());
    QVERIFY(!label->newImage().isNull());
    accept(dialog.get());
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(requests("PUT", QStringLiteral("/projects/%1").arg(ProjectId)), 1);
    QVERIFY(!dialog->project().image().isNull());
}

void TestProjectDialogs::addDialogNameCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("name");
    QTest::newRow("only spaces") << "   " << false << "The Project name cannot be empty"
                                 << "";
    // This refusal is expected without a reason in the tooltip, unlike the two other refused
    // names.
    QTest::newRow("the browser's own item") << "All" << false << ""
                                            << "";
    QTest::newRow("a project in other case") << "features" << false << "The Project name is already in use"
                                             << "";
    QTest::newRow("a new name, trimmed") << "  Shorts  " << true << ""
                                         << "Shorts";
}

void TestProjectDialogs::addDialogNameCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, passes);
    QFETCH(QString, tooltip);
    QFETCH(QString, name);
    AddProjectDialog dialog;
    // The dialog reads the names of the projects when it is built, and until they are in no name
    // passes.
    QTRY_VERIFY(!dialog.isLoading());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Project"));
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("add_button"));
    // Before the first edit Add is enabled although the field is empty. A caller therefore cannot
    // rely on the button alone and has to look at name().
    QVERIFY(add->isEnabled());
    QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("name")), typed);
    QCOMPARE(add->isEnabled(), passes);
    QCOMPARE(add->toolTip(), tooltip);
    // name() gives the trimmed name when it passes and an empty string for each refusal.
    QCOMPARE(dialog.name(), name);
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("name"))->accessibleName().isEmpty());
}

// name() checks by itself, also when Add was pressed before any edit.
void TestProjectDialogs::addDialogNameWithoutEdits()
{
    AddProjectDialog dialog;
    QTRY_VERIFY(!dialog.isLoading());
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("name"));
    for (const QString &text : {QStringLiteral("All"), QStringLiteral("OTHER"), QString()}) {
        // setText() does not emit textEdited(), and the button is expected to stay enabled with a
        // text that typing would have refused. The click then accepts the dialog, and an empty
        // name() is what tells the caller to add nothing.
        name->setText(text);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("add_button")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.name(), QString());
    }
}

void TestProjectDialogs::addDialogReadsNamesOffTheGuiThread_data()
{
    QTest::addColumn<QString>("typed"); // while the names are on their way; empty: nothing
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("nothing typed") << "" << true << "";
    QTest::newRow("a project's name") << "Other" << false << "The Project name is already in use";
    QTest::newRow("a new name") << "Shorts" << true << "";
}

// The names of the projects are read while the dialog shows: the event loop turns, nothing
// passes meanwhile, and what was typed is checked once they are in.
void TestProjectDialogs::addDialogReadsNamesOffTheGuiThread()
{
    QFETCH(QString, typed);
    QFETCH(bool, passes);
    QFETCH(QString, tooltip);
    m_service.server().clearRequests();
    // Held before the dialog is built, because building it starts the read. The third argument
    // limits the hold to the request that asks for names.
    m_service.holdNext("GET", QStringLiteral("/projects"), QStringLiteral("names"));
    GuiGapProbe probe;
    AddProjectDialog dialog;
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("add_button"));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("name"));
    QTRY_VERIFY(m_service.heldWaiting());
    const int ticks = probe.ticks();
    QTRY_VERIFY(probe.ticks() >= ticks + 5);
    QVERIFY(dialog.isLoading());
    QVERIFY(!add->isEnabled());
    if (!typed.isEmpty())
        QTest::keyClicks(name, typed);
    // Typing a new name must not switch the button on while there is nothing to compare it with.
    QVERIFY(!add->isEnabled());
    QCOMPARE(dialog.name(), QString());
    m_service.releaseHeld();
    QTRY_VERIFY(!dialog.isLoading());
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join('\n')));
    QCOMPARE(add->isEnabled(), passes);
    QCOMPARE(add->toolTip(), tooltip);
    // With nothing typed the button comes on as for a fresh dialog, and name() is empty all the
    // same.
    QCOMPARE(dialog.name(), passes ? typed : QString());
    // What was typed is checked against the list already read, without a second request.
    QCOMPARE(requests("GET", QStringLiteral("/projects")), 1);
}

void TestProjectDialogs::namesUnreadPassNoName_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<TestHttp::Reply>("reply"); // of the names' read, when the fault is "reply"
    QTest::addColumn<QString>("why"); // in the sentence the dialogs show

    // Fills the reply column in the rows whose fault is a status code; it is not sent.
    const TestHttp::Reply none;
    QTest::newRow("sign-in page")
        << "reply"
        << TestHttp::Reply::text(200, "<!DOCTYPE html>\n<html><head><title>Sign in</title></head></html>", "text/html")
        << "could not be read: the metadata service answered with a web page titled \"Sign in\", not a list of "
           "project names. No name can be checked";
    QTest::newRow("error object") << "reply" << TestHttp::Reply::json(R"({"error":"session expired"})")
                                  << "answered with an error object (\"session expired\"), not a list of project names";
    QTest::newRow("list cut short") << "reply" << TestHttp::Reply::json(R"(["Features","Oth)")
                                    << "answered with JSON cut short, not a list of project names";
    QTest::newRow("one record") << "reply" << TestHttp::Reply::json(R"({"name":"Other"})")
                                << "answered with a single record, not a list of project names";
    // The texts in this column are searched for within the message, so a row may break off in the
    // middle, as here after the status code.
    QTest::newRow("refused") << "403" << none << "the metadata service refused to give them (HTTP 403";
    QTest::newRow("unavailable") << "503" << none << "the metadata service cannot be reached (HTTP 503";
}

// Names of the projects that could not be read let no name pass that might be taken, and the
// dialogs say why: the add dialog in a note and on its button, the details dialog in its warning
// (a project keeps its own name).
void TestProjectDialogs::namesUnreadPassNoName()
{
    QFETCH(QString, fault);
    QFETCH(TestHttp::Reply, reply);
    QFETCH(QString, why);
    // Arms the fault for one dialog: either a route that answers with the row's reply, or a single
    // failure with the row's status code. It is called once per half of the test, since a failure
    // is used up by one read and a reset drops the route. The route keeps its own copy of the
    // reply, as it can outlive this function's variables.
    const auto fail = [&] {
        if (fault == QLatin1String("reply"))
            m_service.server().route("GET", QStringLiteral("/projects"), [reply](const TestHttp::Request &request) {
                // Other reads of the projects come through the same route and get an empty list,
                // so that only the names are spoiled.
                if (request.query.contains(QStringLiteral("names")))
                    return reply;
                return TestHttp::Reply::json("[]");
            });
        else
            m_service.failNext("GET", QStringLiteral("/projects"), fault.toInt());
    };
    MessageCapture quiet;
    // Holds the client to one try per call while it lives. A repeated read would get past a
    // failure armed for one request and would upset the count of one GET below.
    const Util::JSONClient::SingleAttempts once;
    fail();
    {
        AddProjectDialog dialog;
        QTRY_VERIFY(!dialog.isLoading());
        auto *add = dialog.findChild<QPushButton *>(QStringLiteral("add_button"));
        auto *note = dialog.findChild<QLabel *>(QStringLiteral("names_unread"));
        QVERIFY(note);
        QVERIFY2(note->text().contains(why), qPrintable(note->text()));
        QVERIFY(note->text().startsWith(QStringLiteral("The names of the projects could not be read")));
        QVERIFY(!note->isHidden());
        // The note can quote what the service sent, such as the title of a web page, so it has to
        // be shown as plain text and not be read as markup.
        QCOMPARE(note->textFormat(), Qt::PlainText);
        QVERIFY(!add->isEnabled());
        QCOMPARE(add->toolTip(), note->text());
        // A new name, which would pass with the names read, does not pass without them.
        QTest::keyClicks(dialog.findChild<QLineEdit *>(QStringLiteral("name")), QStringLiteral("Shorts"));
        QVERIFY(!add->isEnabled());
        QCOMPARE(add->toolTip(), note->text());
        QCOMPARE(dialog.name(), QString());
        QCOMPARE(requests("GET", QStringLiteral("/projects")), 1);
    }

    // Clears the first half's route, log and records; init() then stores the projects again and
    // the fault is armed anew for the details dialog.
    m_service.reset();
    init();
    fail();
    auto dialog = details(storedProject());
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_name"));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClicks(name, QStringLiteral("Other"));
    // "Other" really is taken, but the dialog cannot know it here, so the warning gives the failed
    // read as its reason and not a duplicate.
    QTRY_VERIFY(warning(dialog.get()).contains(why));
    accept(dialog.get());
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QCOMPARE(requests("PUT", QStringLiteral("/projects/%1").arg(ProjectId)), 0);
    // Its own name is no other project's.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    QTest::keyClicks(name, QStringLiteral("Features"));
    QTRY_COMPARE(warning(dialog.get()), QString());
}

// The test class is declared in this source file and not in a header, so moc's output for it has
// to be included after it.
QTEST_MAIN(TestProjectDialogs)
#include "tst_projectdialogs.moc"
