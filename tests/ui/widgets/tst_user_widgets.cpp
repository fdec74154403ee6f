// The user button and the user details dialog against the metadata and files stand-ins: the
// name and picture the button shows (a fetched picture is no edit), the dialog it runs, what a
// save sends (nothing when nothing changed; a new picture goes up as a user thumbnail, kind 7,
// before the PUT), a failed save that keeps the dialog open with the server's message, and the
// password rules: the dialog never holds nor compares the current password, passwords are taken
// untrimmed and refuse white space, and a confirmation that does not match saves nothing. OK
// waits while a picture the user gave is read.
#include "FixtureResources.h"
#include "GuiGapProbe.h"
#include "HostilePictures.h"
#include "MetadataTestClient.h"
#include "ScriptedModalCalls.h"
#include "StandInServices.h"
#include "TestHelpers.h"
#include "WidgetEvents.h"

#include "ui/widgets/ImageLabel.h"
#include "ui/widgets/UserButton.h"
#include "ui/widgets/UserDetailsDialog.h"
#include "util/json/JSON.h"
#include "util/thread/BackgroundCall.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The user that init() stores in the service and storedUser() describes. The expected paths, such
// as "PUT /users/5", are built from it, so the seed, the record and the checks move together.
const int gUserId = 5;

// Builds a record as if it had just been loaded. It carries the password "secret" on purpose of
// the checks: dialogShowsUser and addingNewFromTemplate expect the dialog to drop it.
Qorm::UserData storedUser(
    const QString &displayName = QStringLiteral("Ada Lovelace"), const QString &thumbnail = QString())
{
    Qorm::UserData user(QStringLiteral("ada"), QStringLiteral("secret"));
    user.setDatabaseUserID(gUserId);
    user.setDisplayName(displayName);
    user.setEmail(QStringLiteral("ada@example.com"));
    user.setStatusMessage(QStringLiteral("logging"));
    user.setThumbnailID(thumbnail);
    // Must stay the last call on the record: the setters above change fields, and the isDirty()
    // checks and the tests that expect no request need a record that starts without changes.
    user.clearDirty();
    return user;
}

// Finds a field by its object name in the form. The result is null when no line edit has that
// name, and the callers use it unchecked, so a renamed field has to be renamed here in the tests
// too.
QLineEdit *field(UserDetailsDialog &dialog, const char *name)
{
    return dialog.findChild<QLineEdit *>(QLatin1String(name));
}

// Replaces the text by key events, so that it passes the field's own input rules, which setText()
// would not exercise in the same way. The field must be enabled, or it ignores the keys.
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // Needed for an empty text: keyClicks() then sends nothing, and without the Backspace the old
    // text would only be selected and would stay.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Clicks OK and waits while the save runs (the buttons are disabled meanwhile).
void clickOk(UserDetailsDialog &dialog)
{
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    // Input that is refused at once leaves the box enabled, so the wait ends immediately. A failed
    // QVERIFY returns only from this helper: the test is marked as failed, but the caller runs on.
    QVERIFY(QTest::qWaitFor([box] { return box->isEnabled(); }));
}

} // namespace

class TestUserWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test pairs a slot with the "_data" slot of the same name and runs it once for each row,
    // with init() before each run. A row therefore does not see the requests or scripted answers
    // of the row before.
    void buttonText_data();
    void buttonText();
    void buttonPicture_data();
    void buttonPicture();
    void buttonRunsDialog_data();
    void buttonRunsDialog();

    void dialogShowsUser();
    void accessibleNames();
    void saveSendsChangedFields();
    void nothingChangedSendsNothing();
    void newPictureGoesUpFirst();
    void okWaitsForThePicture_data();
    void okWaitsForThePicture();
    void failedSaveKeepsDialog();
    void passwords_data();
    void passwords();
    void passwordFieldsRefuseWhiteSpace();
    void addingNew_data();
    void addingNew();
    void addingNewFromTemplate();
    void lateService_data();
    void lateService();

private:
    QStringList sent();
    QVariantMap lastPut();

    // Declared before the two references below, which bind to its members: members are initialised
    // in the order of declaration.
    TestMetadata::StandInServices m_standIns;
    TestMetadataService &m_service = m_standIns.service;
    TestFilesService &m_files = m_standIns.files;
    ScriptedModalCalls m_calls;
};

void TestUserWidgets::initTestCase()
{
    FixtureResources::install();
    // A failure here makes Qt Test skip the test functions, so none of them runs against services
    // that did not start.
    QVERIFY(m_standIns.start());
}

void TestUserWidgets::cleanupTestCase()
{
    m_standIns.stop();
}

// Runs before each test and each data row. The service is reset before the user is stored, as the
// reverse order would leave the tests without the record.
void TestUserWidgets::init()
{
    m_service.reset();
    // lateService() raises this delay, and a check that fails there returns before the line that
    // sets it back.
    m_files.setReplyDelay(0);
    m_service.put(QStringLiteral("users"), gUserId,
        {{"username", "ada"}, {"fullname", "Ada Lovelace"}, {"email", "ada@example.com"}});
    // buttonPicture() compares the total number of requests with 0 or 1, so fetches from an
    // earlier test must not be counted.
    m_files.server().clearRequests();
    // The two sizes lie on either side of the button's 32 x 32 picture: this one has to shrink,
    // the 16 x 16 one below fits as it is. No file is put under "missing", which gives the failing
    // fetch.
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("big"),
        HostilePictures::encoded(QSize(64, 32), "PNG", Qt::red));
    m_files.putFile(ResourceLocation::ResourceTypeImages, QStringLiteral("small"),
        HostilePictures::encoded(QSize(16, 16), "PNG", Qt::blue));
    // Drops scripted answers that were not used. The "invalid user" row of buttonRunsDialog()
    // leaves one behind even when it passes.
    m_calls.clear();
}

// What reached the metadata service, in order, as "METHOD path".
QStringList TestUserWidgets::sent()
{
    // Covers the metadata service alone. Picture fetches go to the files service and do not show
    // up here, so a test can load a thumbnail and still expect an empty list.
    return MetadataTest::targets(m_service.server().requests());
}

// Gives an empty map when there was no PUT. A check that a key is absent would then pass for the
// wrong reason, so such tests compare sent() first.
QVariantMap TestUserWidgets::lastPut()
{
    const QList<TestHttp::Request> requests = m_service.server().requests();
    // Searches from the newest request back, so that after a failed save and a second try the body
    // of the second one is returned.
    for (int i = requests.size() - 1; i >= 0; --i) {
        if (requests.at(i).method == "PUT")
            return MetadataTest::bodyOf(requests.at(i)).toMap();
    }
    return QVariantMap();
}

void TestUserWidgets::buttonText_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("shown");
    QTest::newRow("display name") << "Ada Lovelace"
                                  << "Ada Lovelace";
    // An empty display name falls back to the user name, "ada" in storedUser().
    QTest::newRow("no display name") << ""
                                     << "ada";
    // A name's "&" marks no shortcut: the button takes "&&" for it.
    QTest::newRow("ampersand") << "Tom & Jerry"
                               << "Tom && Jerry";
}

void TestUserWidgets::buttonText()
{
    QFETCH(QString, displayName);
    QFETCH(QString, shown);
    UserButton button;
    button.setUser(storedUser(displayName));
    QCOMPARE(button.text(), shown);
    // mnemonic() passes over "&&" but makes a shortcut of a single "&" before a printable
    // character, so "Tom & Jerry" put on the button unchanged would fail here.
    QVERIFY(QKeySequence::mnemonic(button.text()).isEmpty());
    QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(button.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void TestUserWidgets::buttonPicture_data()
{
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<int>("fetches");

    const QSize fallback = UserButton::defaultPicture().size();
    // The 64 x 32 picture is halved to 32 x 16: it fits the square and keeps its proportions.
    QTest::newRow("larger: shrunk to fit") << "big" << QSize(32, 16) << 1;
    // A small picture is not enlarged to 32 x 32.
    QTest::newRow("smaller: own size") << "small" << QSize(16, 16) << 1;
    // Without a thumbnail ID no request may be made at all, while the row below makes one request
    // and still ends with the default picture.
    QTest::newRow("none") << "" << fallback << 0;
    QTest::newRow("fetch fails") << "missing" << fallback << 1;
}

void TestUserWidgets::buttonPicture()
{
    QFETCH(QString, thumbnail);
    QFETCH(QSize, shown);
    QFETCH(int, fetches);
    QVERIFY(!UserButton::defaultPicture().isNull());
    QCOMPARE(UserButton::defaultPicture().size(), QSize(32, 32));

    UserButton button;
    button.setUser(storedUser(QStringLiteral("Ada"), thumbnail));
    // The default picture until the fetched one has come.
    QCOMPARE(button.iconSize(), UserButton::defaultPicture().size());
    // The fetch runs in the background, so both the request and the new icon are waited for with
    // the event loop running.
    QTRY_COMPARE(m_files.server().requestCount(), fetches);
    QTRY_COMPARE(button.iconSize(), shown);
    // The icon holds one pixmap of exactly the expected size, so it is the picture itself that was
    // scaled and not only the icon size of the button.
    QCOMPARE(button.icon().availableSizes(), QList<QSize> {shown});
    // Counted again once the icon is there: showing the picture must not set off a second fetch.
    QCOMPARE(m_files.server().requestCount(), fetches);
    // The fetched picture is kept with the record, but not as a change of it.
    QVERIFY(!button.user().isDirty());
    // The record's thumbnail is null exactly when nothing could be fetched, for "" and "missing".
    // The default picture is only shown on the button and does not get into the record.
    QCOMPARE(
        button.user().thumbnail().isNull(), thumbnail != QLatin1String("big") && thumbnail != QLatin1String("small"));
}

void TestUserWidgets::buttonRunsDialog_data()
{
    QTest::addColumn<int>("userId");
    // -1 is no dialog result: it marks the row in which no dialog may open.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("requests");

    QTest::newRow("accepted") << gUserId << int(QDialog::Accepted) << "Countess"
                              << QStringList {QStringLiteral("PUT /users/%1").arg(gUserId)};
    QTest::newRow("cancelled") << gUserId << int(QDialog::Rejected) << "Ada Lovelace" << QStringList();
    // A record of no stored user opens nothing.
    QTest::newRow("invalid user") << 0 << -1 << "Ada Lovelace" << QStringList();
}

// A click runs the details dialog on the button's user; accepted, the button shows the result.
void TestUserWidgets::buttonRunsDialog()
{
    QFETCH(int, userId);
    QFETCH(int, result);
    QFETCH(QString, shown);
    QFETCH(QStringList, requests);

    // The ID is replaced after the record was built, so the "invalid user" row differs from the
    // others in nothing but the ID 0.
    Qorm::UserData user = storedUser();
    user.setDatabaseUserID(userId);
    UserButton button;
    button.setModalCalls(&m_calls);
    button.setUser(user);
    QStringList seen;
    // Scripted for every row, also where no dialog is expected. There the script has to be left
    // over, which the pending() check below sees as 1 in place of 0.
    m_calls.dialogNext([&](QDialog *dialog) {
        auto *details = qobject_cast<UserDetailsDialog *>(dialog);
        // Proves that the script ran and that the dialog was given the button's own user: "ada" is
        // collected once, or nothing if no dialog opened.
        seen << field(*details, "lineEdit_userName")->text();
        // Typed before the choice between OK and cancel, so the cancelled row shows that the edit
        // is dropped: the button still reads "Ada Lovelace" and no PUT goes out.
        retype(field(*details, "lineEdit_displayName"), QStringLiteral("Countess"));
        if (result == QDialog::Accepted)
            clickOk(*details);
        else
            details->reject();
        return details->result();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(m_calls.pending(), result == -1 ? 1 : 0);
    QCOMPARE(seen, result == -1 ? QStringList() : QStringList {"ada"});
    QCOMPARE(button.text(), shown);
    QCOMPARE(sent(), requests);
    QVERIFY(m_calls.unexpected().isEmpty());
}

// Fields from the record, placeholders in the password fields, the user name and the passwords
// locked while editing, and the picture shown but not counted as new.
void TestUserWidgets::dialogShowsUser()
{
    UserDetailsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("User Details"));
    dialog.setUser(storedUser(QStringLiteral("Ada Lovelace"), QStringLiteral("small")));
    QCOMPARE(field(dialog, "lineEdit_userName")->text(), QStringLiteral("ada"));
    QCOMPARE(field(dialog, "lineEdit_displayName")->text(), QStringLiteral("Ada Lovelace"));
    QCOMPARE(field(dialog, "lineEdit_email")->text(), QStringLiteral("ada@example.com"));
    QCOMPARE(field(dialog, "lineEdit_status")->text(), QStringLiteral("logging"));
    for (const char *name : {"lineEdit_password", "lineEdit_confirm_password"}) {
        // The field shows a fixed text in place of the stored password, so neither the password
        // "secret" nor its length can be read from it.
        QCOMPARE(field(dialog, name)->text(), UserDetailsDialog::passwordPlaceholder());
        QCOMPARE(field(dialog, name)->echoMode(), QLineEdit::Password);
        QVERIFY(!field(dialog, name)->isEnabled());
    }
    QVERIFY(!field(dialog, "lineEdit_userName")->isEnabled());
    auto *picture = dialog.findChild<ImageLabel *>(QStringLiteral("label_thumbnail"));
    // The thumbnail is fetched after setUser() has returned, so its size is waited for.
    QTRY_COMPARE(picture->image().size(), QSize(16, 16));
    QVERIFY(picture->newImage().isNull());
    // The record the dialog keeps has no password.
    QVERIFY(dialog.user().password().isEmpty());
    QVERIFY(!dialog.user().isDirty());

    // The permission is given before setUser(), as in the other tests that edit passwords. The
    // record is then set again to see the fields enabled.
    dialog.allowEditPassword(true);
    dialog.setUser(storedUser());
    QVERIFY(field(dialog, "lineEdit_password")->isEnabled());
    QVERIFY(field(dialog, "lineEdit_confirm_password")->isEnabled());
}

void TestUserWidgets::accessibleNames()
{
    UserDetailsDialog dialog;
    // findChildren() follows the object tree, so the expected names below depend on the order in
    // which the form creates its fields. A line edit added to the dialog changes the count as
    // well.
    const QList<QLineEdit *> edits = dialog.findChildren<QLineEdit *>();
    QCOMPARE(edits.size(), 6);
    QStringList names;
    for (QLineEdit *edit : edits)
        names << edit->accessibleName();
    QCOMPARE(names, (QStringList {"User name", "Password", "Confirm password", "Display name", "Email", "Status"}));
}

// Only the changed fields go, trimmed; never a password the user did not type.
void TestUserWidgets::saveSendsChangedFields()
{
    UserDetailsDialog dialog;
    dialog.setModalCalls(&m_calls);
    dialog.setUser(storedUser());
    // The blanks are there to be trimmed: "  Countess  " has to arrive as "Countess", and the
    // address below loses its trailing space.
    retype(field(dialog, "lineEdit_displayName"), QStringLiteral("  Countess  "));
    retype(field(dialog, "lineEdit_email"), QStringLiteral("ada@example.org "));
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(sent(), QStringList {QStringLiteral("PUT /users/%1").arg(gUserId)});
    const QVariantMap body = lastPut();
    QCOMPARE(body.value("fullname").toString(), QStringLiteral("Countess"));
    QCOMPARE(body.value("email").toString(), QStringLiteral("ada@example.org"));
    // The password fields are locked and hold only the placeholder, and the status is still
    // "logging". Neither may appear in the body, where it would overwrite the stored value.
    QVERIFY(!body.contains("password"));
    QVERIFY(!body.contains("status"));
    QCOMPARE(
        m_service.record(QStringLiteral("users"), gUserId).value("fullname").toString(), QStringLiteral("Countess"));
    // The dialog's own record takes the saved name too. The button reads its new text from the
    // user after an accepted dialog, so a stale record would show there.
    QCOMPARE(dialog.user().fullDisplayName(), QStringLiteral("Countess"));
    QVERIFY(m_calls.boxes().isEmpty());
}

void TestUserWidgets::nothingChangedSendsNothing()
{
    // With password editing allowed the fields are enabled but still hold the placeholder, which
    // must not be taken for a newly typed password.
    for (bool editPassword : {false, true}) {
        UserDetailsDialog dialog;
        dialog.setModalCalls(&m_calls);
        dialog.allowEditPassword(editPassword);
        // The button's copy: its fetched picture is not a change.
        UserButton button;
        button.setUser(storedUser(QStringLiteral("Ada"), QStringLiteral("small")));
        dialog.setUser(button.user());
        clickOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // OK without changes counts as accepted, but makes no request. The list covers both passes
        // of the loop by the second time round.
        QCOMPARE(sent(), QStringList());
        QVERIFY(m_calls.boxes().isEmpty());
    }
}

// A dropped picture is reduced to fit 177 x 177 and goes up as the user's thumbnail before the
// record itself.
void TestUserWidgets::newPictureGoesUpFirst()
{
    UserDetailsDialog dialog;
    dialog.setModalCalls(&m_calls);
    dialog.setUser(storedUser());
    auto *picture = dialog.findChild<ImageLabel *>(QStringLiteral("label_thumbnail"));
    picture->resize(400, 200);
    QImage dropped(800, 400, QImage::Format_RGB32);
    dropped.fill(Qt::green);
    QMimeData mime;
    mime.setImageData(dropped);
    // The drop follows an accepted dragEnter, as in a real drag. The mime data lives on the stack
    // and has to outlast both events.
    QVERIFY(WidgetEvents::dragEnter(picture, QPoint(1, 1), &mime, Qt::CopyAction));
    WidgetEvents::drop(picture, QPoint(1, 1), &mime, Qt::CopyAction);
    // Image data is there as soon as the drop returns. A dropped file is read in the background
    // instead, which okWaitsForThePicture() covers.
    QVERIFY(!picture->newImage().isNull());
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Thumbnail kind 7, a user's, named by the client.
    QCOMPARE(sent(),
        (QStringList {
            QStringLiteral("POST /thumbnail/user/%1").arg(gUserId), QStringLiteral("PUT /users/%1").arg(gUserId)}));
    // The thumbnail POST is request 0, and its body is the encoded picture itself.
    const QImage uploaded = QImage::fromData(m_service.server().requests().at(0).body);
    // 800 x 400 shrinks to a width of 177, and 177 * 400 / 800 = 88.5 is cut to 88. The label's
    // size of 400 x 200 has no part in the result.
    QCOMPARE(uploaded.size(), QSize(177, 88));
    // storedUser() left the thumbnail ID empty, so the ID here came from the upload.
    QVERIFY(!dialog.user().thumbnailID().isEmpty());
}

void TestUserWidgets::okWaitsForThePicture_data()
{
    QTest::addColumn<bool>("picture"); // the file dropped holds one
    QTest::addColumn<QStringList>("sentAfter");
    QTest::newRow("a picture") << true
                               << QStringList {QStringLiteral("POST /thumbnail/user/%1").arg(gUserId),
                                      QStringLiteral("PUT /users/%1").arg(gUserId)};
    // A file that holds no picture leaves nothing to save: OK comes back on and accepts, but no
    // request is made.
    QTest::newRow("no picture") << false << QStringList();
}

// While a dropped picture is read OK is off, and OK given anyway (as Enter would) saves nothing;
// once the read has ended OK is on again and saves with the picture.
void TestUserWidgets::okWaitsForThePicture()
{
    QFETCH(bool, picture);
    QFETCH(QStringList, sentAfter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("me.png"));
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(picture ? image.save(path, "PNG") : writeFile(path, "not a picture"));
    // Shared, because the hook keeps its own reference and runs on a background thread: the
    // semaphore exists for as long as either side needs it.
    const auto held = std::make_shared<QSemaphore>();
    // Holds the read until the test releases it. Without this the read could end before the checks
    // that OK is off.
    ImageLabel::setReadHookForTesting([held] { held->acquire(); });
    // Runs also when a check fails early. The order matters: first let waiting reads go on, then
    // wait for the pool, and only then remove the hook the reads use. Locals are destroyed in
    // reverse, so the dialog goes before this guard runs and the directory after it.
    const auto cleanup = qScopeGuard([held] {
        held->release(100);
        Thread::backgroundPool()->waitForDone(30000);
        ImageLabel::setReadHookForTesting(nullptr);
    });

    UserDetailsDialog dialog;
    dialog.setModalCalls(&m_calls);
    dialog.setUser(storedUser());
    auto *label = dialog.findChild<ImageLabel *>(QStringLiteral("label_thumbnail"));
    label->resize(400, 200);
    QPushButton *ok = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(WidgetEvents::dragEnter(label, QPoint(1, 1), &mime, Qt::CopyAction));
    WidgetEvents::drop(label, QPoint(1, 1), &mime, Qt::CopyAction);
    QVERIFY(label->isReading());
    QVERIFY(!ok->isEnabled());
    // Called directly, as a click on the disabled button would do nothing and prove nothing.
    // Rejected is also the value a fresh dialog has, so the next check means that accept() did not
    // finish the dialog.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(sent(), QStringList());

    // One permit for the one read that is held.
    held->release();
    // The end of the read reaches the dialog through the event loop, so OK is waited for and not
    // checked at once.
    QTRY_VERIFY(ok->isEnabled());
    QCOMPARE(label->newImage().isNull(), !picture);
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(sent(), sentAfter);
}

// The dialog stays open with what was typed, and says what the server answered.
void TestUserWidgets::failedSaveKeepsDialog()
{
    int puts = 0;
    // Only the first PUT is refused, with 409 and an error message. The later ones succeed, so the
    // same dialog can be tried again below.
    m_service.server().route("PUT", QStringLiteral("/users/*"), [&puts](const TestHttp::Request &) {
        return ++puts == 1 ? TestHttp::Reply::json(R"({"error": "the display name is taken"})", 409)
                           : TestHttp::Reply::json("{}");
    });
    UserDetailsDialog dialog;
    dialog.setModalCalls(&m_calls);
    dialog.setUser(storedUser());
    // Shown, unlike in most tests here, so that isVisible() can tell whether the failed save
    // closed it.
    dialog.show();
    retype(field(dialog, "lineEdit_displayName"), QStringLiteral("Countess"));
    // Queued before the click, because the message box comes up while clickOk() is still waiting
    // for the save.
    m_calls.answerNext(QMessageBox::Ok);
    clickOk(dialog);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(field(dialog, "lineEdit_displayName")->text(), QStringLiteral("Countess"));
    QCOMPARE(m_calls.boxes().size(), 1);
    QCOMPARE(m_calls.boxes().at(0).title, QStringLiteral("QORM Control"));
    QCOMPARE(m_calls.boxes().at(0).icon, QMessageBox::Warning);
    QVERIFY2(m_calls.boxes().at(0).text.contains(QStringLiteral("the display name is taken")),
        qPrintable(m_calls.boxes().at(0).text));
    // QCOMPARE needs the same type on both sides, hence the cast of the dialog to QWidget.
    QCOMPARE(m_calls.boxes().at(0).parent, static_cast<QWidget *>(&dialog));

    // Once the server takes it, the same OK saves the same fields and closes.
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // One PUT for each OK: the dialog does not repeat a failed save by itself.
    QCOMPARE(puts, 2);
    QCOMPARE(lastPut().value("fullname").toString(), QStringLiteral("Countess"));
}

void TestUserWidgets::passwords_data()
{
    QTest::addColumn<QString>("password"); // "=" leaves the field as it is
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("otherChange");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("sentPassword"); // "-": no password sent; "": no request
    QTest::addColumn<QString>("warning");

    // Another field changes, so a PUT goes out and its body can be checked for the missing
    // password.
    QTest::newRow("untouched") << "="
                               << "=" << true << true << "-"
                               << "";
    QTest::newRow("untouched, nothing else") << "="
                                             << "=" << false << true << ""
                                             << "";
    QTest::newRow("new, confirmed") << "n3w!pass"
                                    << "n3w!pass" << false << true << "n3w!pass"
                                    << "";
    // Not compared with the current one, which the dialog never holds.
    QTest::newRow("same as the current") << "secret"
                                         << "secret" << false << true << "secret"
                                         << "";
    // The status changes in this row too, but the mismatch holds back the whole save and not only
    // the password.
    QTest::newRow("not confirmed") << "n3w"
                                   << "n3x" << true << false << ""
                                   << "Passwords do not match";
    // The password field still holds the placeholder, so a confirmation typed alone does not match
    // it.
    QTest::newRow("only the confirmation") << "="
                                           << "n3w" << true << false << ""
                                           << "Passwords do not match";
}

void TestUserWidgets::passwords()
{
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(bool, otherChange);
    QFETCH(bool, accepted);
    QFETCH(QString, sentPassword);
    QFETCH(QString, warning);

    UserDetailsDialog dialog;
    dialog.setModalCalls(&m_calls);
    dialog.allowEditPassword(true);
    dialog.setUser(storedUser());
    // The marker "=" means that no key is sent to the field. An empty string would not do, since
    // retype() would clear the placeholder.
    if (password != QLatin1String("="))
        retype(field(dialog, "lineEdit_password"), password);
    if (confirmation != QLatin1String("="))
        retype(field(dialog, "lineEdit_confirm_password"), confirmation);
    if (otherChange)
        retype(field(dialog, "lineEdit_status"), QStringLiteral("away"));
    if (!warning.isEmpty())
        m_calls.answerNext(QMessageBox::Ok);
    clickOk(dialog);

    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(m_calls.boxes().size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QCOMPARE(m_calls.boxes().at(0).text, warning);
    // No request means no body to look at. This covers both the refused rows and the row in which
    // nothing was changed.
    if (sentPassword.isEmpty()) {
        QCOMPARE(sent(), QStringList());
        return;
    }
    QCOMPARE(sent(), QStringList {QStringLiteral("PUT /users/%1").arg(gUserId)});
    const QVariantMap body = lastPut();
    if (sentPassword == QLatin1String("-"))
        QVERIFY(!body.contains("password"));
    else
        QCOMPARE(body.value("password").toString(), sentPassword);
}

void TestUserWidgets::passwordFieldsRefuseWhiteSpace()
{
    // Both ways into the dialog are tried, since setAddingNew() and setUser() prepare the password
    // fields differently: empty for a new user, with the placeholder for a stored one.
    for (bool addingNew : {false, true}) {
        UserDetailsDialog dialog;
        dialog.allowEditPassword(true);
        if (addingNew)
            dialog.setAddingNew(Qorm::UserData());
        else
            dialog.setUser(storedUser());
        for (const char *name : {"lineEdit_password", "lineEdit_confirm_password"}) {
            QLineEdit *edit = field(dialog, name);
            // Of the seven characters typed, only the three letters remain. The keys are sent to
            // this edit itself, so "c" still arrives here after the tab.
            retype(edit, QStringLiteral(" a b\tc "));
            QCOMPARE(edit->text(), QStringLiteral("abc"));
        }
    }
}

void TestUserWidgets::addingNew_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("warning"); // empty: accepted

    // Both faults are reported in one message box, a line for each, so the user can correct them
    // together.
    QTest::newRow("both wrong") << ""
                                << "a"
                                << "b"
                                << "You must supply a user name\nPasswords do not match";
    QTest::newRow("no name") << ""
                             << "a"
                             << "a"
                             << "You must supply a user name";
    QTest::newRow("not confirmed") << "grace"
                                   << "a"
                                   << "b"
                                   << "Passwords do not match";
    QTest::newRow("complete") << "grace"
                              << "pw"
                              << "pw"
                              << "";
    // Two empty passwords match, so a new user without a password is accepted.
    QTest::newRow("no password") << "grace"
                                 << ""
                                 << ""
                                 << "";
    // Only letters, digits and underscores can be typed.
    QTest::newRow("name refuses spaces and hyphens") << "gr ace-h_1"
                                                     << "pw"
                                                     << "pw"
                                                     << "";
}

// A new user is only checked and kept for the caller: nothing goes to the service.
void TestUserWidgets::addingNew()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, confirmation);
    QFETCH(QString, warning);

    UserDetailsDialog dialog;
    dialog.setModalCalls(&m_calls);
    dialog.setAddingNew(Qorm::UserData());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("New User Details"));
    QVERIFY(field(dialog, "lineEdit_userName")->isEnabled());
    QVERIFY(field(dialog, "lineEdit_password")->isEnabled());
    retype(field(dialog, "lineEdit_userName"), userName);
    retype(field(dialog, "lineEdit_password"), password);
    retype(field(dialog, "lineEdit_confirm_password"), confirmation);
    if (!warning.isEmpty())
        m_calls.answerNext(QMessageBox::Ok);
    clickOk(dialog);
    // Checked for the refused and the accepted rows alike, before they part below.
    QCOMPARE(sent(), QStringList());
    if (!warning.isEmpty()) {
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(m_calls.boxes().size(), 1);
        QCOMPARE(m_calls.boxes().at(0).text, warning);
        QCOMPARE(m_calls.boxes().at(0).title, QStringLiteral("QORM Control"));
        return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Works out what the field should have kept: "gr ace-h_1" becomes "graceh_1".
    QString typed = userName;
    typed.remove(QRegularExpression(QStringLiteral("[^A-Za-z_0-9]")));
    QCOMPARE(dialog.user().userName(), typed);
    // For a new user the typed password stays in the record for the caller, unlike the one of a
    // stored user, which the dialog drops.
    QCOMPARE(dialog.user().password(), password);
    QVERIFY(m_calls.boxes().isEmpty());
}

// A template with a name fills the fields; a new user never starts with the placeholder.
void TestUserWidgets::addingNewFromTemplate()
{
    UserDetailsDialog dialog;
    dialog.setModalCalls(&m_calls);
    dialog.setAddingNew(storedUser());
    QCOMPARE(field(dialog, "lineEdit_userName")->text(), QStringLiteral("ada"));
    QCOMPARE(field(dialog, "lineEdit_displayName")->text(), QStringLiteral("Ada Lovelace"));
    // The template carries "secret", but a password is not passed on to a new user. The check on
    // the finished record below confirms the same.
    QVERIFY(field(dialog, "lineEdit_password")->text().isEmpty());
    QVERIFY(field(dialog, "lineEdit_confirm_password")->text().isEmpty());
    retype(field(dialog, "lineEdit_userName"), QStringLiteral("ada2"));
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.user().userName(), QStringLiteral("ada2"));
    QVERIFY(dialog.user().password().isEmpty());
    QCOMPARE(sent(), QStringList());
}

void TestUserWidgets::lateService_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("button picture") << "button";
    QTest::newRow("dialog picture") << "picture";
    QTest::newRow("dialog save") << "save";
}

// The services answer late: the GUI thread does not wait for the picture or the save, the
// controls are disabled while the save runs, and the results come.
void TestUserWidgets::lateService()
{
    QFETCH(QString, action);
    // The delays and the probe's limit below use the same 400, so change them together.
    m_files.setReplyDelay(400);
    m_service.setReplyDelay(400);
    UserButton button;
    UserDetailsDialog dialog;
    dialog.setModalCalls(&m_calls);
    auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));

    // Made after the widgets, so the time taken to build them does not fall within its watch.
    GuiGapProbe probe(400);
    if (action == QLatin1String("button")) {
        button.setUser(storedUser(QStringLiteral("Ada"), QStringLiteral("small")));
        QTRY_COMPARE(button.iconSize(), QSize(16, 16));
    } else if (action == QLatin1String("picture")) {
        dialog.setUser(storedUser(QStringLiteral("Ada"), QStringLiteral("small")));
        auto *picture = dialog.findChild<ImageLabel *>(QStringLiteral("label_thumbnail"));
        // Still empty right after setUser(): the reply is held back, so a picture here would mean
        // that the call had waited for it.
        QVERIFY(picture->image().isNull());
        QTRY_COMPARE(picture->image().size(), QSize(16, 16));
    } else {
        dialog.setUser(storedUser());
        dialog.show();
        retype(field(dialog, "lineEdit_displayName"), QStringLiteral("Countess"));
        // Not clickOk(), which waits until the buttons are enabled again and would miss the state
        // during the save.
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(!box->isEnabled());
        QVERIFY(!field(dialog, "lineEdit_displayName")->isEnabled());
        // Escape does not close it while the save runs.
        dialog.reject();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The earlier reject() must not have stopped the save either: it still ends with Accepted,
        // and only then is the dialog hidden.
        QTRY_COMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QVERIFY(box->isEnabled());
        QCOMPARE(m_service.record(QStringLiteral("users"), gUserId).value("fullname").toString(),
            QStringLiteral("Countess"));
    }
    // Set back before the probe is judged, since a failing check below returns from the test at
    // once.
    m_files.setReplyDelay(0);
    m_service.setReplyDelay(0);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
}

// Supplies main() with a QApplication, which the widgets need, and runs the private slots. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestUserWidgets)
#include "tst_user_widgets.moc"
