/*
 * Drives real LoginDialog objects through their public calls and through widgets looked up by
 * object name, and compares what the form shows, reports and stores. Most tests are tables: a
 * _data function lists the rows and the test of the same name builds a fresh dialog for each.
 * Small subclasses stand in where the base calls out, to record a chosen server group or to
 * dictate the login result. The current user, the settings and the link handler are shared by the
 * process: init() resets the user and the recorded links before each row, but settings written by
 * one row stay for the next.
 */
#include "ui/login/LoginDialog.h"

#include "MarkupNames.h"
#include "MessageCapture.h"
#include "model/users/User.h"
#include "util/settings/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Opens links by recording them, as the desktop would open them.
class RecordingUrlHandler : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name given in initTestCase, so it has to stay a slot
    // called open that takes one QUrl.
    void open(const QUrl &url) { opened << url; }
};

// Counts what the base reports to the subclass.
class CountingDialog : public LoginDialog
{
public:
    // Called by the base class. Each report is appended, so a test can tell how often it came as
    // well as which group it named.
    void clusterChosen(const Cluster::ClusterData &cluster) override { chosen << cluster; }
    QList<Cluster::ClusterData> chosen;
};

// The UUIDs are new in each run but fixed within it, so a row can build a second group with the
// same identity and another name.
const Cluster::ClusterData red(QUuid::createUuid(), QStringLiteral("red"));
const Cluster::ClusterData green(QUuid::createUuid(), QStringLiteral("green"));
const Cluster::ClusterData blue(QUuid::createUuid(), QStringLiteral("blue"));

// Searches all levels below the dialog. The result is null when no widget has both this name and
// this type, so renaming a widget in the form breaks the tests that look it up.
template<typename T>
T *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// What the local settings file holds, read past the in-memory overrides.
QVariant stored(const QString &key)
{
    // Without the flush, a value just set could be in memory only and the file would still show
    // the old state.
    Settings::instance()->flush();
    return QSettings(Settings::instance()->storeFile(Settings::LocalStore), QSettings::IniFormat).value(key);
}

} // namespace

Q_DECLARE_METATYPE(QList<Cluster::ClusterData>)

class TestLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Has to come before the first dialog, so that logins accepted here write to the temporary
        // directory and not to the user's own settings.
        Settings::setConfFile(m_home.filePath(QStringLiteral("login.conf")));
        // Both schemes are taken over, so a followed link is recorded and no browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    }

    void cleanupTestCase()
    {
        // The handlers point at m_urls, which goes away with the test object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }

    // Only the user and the links are reset. The settings file and its in-memory values carry
    // over, which is why the rows of remember() each have their own user.
    void init()
    {
        User::current() = Qorm::UserData();
        m_urls.opened.clear();
    }

    // The address is typed by the user or named by the server; the server-group box's tooltip
    // shows it as written.
    void addressToolTipAsWritten_data() { MarkupNames::addRows(); }

    void addressToolTipAsWritten()
    {
        QFETCH(QString, name);
        LoginDialog dialog;
        dialog.setAddress(name);
        // The edit field holds plain text, so it must give back the name unchanged; the tooltip
        // can be read as rich text, so it is checked by what it shows.
        QCOMPARE(child<QLineEdit>(&dialog, "address")->text(), name);
        VERIFY_SHOWN_AS_WRITTEN(child<QComboBox>(&dialog, "cluster")->toolTip(), name);
    }

    void form()
    {
        LoginDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Login"));
        QCOMPARE(dialog.size(), QSize(255, 250));
        for (const char *name : {"username", "password", "address"})
            QVERIFY2(!child<QLineEdit>(&dialog, name)->accessibleName().isEmpty(), name);
        QVERIFY(!child<QComboBox>(&dialog, "cluster")->accessibleName().isEmpty());
        QCOMPARE(child<QLineEdit>(&dialog, "password")->echoMode(), QLineEdit::Password);
        // The dialog is not shown in this test, so isVisible() would be false for every widget.
        // isHidden() tells whether the widget itself was hidden, which is what the form decides.
        QVERIFY(child<QLineEdit>(&dialog, "address")->isHidden());
        QVERIFY(child<QComboBox>(&dialog, "cluster")->isHidden());
        QVERIFY(!child<QComboBox>(&dialog, "cluster")->isEnabled());
        QVERIFY(child<QLabel>(&dialog, "download")->isHidden());
        QVERIFY(!child<QCheckBox>(&dialog, "remember_me")->isHidden());
        QCOMPARE(child<QLabel>(&dialog, "usernameLabel_2")->buddy(), child<QLineEdit>(&dialog, "username"));
        QCOMPARE(child<QLabel>(&dialog, "passwordLabel")->buddy(), child<QLineEdit>(&dialog, "password"));
    }

    void okStep_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("error");

        // With both fields empty the result is 2 and not 3: the user name is checked before the
        // password, and only the first missing one is reported.
        QTest::newRow("both empty: user first") << ""
                                                << "" << 2 << "username"
                                                << "Please enter a username";
        QTest::newRow("no password") << "grace"
                                     << "" << 3 << "password"
                                     << "Please enter a password";
        QTest::newRow("no user") << ""
                                 << "hunter2" << 2 << "username"
                                 << "Please enter a username";
        QTest::newRow("both") << "grace"
                              << "hunter2" << 0 << ""
                              << "";
    }

    // Clicks OK on a shown dialog and follows the result: 0 accepts and fills User::current(),
    // anything else keeps the dialog open with a message and puts the focus on the field to mend.
    void okStep()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(QString, focus);
        QFETCH(QString, error);
        LoginDialog dialog;
        dialog.setUsername(user);
        dialog.setPassword(password);
        dialog.show();
        // Keyboard focus needs a window that is really on screen; without this wait the focus
        // check below could run too early.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        // Starts after the dialog is shown, so the exact list compared below holds only what the
        // click causes.
        MessageCapture capture;
        QTest::mouseClick(dialog.button(QDialogButtonBox::Ok), Qt::LeftButton);
        QCOMPARE(int(dialog.loginResult()), result);
        QCOMPARE(accepted.count(), result == 0 ? 1 : 0);
        auto *message = child<QLabel>(&dialog, "message");
        if (result != 0) {
            QCOMPARE(message->text(), error);
            // The property is set along with the text and marks the message as an error.
            QCOMPARE(message->property("error").toBool(), true);
            QCOMPARE(capture.warnings(), QStringList {QStringLiteral("LoginDialog::setError: \"%1\"").arg(error)});
            auto *field = child<QLineEdit>(&dialog, qPrintable(focus));
            QTRY_VERIFY(field->hasFocus());
            QCOMPARE(field->selectedText(), field->text());
            QVERIFY(!dialog.isDone());
        } else {
            QCOMPARE(User::current().userName(), user);
            QCOMPARE(User::current().password(), password);
        }
        // Checked for the accepted row as well: a successful login must not log the password
        // either.
        QVERIFY(!capture.mentions(QStringLiteral("hunter2")));
    }

    // What the subclass's results do to the form.
    void resultReactions_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("addressShown");
        // Only result 1 brings out the address field, which form() shows to be hidden at first.
        // Results 7 and 8 name no field, so the focus is not checked for them.
        QTest::newRow("no connection") << 1 << "address" << true;
        QTest::newRow("bad user") << 2 << "username" << false;
        QTest::newRow("bad password") << 3 << "password" << false;
        QTest::newRow("releases do not fit") << 7 << "" << false;
        QTest::newRow("other failure") << 8 << "" << false;
    }

    void resultReactions()
    {
        QFETCH(int, result);
        QFETCH(QString, focus);
        QFETCH(bool, addressShown);
        // The class can be local because it adds no signals or slots and so needs no Q_OBJECT,
        // which moc does not accept in a local class.
        class Refusing : public LoginDialog
        {
        public:
            // Replaces the dialog's own check, so accept() meets the row's result even though user
            // name and password are both filled in.
            Qorm::LoginResult validate() override { return answer; }
            Qorm::LoginResult answer = Qorm::LoginDone;
        } dialog;
        dialog.answer = Qorm::LoginResult(result);
        dialog.setUsername(QStringLiteral("grace"));
        dialog.setPassword(QStringLiteral("hunter2"));
        dialog.setAddress(QStringLiteral("10.0.0.1"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.accept();
        QCOMPARE(int(dialog.loginResult()), result);
        // A refused login must leave the dialog open for another try.
        QVERIFY(dialog.isVisible());
        QCOMPARE(!child<QLineEdit>(&dialog, "address")->isHidden(), addressShown);
        if (!focus.isEmpty()) {
            auto *field = child<QLineEdit>(&dialog, qPrintable(focus));
            QTRY_VERIFY(field->hasFocus());
            // The field has text here, for example the user name for result 2, so this shows that
            // it is selected as a whole and typing replaces it.
            QCOMPARE(field->selectedText(), field->text());
        }
    }

    void clusters_data()
    {
        QTest::addColumn<QList<Cluster::ClusterData>>("first");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QList<Cluster::ClusterData>>("second");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("visible");

        using List = QList<Cluster::ClusterData>;
        // Index 1 of the first list is green. In the second list green sits at index 2, so keeping
        // the index would give red; the selection has to follow the UUID.
        QTest::newRow("kept by UUID in a new order")
            << List {red, green, blue} << 1 << List {blue, red, green} << "green" << true;
        // The UUID is green's, so the group stays selected and the new name is taken over from the
        // second list.
        QTest::newRow("kept though renamed")
            << List {red, green} << 1 << List {red, Cluster::ClusterData(green.uuid(), QStringLiteral("verde"))}
            << "verde" << true;
        // Blue was picked and is not in the second list, so the selection falls to the first
        // entry, red.
        QTest::newRow("gone: first") << List {red, green, blue} << 2 << List {red, green} << "red" << true;
        // Green is still offered here, yet with a single group there is nothing to choose: the box
        // is hidden and disabled, and cluster() has an empty name.
        QTest::newRow("one group: hidden, none") << List {red, green} << 1 << List {green} << "" << false;
        QTest::newRow("no group") << List {red, green} << 0 << List() << "" << false;
    }

    void clusters()
    {
        QFETCH(QList<Cluster::ClusterData>, first);
        QFETCH(int, pick);
        QFETCH(QList<Cluster::ClusterData>, second);
        QFETCH(QString, shown);
        QFETCH(bool, visible);
        CountingDialog dialog;
        dialog.setAvailableClusters(first);
        auto *box = child<QComboBox>(&dialog, "cluster");
        QVERIFY(!box->isHidden());
        box->setCurrentIndex(pick);
        // Taken after the pick, so reports from filling the box or from the pick itself do not
        // count. What follows must add none: a refreshed list is not a choice by the user, even
        // when the selected group has gone.
        const int reported = dialog.chosen.size();
        QCOMPARE(dialog.cluster(), first.at(pick));
        dialog.setAvailableClusters(second);
        QCOMPARE(dialog.chosen.size(), reported);
        QCOMPARE(dialog.cluster().name(), shown);
        QCOMPARE(!box->isHidden(), visible);
        QCOMPARE(box->isEnabled(), visible);
        QCOMPARE(!child<QLabel>(&dialog, "cluster_label")->isHidden(), visible);
    }

    // A group set by the program changes the selection silently, while a change in the box is
    // reported once.
    void clusterPicked()
    {
        CountingDialog dialog;
        dialog.setAvailableClusters({red, green, blue});
        dialog.setCluster(blue);
        QVERIFY(dialog.chosen.isEmpty());
        QCOMPARE(dialog.cluster(), blue);
        child<QComboBox>(&dialog, "cluster")->setCurrentIndex(0);
        QCOMPARE(dialog.chosen, QList<Cluster::ClusterData> {red});
        // This group has a new UUID and is not in the box, so the call leaves the selection where
        // it was, on red.
        dialog.setCluster(Cluster::ClusterData(QUuid::createUuid(), QStringLiteral("elsewhere")));
        QCOMPARE(dialog.cluster(), red);
    }

    void remember_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<bool>("remembered");

        // Each row its own user: the in-memory store of a row that does not remember keeps the
        // name for the rest of the process.
        QTest::newRow("checked") << "ada" << true << true << "ada" << true;
        QTest::newRow("unchecked") << "grace" << false << true << "" << false;
        // A tick in a box that is switched off does not count: the row must end like the unchecked
        // one.
        QTest::newRow("checked but disabled") << "alan" << true << false << "" << false;
    }

    void remember()
    {
        QFETCH(QString, user);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(QString, storedUser);
        QFETCH(bool, remembered);
        LoginDialog dialog;
        dialog.setUsername(user);
        dialog.setPassword(QStringLiteral("pw-") + user);
        child<QCheckBox>(&dialog, "remember_me")->setChecked(checked);
        // After setChecked, so the third row has a box that is ticked and then switched off.
        dialog.showRememberMe(enabled);
        dialog.accept();
        QCOMPARE(int(dialog.loginResult()), 0);
        // The first row leaves its user in the file, and the second expects none there: a login
        // that is not remembered also clears the name stored earlier.
        QCOMPARE(stored(QStringLiteral("username")).toString(), storedUser);
        // The file holds no password in any form; the keyring's side is tst_keyring's.
        QVERIFY(!stored(QStringLiteral("password")).isValid());
        QFile file(Settings::instance()->storeFile(Settings::LocalStore));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Read as raw bytes, so a password would be found under any key and in Base64 too.
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains(("pw-" + user).toUtf8()));
        QVERIFY(!bytes.contains(("pw-" + user).toUtf8().toBase64()));
        // A login that is not remembered still serves the running process: value() sees the
        // in-memory entries, which stored() bypasses.
        if (!remembered) {
            QCOMPARE(Settings::instance()->value(Settings::Key("username")).toString(), user);
            QCOMPARE(Settings::instance()->value(Settings::Key("password")).toString(), QStringLiteral("pw-") + user);
        }
    }

    // init() takes both fields from User::current() and ticks the box when there is a user to fill
    // in. The second dialog starts from a blank user and stays unticked.
    void rememberedUserFills()
    {
        User::current().setUserName(QStringLiteral("grace"));
        User::current().setPassword(QStringLiteral("hunter2"));
        LoginDialog dialog;
        dialog.init();
        QCOMPARE(dialog.username(), QStringLiteral("grace"));
        QCOMPARE(dialog.password(), QStringLiteral("hunter2"));
        QVERIFY(child<QCheckBox>(&dialog, "remember_me")->isChecked());
        User::current() = Qorm::UserData();
        LoginDialog empty;
        empty.init();
        QVERIFY(!child<QCheckBox>(&empty, "remember_me")->isChecked());
    }

    // Locking disables the user name but hides the password with its label and the remember box.
    // The box is disabled too, so both states have to come back when the lock is lifted.
    void lock()
    {
        LoginDialog dialog;
        dialog.lockCredentialsUI(true);
        QVERIFY(!child<QLineEdit>(&dialog, "username")->isEnabled());
        QVERIFY(child<QLineEdit>(&dialog, "password")->isHidden());
        QVERIFY(child<QLabel>(&dialog, "passwordLabel")->isHidden());
        QVERIFY(child<QCheckBox>(&dialog, "remember_me")->isHidden());
        QVERIFY(!child<QCheckBox>(&dialog, "remember_me")->isEnabled());
        dialog.lockCredentialsUI(false);
        QVERIFY(child<QLineEdit>(&dialog, "username")->isEnabled());
        QVERIFY(!child<QLineEdit>(&dialog, "password")->isHidden());
        QVERIFY(child<QCheckBox>(&dialog, "remember_me")->isEnabled());
    }

    void downloadLink_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");

        QTest::newRow("offer") << "Update available."
                               << "http://10.0.0.1/z.deb"
                               << "Update available. Click <a href=\"http://10.0.0.1/z.deb\" style=\"color: "
                                  "#ff6a00\">here</a> to download.";
        // The blank before "Click" is there even without a text, so the expected string starts
        // with one.
        QTest::newRow("empty text") << ""
                                    << "http://10.0.0.1/z.deb"
                                    << " Click <a href=\"http://10.0.0.1/z.deb\" style=\"color: #ff6a00\">here</a> to "
                                       "download.";
        // Text and address are both escaped. The quote in the address becomes &quot;, so it cannot
        // end the href attribute, and the img tag after it stays part of the address.
        QTest::newRow("markup escaped") << "<b>new</b>"
                                        << "http://10.0.0.1/\"><img src=x>"
                                        << "&lt;b&gt;new&lt;/b&gt; Click <a href=\"http://10.0.0.1/&quot;&gt;&lt;img "
                                           "src=x&gt;\" style=\"color: #ff6a00\">here</a> to download.";
    }

    void downloadLink()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(QString, shown);
        LoginDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setDownloadLink(text, url);
        auto *label = child<QLabel>(&dialog, "download");
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), shown);
        // The label must not open links itself: a click has to arrive as linkActivated, which
        // followedLink() relies on to end the dialog.
        QVERIFY(!label->openExternalLinks());
        QCOMPARE(label->toolTip(), QStringLiteral("<qt>%1</qt>").arg(url.toHtmlEscaped()));
        // An empty text and address take the offer back.
        dialog.setDownloadLink(QString(), QString());
        QVERIFY(label->isHidden());
    }

    void followedLink()
    {
        LoginDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.setDownloadLink(QStringLiteral("Update available."), QStringLiteral("http://10.0.0.1/z.deb"));
        // Emitting the label's signal stands for the click, so the test does not depend on where
        // the link is drawn.
        emit child<QLabel>(&dialog, "download")->linkActivated(QStringLiteral("http://10.0.0.1/z.deb"));
        QCOMPARE(m_urls.opened, QList<QUrl> {QUrl(QStringLiteral("http://10.0.0.1/z.deb"))});
        // Following the link ends the dialog with a result of its own, so the caller can tell it
        // from a login and from a plain cancel.
        QCOMPARE(int(dialog.loginResult()), 9);
        QCOMPARE(finished.count(), 1);
        // The argument of finished() is 0, QDialog::Rejected: the dialog closes without counting
        // as accepted.
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QVERIFY(!dialog.isVisible());
    }

    void buildText_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("release") << "release"
                                 << "";
        // The build type may come with its quotes; they are dropped before it is compared with
        // "release".
        QTest::newRow("quoted release") << "\"release\""
                                        << "";
        QTest::newRow("debug") << "debug"
                               << " - debug";
        QTest::newRow("release candidate") << "release candidate"
                                           << " - release candidate";
    }

    void buildText()
    {
        QFETCH(QString, type);
        QFETCH(QString, suffix);
        const QDateTime time(QDate(2026, 3, 7), QTime(9, 30));
        // Formatted with the system locale, so the expected text fits whatever locale the test
        // runs under.
        const QString date = QLocale::system().toString(time.date(), QLocale::ShortFormat);
        // The blank before the suffix is always there. A release therefore ends in one blank after
        // the day, and a debug build has two blanks before its dash, as its suffix starts with
        // one.
        QCOMPARE(LoginDialog::buildText(Version(2026, 1), QStringLiteral("20260307.093000.abc1234"), time, type),
            QStringLiteral("2026.1 (20260307.093000.abc1234) - %1 %2").arg(date, suffix));
    }

private:
    // Deleted with its contents when the test object goes, so it has to live as long as the
    // settings file is in use.
    QTemporaryDir m_home;
    RecordingUrlHandler m_urls;
};

QTEST_MAIN(TestLoginDialog)
#include "tst_login_dialog.moc"
