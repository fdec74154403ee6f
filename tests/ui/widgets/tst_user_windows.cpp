// The user's roads in real windows (run under Xvfb), against the metadata and files stand-ins:
// clicking the user button, changing the display name and the picture in the details dialog
// with mouse and keys, and saving; and a mismatched password confirmation refused on the spot.
#include "FixtureResources.h"
#include "MetadataTestClient.h"
#include "RealWindows.h"
#include "ScriptedModalCalls.h"
#include "StandInServices.h"

#include "ui/widgets/ImageLabel.h"
#include "ui/widgets/UserButton.h"
#include "ui/widgets/UserDetailsDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const int gUserId = 9;

// Clicks into the field, selects what it holds and types over it, as a user does.
void retype(QLineEdit *edit, const QString &text)
{
    RealWindows::click(edit);
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClick(edit->window()->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    RealWindows::type(edit->window(), text);
}

QPushButton *okButton(QDialog *dialog)
{
    return dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
}

Qorm::UserData storedUser()
{
    Qorm::UserData user(QStringLiteral("grace"), QStringLiteral("secret"));
    user.setDatabaseUserID(gUserId);
    user.setDisplayName(QStringLiteral("Grace Hopper"));
    user.clearDirty();
    return user;
}

} // namespace

class TestUserWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void editDetailsFromTheButton();
    void passwordNotConfirmed();

private:
    QStringList sent() { return MetadataTest::targets(m_service.server().requests()); }

    TestMetadata::StandInServices m_standIns;
    TestMetadataService &m_service = m_standIns.service;
};

void TestUserWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
        "real windows: run through tests/support/ui/run-under-xvfb");
    FixtureResources::install();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(m_standIns.start());
}

void TestUserWindows::cleanupTestCase()
{
    m_standIns.stop();
}

void TestUserWindows::init()
{
    m_service.reset();
    m_service.put(QStringLiteral("users"), gUserId, {{"username", "grace"}, {"fullname", "Grace Hopper"}});
}

// The main window's user button opens the details; a new display name and a picture chosen by
// clicking the picture go to the service, the picture first, and the button shows the result.
void TestUserWindows::editDetailsFromTheButton()
{
    QTemporaryDir dir;
    const QString picturePath = dir.filePath(QStringLiteral("me.png"));
    QImage me(300, 300, QImage::Format_RGB32);
    me.fill(Qt::magenta);
    QVERIFY(me.save(picturePath, "PNG"));

    ScriptedModalCalls calls;
    calls.fileNext(picturePath);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *button = new UserButton(&window);
    button->setModalCalls(&calls);
    button->setUser(storedUser());
    layout->addWidget(button);
    QVERIFY(RealWindows::showActive(&window));
    QCOMPARE(button->text(), QStringLiteral("Grace Hopper"));

    bool ran = false;
    calls.dialogNext([&](QDialog *dialog) {
        ran = true;
        if (!RealWindows::showActive(dialog))
            return int(QDialog::Rejected);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_displayName"));
        retype(name, QStringLiteral("Amazing Grace"));
        auto *picture = dialog->findChild<ImageLabel *>(QStringLiteral("label_thumbnail"));
        RealWindows::click(picture);
        // The picture is read in the background; the user sees it come.
        QTest::qWaitFor([picture] { return !picture->newImage().isNull(); });
        RealWindows::click(okButton(dialog));
        // The save runs in the background; the dialog closes when it has been taken.
        QTest::qWaitFor([dialog] { return dialog->result() == QDialog::Accepted; });
        return dialog->result();
    });
    RealWindows::click(button);
    QTRY_VERIFY(ran);
    QVERIFY2(calls.unexpected().isEmpty(), qPrintable(calls.unexpected().join(QLatin1Char('\n'))));
    QCOMPARE(sent(),
        (QStringList {
            QStringLiteral("POST /thumbnail/user/%1").arg(gUserId), QStringLiteral("PUT /users/%1").arg(gUserId)}));
    QCOMPARE(m_service.record(QStringLiteral("users"), gUserId).value("fullname").toString(),
        QStringLiteral("Amazing Grace"));
    QCOMPARE(button->text(), QStringLiteral("Amazing Grace"));
    // The new picture, no larger than the button's default one.
    QCOMPARE(button->iconSize(), QSize(32, 32));
}

// Typed passwords that differ are refused on the spot, and nothing is saved.
void TestUserWindows::passwordNotConfirmed()
{
    ScriptedModalCalls calls;
    calls.answerNext(QMessageBox::Ok);
    UserDetailsDialog dialog;
    dialog.setModalCalls(&calls);
    dialog.allowEditPassword(true);
    dialog.setUser(storedUser());
    QVERIFY(RealWindows::showActive(&dialog));
    retype(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_password")), QStringLiteral("n3w"));
    retype(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_confirm_password")), QStringLiteral("n3x"));
    retype(dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_status")), QStringLiteral("away"));
    RealWindows::click(okButton(&dialog));
    QTRY_COMPARE(calls.boxes().size(), 1);
    QCOMPARE(calls.boxes().at(0).text, QStringLiteral("Passwords do not match"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(sent(), QStringList());
}

QTEST_MAIN(TestUserWindows)
#include "tst_user_windows.moc"
