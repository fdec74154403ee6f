// The admin login in a real window: the user types the name, tabs to the password, types it and
// presses Enter; a refused password keeps the window with the password selected, and the next
// one logs in.
#include "ui/login/AdminServerLoginDialog.h"

#include "AdminLoginFixture.h"
#include "MessageCapture.h"
#include "RealWindows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

using namespace AdminLogin;

class TestAdminLoginWindow : public Fixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startStandIns(); }
    void cleanupTestCase() { stopStandIns(); }
    void init() { resetStandIns(); }

    // Keys go to the window handle rather than to a field, so the focus alone decides which line
    // edit receives them; that is why the focus is waited for before each field's first text is
    // typed.
    void typedLogin()
    {
        MessageCapture quiet;
        AdminServerLoginDialog dialog(nullptr, Qt::WindowFlags(), Qorm::AppZuredi);
        QVERIFY(RealWindows::showActive(&dialog));
        QTRY_VERIFY(dialog.button(QDialogButtonBox::Ok)->isEnabled());
        auto *username = dialog.findChild<QLineEdit *>(QStringLiteral("username"));
        auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("password"));
        RealWindows::click(username);
        QTRY_VERIFY(username->hasFocus());
        RealWindows::type(&dialog, QStringLiteral("grace"));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Tab);
        QTRY_VERIFY(password->hasFocus());
        RealWindows::type(&dialog, QStringLiteral("nope"));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        // The refusal arrives through the event loop, so the result is polled. 3 is what the
        // refused password yields here, and 0 further down is the accepted one.
        QTRY_COMPARE(int(dialog.loginResult()), 3);
        QVERIFY(dialog.isVisible());
        QTRY_VERIFY(password->hasFocus());
        QCOMPARE(password->selectedText(), QStringLiteral("nope"));

        // The refused text is still selected, so typing replaces it; without the selection the
        // field would hold both passwords joined. The spy starts after the first attempt and so
        // counts only the second.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        RealWindows::type(&dialog, QStringLiteral("hunter2"));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        QTRY_COMPARE(accepted.count(), 1);
        QCOMPARE(int(dialog.loginResult()), 0);
        QVERIFY(session()->loggedIn());
        QCOMPARE(User::current().userName(), QStringLiteral("grace"));
    }
};

QTEST_MAIN(TestAdminLoginWindow)
#include "tst_admin_login_window.moc"
