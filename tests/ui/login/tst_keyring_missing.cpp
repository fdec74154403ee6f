// The remembered password where no keyring answers: on a private session bus with no Secret
// Service on it, and with no session bus at all. Every call answers, later and without holding
// the GUI thread; the dialog says why the password is not remembered, keeps the user name,
// and the settings file keeps no password, also none an earlier release left there.
#include "ui/login/CredentialStore.h"
#include "ui/login/LoginDialog.h"

#include "GuiGapProbe.h"
#include "KeyringFrame.h"
#include "model/users/User.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Keyring::child;
using Keyring::stored;

// Raw bytes of the settings file. The flush comes first, since a value still waiting in memory
// would be missed; a file that does not open gives an empty array.
QByteArray settingsBytes()
{
    Settings::instance()->flush();
    QFile file(Settings::instance()->storeFile(Settings::LocalStore));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the process off every session bus until it ends.
class NoSessionBus
{
public:
    NoSessionBus()
        : m_address(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
        , m_runtime(qgetenv("XDG_RUNTIME_DIR"))
    {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // With the address unset, D-Bus clients can still find a bus by its socket under
        // XDG_RUNTIME_DIR, so this variable has to go as well.
        qunsetenv("XDG_RUNTIME_DIR");
    }
    ~NoSessionBus()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        // qgetenv gives an empty array for an unset variable; the check keeps a runtime directory
        // that was not set from coming back as an empty one.
        if (!m_runtime.isEmpty())
            qputenv("XDG_RUNTIME_DIR", m_runtime);
    }

private:
    QByteArray m_address;
    QByteArray m_runtime;
};

} // namespace

class TestKeyringMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString error = m_frame.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void cleanupTestCase()
    {
        // Every message of the run, at every level: none carries a password this test used.
        const QList<QPair<QtMsgType, QString>> messages = m_frame.finish();
        // A run that captured nothing would otherwise pass the leak check below.
        QVERIFY(!messages.isEmpty());
        const QString leak = m_frame.leak(messages);
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }

    // Runs before each row. User::current() is shared by the whole process, so a name set by one
    // row would reach the next.
    void init() { User::current() = Qorm::UserData(); }

    void everyCallAnswers_data()
    {
        QTest::addColumn<bool>("bus");
        QTest::newRow("bus without a keyring") << true;
        QTest::newRow("no session bus") << false;
    }

    void everyCallAnswers()
    {
        QFETCH(bool, bus);
        // Owned by the function, so the variables come back when it ends, also when a failed check
        // returns early.
        std::unique_ptr<NoSessionBus> off;
        if (!bus)
            off = std::make_unique<NoSessionBus>();
        m_frame.secrets << QStringLiteral("unkept-secret");
        // Set up ahead of the calls, so that its span takes in the calls themselves as well as the
        // wait for the answers.
        GuiGapProbe probe;
        QList<CredentialStore::Answer> answers;
        const auto collect = [&answers](const CredentialStore::Answer &answer) { answers << answer; };
        CredentialStore::storePassword(QStringLiteral("ada"), QStringLiteral("unkept-secret"), this, collect);
        CredentialStore::readPassword(QStringLiteral("ada"), this, collect);
        CredentialStore::removePassword(QStringLiteral("ada"), this, collect);
        // Later, not from within the calls.
        QVERIFY(answers.isEmpty());
        // The answers arrive from the event loop, which this wait keeps running. All three go to
        // one list, so their order does not matter.
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, 20000);
        for (const CredentialStore::Answer &answer : qAsConst(answers)) {
            QCOMPARE(int(answer.status), int(CredentialStore::NoKeyring));
            // Null, not just empty: an empty but non-null password would look like one that was
            // found.
            QVERIFY(answer.password.isNull());
            QVERIFY(!answer.error.isEmpty());
        }
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
        QVERIFY(!settingsBytes().contains("unkept-secret"));
    }

    void dialogSaysWhy_data()
    {
        QTest::addColumn<QString>("fileKey");
        QTest::newRow("nothing in the file") << "";
        QTest::newRow("earlier release's user key") << "credentials/grace/password";
        QTest::newRow("earlier release's shared key") << "password";
    }

    void dialogSaysWhy()
    {
        QFETCH(QString, fileKey);
        const QString old = QStringLiteral("file-secret");
        const QString typed = QStringLiteral("typed-secret");
        // The file holds the old password in Base64, so that form counts as a secret too.
        m_frame.secrets << old << QString::fromLatin1(old.toUtf8().toBase64()) << typed;
        Settings::instance()->setValue(Settings::Key("username"), QStringLiteral("grace"), Settings::LocalStore);
        if (!fileKey.isEmpty())
            Settings::instance()->setValue(Settings::Key(fileKey), old, Settings::LocalStore, Settings::Base64);
        User::current().setUserName(QStringLiteral("grace"));

        LoginDialog dialog;
        dialog.init();
        auto *note = child<QLabel>(&dialog, "remember_note");
        auto *password = child<QLineEdit>(&dialog, "password");
        // The lookup is still pending here, as no event loop has run since init(). The placeholder
        // goes away once the answer is in, which makes it the thing to wait for.
        QVERIFY(!password->placeholderText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(password->placeholderText().isEmpty(), 20000);
        QVERIFY(!note->isHidden());
        QVERIFY2(note->text().contains(QStringLiteral("cannot be remembered")), qPrintable(note->text()));
        // What an earlier release kept still serves this once.
        QCOMPARE(dialog.password(), fileKey.isEmpty() ? QString() : old);
        QVERIFY(child<QCheckBox>(&dialog, "remember_me")->isChecked());

        dialog.setPassword(typed);
        dialog.accept();
        QCOMPARE(int(dialog.loginResult()), 0);
        QCOMPARE(stored(QStringLiteral("username")).toString(), QStringLiteral("grace"));
        // Accepting leaves neither of the two old keys, whichever one the row wrote.
        QVERIFY(!stored(QStringLiteral("password")).isValid());
        QVERIFY(!stored(QStringLiteral("credentials/grace/password")).isValid());
        // Looking through the raw bytes finds a password under any key, plain or in Base64.
        const QByteArray bytes = settingsBytes();
        for (const QString &secret : {old, typed})
            QVERIFY(!bytes.contains(secret.toUtf8()) && !bytes.contains(secret.toUtf8().toBase64()));
    }

    void noteFollowsTheRememberBox()
    {
        User::current().setUserName(QStringLiteral("heidi"));
        LoginDialog dialog;
        dialog.init();
        auto *note = child<QLabel>(&dialog, "remember_note");
        QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>(&dialog, "password")->placeholderText().isEmpty(), 20000);
        QVERIFY(!note->isHidden());
        // The note shows only along with the remember box. Locking the credentials hides it too,
        // although the box was switched on just before.
        dialog.showRememberMe(false);
        QVERIFY(note->isHidden());
        dialog.showRememberMe(true);
        QVERIFY(!note->isHidden());
        dialog.lockCredentialsUI(true);
        QVERIFY(note->isHidden());
    }

private:
    // Started in initTestCase before the first store call or dialog, and finished after the last
    // row, so one bus and one message log serve the whole run.
    Keyring::Frame m_frame {PrivateSessionBus::WithoutKeyring};
};

QTEST_MAIN(TestKeyringMissing)
#include "tst_keyring_missing.moc"
