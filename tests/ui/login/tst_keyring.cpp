// The remembered password against a keyring of the test's own (gnome-keyring-daemon, unlocked by
// the fixture, on a private session bus): the keyring keeps it under the program's and the
// user's names, the settings file never holds it, a password an earlier release left in the file
// moves to the keyring at the next login, a login as another user forgets the previous user's,
// and no log line at any level carries a password.
#include "ui/login/CredentialStore.h"
#include "ui/login/LoginDialog.h"

#include "GuiGapProbe.h"
#include "KeyringFrame.h"
#include "model/users/User.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Keyring::child;
using Keyring::stored;

// One call's answer, waited for without blocking the event loop.
struct Waiter
{
    bool answered = false;
    CredentialStore::Answer answer;
    // The callback writes through this, so the Waiter has to outlive the call it is given to. The
    // answer is stored before the flag is set, so whoever sees answered as true can read the
    // answer.
    CredentialStore::Reply reply()
    {
        return [this](const CredentialStore::Answer &a) {
            answer = a;
            answered = true;
        };
    }
};

// A macro and not a function, because QTRY_VERIFY_WITH_TIMEOUT leaves the enclosing function when
// it fails: after 20 s without an answer the test itself ends, instead of going on with an empty
// answer. For the same reason it fits only in functions that return void.
#define ANSWER(call, waiter)                                                                                           \
    do {                                                                                                               \
        call;                                                                                                          \
        QTRY_VERIFY_WITH_TIMEOUT((waiter).answered, 20000);                                                            \
    } while (false)

// A file that cannot be opened reads as empty, so a check that some text is absent also holds for
// a settings file that does not exist yet.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and init() before every data row. The
// keyring, the settings and User::current() are shared by all of them, so the tests remove the
// keyring entries they store.
class TestKeyring : public QObject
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
        // With no messages captured, the search for a leak would succeed without having looked at
        // anything.
        QVERIFY(!messages.isEmpty());
        const QString leak = m_frame.leak(messages);
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }

    // User::current() hands out a reference to shared state. Resetting it here keeps the name and
    // password set by one row from being picked up by a dialog of the next.
    void init() { User::current() = Qorm::UserData(); }

    // The rows use text that an encoding on the way to the keyring could change. The third name
    // holds both a real slash and the literal characters "%2F", so escaping one without the other
    // would mix them up.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "ada"
                               << "lovelace-1815";
        QTest::newRow("non-latin") << QStringLiteral("J\u00fcrgen")
                                   << QStringLiteral("p\u00e4ss w\u00f6rd \u4e2d\u6587");
        QTest::newRow("name with path characters") << "a/b%2Fc=d"
                                                   << "slash/and=equals";
        QTest::newRow("markup and quotes") << "grace"
                                           << "\"<'#%@@ZGVtbw=='>\"";
    }

    void roundTrip()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The password is listed before the first call that uses it, so the list is complete even
        // if the test stops halfway.
        m_frame.secrets << password;
        // This local name hides the helper stored() for the rest of the function, which does not
        // need it.
        Waiter stored;
        ANSWER(CredentialStore::storePassword(user, password, this, stored.reply()), stored);
        QCOMPARE(int(stored.answer.status), int(CredentialStore::Done));

        Waiter read;
        ANSWER(CredentialStore::readPassword(user, this, read.reply()), read);
        QCOMPARE(int(read.answer.status), int(CredentialStore::Done));
        QCOMPARE(read.answer.password, password);

        // Kept by the keyring in its own, encrypted form: neither the settings file nor the
        // keyring's files hold the text.
        QVERIFY(!fileBytes(Settings::instance()->storeFile(Settings::LocalStore)).contains(password.toUtf8()));
        QDirIterator files(m_frame.bus.keyringDirectory(), QDir::Files, QDirIterator::Subdirectories);
        // The count proves that the loop saw at least one file; an empty or wrong directory would
        // otherwise pass the check for the plain text.
        int keyringFiles = 0;
        while (files.hasNext()) {
            ++keyringFiles;
            QVERIFY2(!fileBytes(files.next()).contains(password.toUtf8()), qPrintable(files.filePath()));
        }
        QVERIFY(keyringFiles > 0);

        Waiter removed;
        ANSWER(CredentialStore::removePassword(user, this, removed.reply()), removed);
        QCOMPARE(int(removed.answer.status), int(CredentialStore::Done));
        // A missing entry is told apart from an empty password: the status is NotFound and the
        // password is null, not merely empty.
        Waiter gone;
        ANSWER(CredentialStore::readPassword(user, this, gone.reply()), gone);
        QCOMPARE(int(gone.answer.status), int(CredentialStore::NotFound));
        QVERIFY(gone.answer.password.isNull());
    }

    // Entries are told apart by the whole user name and by the program's name. Two users are
    // stored and one of them is overwritten, then both are read back, along with a name nobody
    // stored.
    void entriesApart()
    {
        m_frame.secrets << QStringLiteral("first-secret") << QStringLiteral("second-secret")
                        << QStringLiteral("renewed");
        Waiter a, b, renewed;
        ANSWER(CredentialStore::storePassword(QStringLiteral("first"), QStringLiteral("first-secret"), this, a.reply()),
            a);
        ANSWER(
            CredentialStore::storePassword(QStringLiteral("second"), QStringLiteral("second-secret"), this, b.reply()),
            b);
        // A second store replaces the first.
        ANSWER(
            CredentialStore::storePassword(QStringLiteral("first"), QStringLiteral("renewed"), this, renewed.reply()),
            renewed);
        // "firs" is the beginning of "first", so a lookup that matched by prefix would return the
        // renewed password here instead of NotFound.
        Waiter first, second, prefix;
        ANSWER(CredentialStore::readPassword(QStringLiteral("first"), this, first.reply()), first);
        ANSWER(CredentialStore::readPassword(QStringLiteral("second"), this, second.reply()), second);
        ANSWER(CredentialStore::readPassword(QStringLiteral("firs"), this, prefix.reply()), prefix);
        QCOMPARE(first.answer.password, QStringLiteral("renewed"));
        QCOMPARE(second.answer.password, QStringLiteral("second-secret"));
        QCOMPARE(int(prefix.answer.status), int(CredentialStore::NotFound));

        // Kept under the program's name: another program finds none of them.
        QCOMPARE(CredentialStore::service(), QCoreApplication::applicationName());
        const QString program = QCoreApplication::applicationName();
        // The application name is global to the process. It is put back before the status is
        // compared, so a failed comparison does not leave the later tests running under the other
        // name.
        QCoreApplication::setApplicationName(QStringLiteral("another-program"));
        Waiter elsewhere;
        ANSWER(CredentialStore::readPassword(QStringLiteral("second"), this, elsewhere.reply()), elsewhere);
        QCoreApplication::setApplicationName(program);
        QCOMPARE(int(elsewhere.answer.status), int(CredentialStore::NotFound));

        // Removing one that is not there is no failure; the others stay.
        Waiter absent;
        ANSWER(CredentialStore::removePassword(QStringLiteral("nobody"), this, absent.reply()), absent);
        QCOMPARE(int(absent.answer.status), int(CredentialStore::Done));
        Waiter still;
        ANSWER(CredentialStore::readPassword(QStringLiteral("second"), this, still.reply()), still);
        QCOMPARE(still.answer.password, QStringLiteral("second-secret"));
        // "first" holds one entry although it was stored twice, so a single removal for each name
        // clears what this test left behind.
        for (const char *name : {"first", "second"}) {
            Waiter done;
            ANSWER(CredentialStore::removePassword(QString::fromLatin1(name), this, done.reply()), done);
        }
    }

    void answerSkippedForAGoneContext()
    {
        // The callback holds a reference to this local, which is still alive when the second read
        // has answered. The context is deleted before control returns to the event loop, so an
        // answer delivered later finds it gone.
        bool called = false;
        auto *context = new QObject;
        CredentialStore::readPassword(
            QStringLiteral("ada"), context, [&called](const CredentialStore::Answer &) { called = true; });
        delete context;
        // A later call on the same keyring answers only after the first one's end.
        Waiter after;
        // Only the moment of this answer counts, so its status is not looked at. Checking the flag
        // right after the delete would prove nothing, as the first read might still be pending.
        ANSWER(CredentialStore::readPassword(QStringLiteral("ada"), this, after.reply()), after);
        QVERIFY(!called);
    }

    // fileUser is the name expected in the settings file after the login; it is empty when nothing
    // is to be remembered.
    void rememberedThroughTheDialog_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("fileUser");
        QTest::newRow("remembered") << true << "carol";
        QTest::newRow("not remembered") << false << "";
    }

    // Two dialogs stand for two runs of the program. The first logs in with the box on or off; the
    // second shows what the keyring gives back, then logs in with the box off, which has to clear
    // the entry in both rows.
    void rememberedThroughTheDialog()
    {
        QFETCH(bool, checked);
        QFETCH(QString, fileUser);
        // The flag becomes a digit, "typed-1" for the remembered row and "typed-0" for the other,
        // so neither row can pass with the password of the other.
        const QString secret = QStringLiteral("typed-") + QString::number(checked);
        m_frame.secrets << secret;
        {
            LoginDialog dialog;
            dialog.init();
            dialog.setUsername(QStringLiteral("carol"));
            dialog.setPassword(secret);
            child<QCheckBox>(&dialog, "remember_me")->setChecked(checked);
            dialog.accept();
            QCOMPARE(int(dialog.loginResult()), 0);
        }
        // A key that is not in the file gives an empty string, which equals the empty fileUser of
        // the second row.
        QCOMPARE(stored(QStringLiteral("username")).toString(), fileUser);
        QVERIFY(!stored(QStringLiteral("password")).isValid());
        QVERIFY(!fileBytes(Settings::instance()->storeFile(Settings::LocalStore)).contains(secret.toUtf8()));

        // The next start, as a new process would find it: no in-memory overrides.
        Settings::instance()->remove(Settings::Key("username"));
        Settings::instance()->remove(Settings::Key("password"));
        if (checked)
            Settings::instance()->setValue(Settings::Key("username"), QStringLiteral("carol"), Settings::LocalStore);
        // The current user is emptied and then given the name alone. That way the second dialog
        // has a user to ask the keyring about in both rows, and the password it shows cannot come
        // from the first login.
        User::current() = Qorm::UserData();
        User::current().setUserName(QStringLiteral("carol"));
        LoginDialog next;
        // Created before init(), so that it also covers the time in which the dialog waits for the
        // keyring.
        GuiGapProbe probe;
        next.init();
        auto *password = child<QLineEdit>(&next, "password");
        auto *note = child<QLabel>(&next, "remember_note");
        // The placeholder and the note are up while the keyring is being asked and go away with
        // its answer, whether or not it found a password. An empty placeholder is therefore the
        // sign that the answer has arrived.
        QVERIFY(!password->placeholderText().isEmpty());
        QVERIFY(!note->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(password->placeholderText().isEmpty(), 20000);
        QCOMPARE(next.password(), checked ? secret : QString());
        QVERIFY(note->isHidden());
        QCOMPARE(User::current().password(), checked ? secret : QString());
        QVERIFY2(probe.warnings().isEmpty(), qPrintable(probe.warnings().join(QLatin1Char('\n'))));
        // Unchecked at the next login: the keyring forgets it.
        child<QCheckBox>(&next, "remember_me")->setChecked(false);
        // In the row that remembered nothing the field is still empty, so the login needs the
        // password typed again; in the other row the one from the keyring is used as it is.
        if (next.password().isEmpty())
            next.setPassword(secret);
        next.accept();
        // The read is queued behind whatever accept() asked of the keyring, so it sees the state
        // after the removal.
        Waiter gone;
        ANSWER(CredentialStore::readPassword(QStringLiteral("carol"), this, gone.reply()), gone);
        QCOMPARE(int(gone.answer.status), int(CredentialStore::NotFound));
        QVERIFY(!fileBytes(Settings::instance()->storeFile(Settings::LocalStore)).contains(secret.toUtf8()));
    }

    // firstKept says whether the first user's entry still exists after the second login. That is
    // so only in the last row, where both logins are made by "gus".
    void anotherUserForgetsThePrevious_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("firstKept");
        QTest::newRow("another user, remembered") << "heidi" << true << false;
        QTest::newRow("another user, not remembered") << "heidi" << false << false;
        QTest::newRow("the same user again, remembered") << "gus" << true << true;
    }

    // One person's login, remembered, then the next one at the same computer: only the
    // password of the user who logged in last and asked for it stays in the keyring.
    void anotherUserForgetsThePrevious()
    {
        QFETCH(QString, second);
        QFETCH(bool, checked);
        QFETCH(bool, firstKept);
        const QString first = QStringLiteral("gus");
        // The row's name is part of both passwords, so an entry left over from an earlier row
        // could not be mistaken for one of this row.
        const QString firstSecret = QStringLiteral("first-") + QString::fromLatin1(QTest::currentDataTag());
        const QString secondSecret = QStringLiteral("second-") + QString::fromLatin1(QTest::currentDataTag());
        m_frame.secrets << firstSecret << secondSecret;
        // The dialog is destroyed when the lambda returns, so any keyring call still pending then
        // has to finish without it. The result is returned rather than checked here, because
        // QCOMPARE cannot be used in a function that returns a value.
        const auto login = [](const QString &user, const QString &secret, bool remember) {
            LoginDialog dialog;
            dialog.init();
            dialog.setUsername(user);
            dialog.setPassword(secret);
            child<QCheckBox>(&dialog, "remember_me")->setChecked(remember);
            dialog.accept();
            return int(dialog.loginResult());
        };
        QCOMPARE(login(first, firstSecret, true), 0);
        Waiter kept;
        ANSWER(CredentialStore::readPassword(first, this, kept.reply()), kept);
        QCOMPARE(kept.answer.password, firstSecret);

        QCOMPARE(login(second, secondSecret, checked), 0);
        // Without the box the file names nobody, not even the first user, who had asked to be
        // remembered.
        QCOMPARE(stored(QStringLiteral("username")).toString(), checked ? second : QString());
        // Each call answers after the ones before it: the login's removal and store are done.
        Waiter previous;
        ANSWER(CredentialStore::readPassword(first, this, previous.reply()), previous);
        // When both logins are made by "gus", the second store replaces the first, so the entry
        // holds the second password. In the other rows the first user's entry must be gone
        // altogether.
        if (firstKept) {
            QCOMPARE(previous.answer.password, secondSecret);
        } else {
            QCOMPARE(int(previous.answer.status), int(CredentialStore::NotFound));
            QVERIFY(previous.answer.password.isNull());
            Waiter latest;
            ANSWER(CredentialStore::readPassword(second, this, latest.reply()), latest);
            // Without the box nothing was stored for the second user either; the missing entry
            // gives a null password, which compares equal to QString().
            QCOMPARE(latest.answer.password, checked ? secondSecret : QString());
        }
        // In the last row both names are "gus", so the second removal finds nothing, which the
        // store does not treat as a failure.
        for (const QString &user : {first, second}) {
            Waiter removed;
            ANSWER(CredentialStore::removePassword(user, this, removed.reply()), removed);
        }
    }

    // A late answer from the keyring must not replace what the user did in the meantime. The first
    // dialog has a password typed into it, the second another user name; both changes are made
    // right after init(), before control returns to the event loop.
    void typedPasswordKept()
    {
        const QString kept = QStringLiteral("kept-in-keyring");
        m_frame.secrets << kept;
        Waiter stored;
        ANSWER(CredentialStore::storePassword(QStringLiteral("dora"), kept, this, stored.reply()), stored);
        User::current().setUserName(QStringLiteral("dora"));
        LoginDialog dialog;
        dialog.init();
        // Typed before the keyring answered: the answer does not overwrite it.
        dialog.setPassword(QStringLiteral("typed"));
        auto *password = child<QLineEdit>(&dialog, "password");
        // Waiting for the answer gives the comparison its meaning: before it arrives nothing could
        // have overwritten the typed text.
        QTRY_VERIFY_WITH_TIMEOUT(password->placeholderText().isEmpty(), 20000);
        QCOMPARE(dialog.password(), QStringLiteral("typed"));

        // The user name changed meanwhile: the answer belongs to another user.
        LoginDialog other;
        // The current user is still "dora", whose password is in the keyring, when this dialog
        // starts. The field can stay empty only if the answer for "dora" is dropped once the name
        // is "eve".
        other.init();
        other.setUsername(QStringLiteral("eve"));
        QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>(&other, "password")->placeholderText().isEmpty(), 20000);
        QVERIFY(other.password().isEmpty());
        Waiter removed;
        ANSWER(CredentialStore::removePassword(QStringLiteral("dora"), this, removed.reply()), removed);
    }

    void filePasswordMoves_data()
    {
        QTest::addColumn<QString>("key");
        // Under the user's own key, and under the one key of older releases.
        QTest::newRow("user's key") << "credentials/frank/password";
        QTest::newRow("shared key") << "password";
    }

    // The old password is written to the settings file, offered by the dialog and, after a login
    // with the box on, found in the keyring and no longer in the file.
    void filePasswordMoves()
    {
        QFETCH(QString, key);
        const QString secret = QStringLiteral("moved-secret");
        // The file holds the Base64 form and not the text itself, so a search for the plain
        // password alone would miss it. Both forms are searched for in the file and both are
        // listed as secrets.
        const QByteArray marked = secret.toUtf8().toBase64();
        m_frame.secrets << secret << QString::fromLatin1(marked);
        // As an earlier release wrote it: in the settings' marked form.
        Settings::instance()->setValue(Settings::Key("username"), QStringLiteral("frank"), Settings::LocalStore);
        Settings::instance()->setValue(Settings::Key(key), secret, Settings::LocalStore, Settings::Base64);
        // The check below reads the file from disk, so the value has to be written out first.
        // Finding it there shows that its absence after the login comes from the move.
        Settings::instance()->flush();
        QVERIFY(fileBytes(Settings::instance()->storeFile(Settings::LocalStore)).contains(marked));

        User::current().setUserName(QStringLiteral("frank"));
        LoginDialog dialog;
        dialog.init();
        // The password shows up in the dialog before any login, so the user need not type it again
        // for it to be moved.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.password(), secret, 20000);
        child<QCheckBox>(&dialog, "remember_me")->setChecked(true);
        dialog.accept();
        QCOMPARE(int(dialog.loginResult()), 0);

        // Only the password leaves the file; the user name stays, as the box is on.
        QVERIFY(!stored(key).isValid());
        QCOMPARE(stored(QStringLiteral("username")).toString(), QStringLiteral("frank"));
        const QByteArray bytes = fileBytes(Settings::instance()->storeFile(Settings::LocalStore));
        QVERIFY(!bytes.contains(marked));
        QVERIFY(!bytes.contains(secret.toUtf8()));
        Waiter read;
        ANSWER(CredentialStore::readPassword(QStringLiteral("frank"), this, read.reply()), read);
        QCOMPARE(read.answer.password, secret);
        Waiter removed;
        ANSWER(CredentialStore::removePassword(QStringLiteral("frank"), this, removed.reply()), removed);
    }

private:
    // One keyring and one list of secrets serve the whole run: start() is called in initTestCase()
    // and finish() in cleanupTestCase(), so the messages cover all the tests in between.
    Keyring::Frame m_frame {PrivateSessionBus::WithKeyring};
};

QTEST_MAIN(TestKeyring)
#include "tst_keyring.moc"
