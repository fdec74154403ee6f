// The AAF import road in real windows, against qorm-standin on 127.0.0.1. No window of the
// program hosts the project browser, so a window of the test does: in a child of this test the
// start-up's own run logs in as the demo user, and once the main window is up the child opens
// the host window with the project browser. There the user lists all projects, opens the demo
// project, drops one of the stand-in's AAF files on it (as a file manager drops it on the project
// view), names a new folder in the import dialog that opens, imports and closes the dialog with
// Done, then opens the new folder, which shows under the project without a second pick and lists
// the new sequence. The host
// window's picture is kept in the build folder; the metadata stand-in holds the folder, the
// sequence and its entry in the folder.
#include "LoginDriver.h"
#include "PrivateHome.h"
#include "RealWindows.h"
#include "Road.h"
#include "StandInPorts.h"

#include "app/zuredi/Startup.h"
#include "ui/aafdialog/AafImportDialog.h"
#include "ui/projects/ProjectBrowser.h"
#include "ui/projects/ProjectView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const char ChildArgument[] = "--aafroad-child";
// The AAF file the road drops, from the stand-in's state folder.
const char FileVariable[] = "ZUREDI_AAFROAD_FILE";
const char ProjectName[] = "Demo Project";
const char FolderName[] = "AAF cuts";
// The sequence the stand-in's reading of interview.aaf holds.
const char SequenceName[] = "Edit";

// The road in the host window, one step after another as the windows get there; each step says
// what it saw on stdout. Clicks that open a dialog are sent from an event of their own, since
// the dialog runs its own event loop, in which the next steps go on.
class AafRoad : public QObject
{
public:
    AafRoad(QMainWindow *main, const QString &screenshot)
        : QObject(main)
        , m_main(main)
        , m_screenshot(screenshot)
        , m_file(qEnvironmentVariable(FileVariable))
    {
        m_steps = {
            [this] { return openHost(); },
            [this] { return chooseInCombo(-1); },
            [this] { return rowListed(QModelIndex(), QLatin1String(ProjectName)).isValid(); },
            [this] { return openRow(QModelIndex(), QLatin1String(ProjectName)); },
            [this] { return dropFile(); },
            [this] { return dialogRead(); },
            [this] { return nameFolder(); },
            [this] { return pressOk(QStringLiteral("Import")); },
            [this] { return importDone(); },
            [this] { return pressOk(QStringLiteral("Done")); },
            [this] { return !importDialog(); },
            // The project stays as it was when the file was dropped: the folder shows under it.
            [this] { return openRow(projectRow(), QLatin1String(FolderName)); },
            [this] { return sequenceListed(); },
            [this] {
                m_poll.stop();
                const bool kept = m_host->grab().save(m_screenshot);
                LoginDriver::say(QStringLiteral("picture: %1").arg(kept ? m_screenshot : QStringLiteral("none")));
                m_host->close();
                LoginDriver::keepPictureAndClose(m_main, QString());
                return true;
            },
        };
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (m_step < m_steps.size() && m_steps.at(m_step)())
                ++m_step;
        });
        m_poll.start(20);
    }

private:
    bool openHost()
    {
        m_host = std::make_unique<QMainWindow>();
        m_host->setWindowTitle(QStringLiteral("Projects"));
        m_browser = new ProjectBrowser(m_host.get());
        m_host->setCentralWidget(m_browser);
        m_host->resize(520, 560);
        m_host->show();
        LoginDriver::say(QStringLiteral("host shown"));
        return true;
    }

    QComboBox *combo() const { return m_browser->findChild<QComboBox *>(QStringLiteral("projectsComboBox")); }

    // The combo stepped with the arrow keys to the entry of that id (-1: all projects); true once
    // it is there.
    bool chooseInCombo(int id)
    {
        QComboBox *box = combo();
        const int wanted = box->findData(id, Qt::UserRole, Qt::MatchExactly);
        if (wanted < 0)
            return false;
        if (box->currentIndex() == wanted)
            return true;
        if (!m_host->isActiveWindow()) {
            m_host->raise();
            m_host->activateWindow();
            return false;
        }
        box->setFocus();
        QTest::keyClick(box, box->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        return false;
    }

    QModelIndex rowListed(const QModelIndex &parent, const QString &name) const
    {
        ProjectView *view = m_browser->projectView();
        const QModelIndex under = parent.isValid() ? parent : view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(under); ++row) {
            const QModelIndex index = view->model()->index(row, 0, under);
            if (index.data().toString() == name)
                return index;
        }
        return QModelIndex();
    }

    // The file dropped on the project's row, as a drag from a file manager arrives: enter, move
    // and drop on the view's viewport.
    bool dropFile()
    {
        ProjectView *view = m_browser->projectView();
        const QModelIndex project = rowListed(QModelIndex(), QLatin1String(ProjectName));
        view->scrollTo(project);
        const QPoint point = view->visualRect(project).center();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(m_file)});
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &drop);
        LoginDriver::say(QStringLiteral("dropped: %1 %2")
                             .arg(QFileInfo(m_file).fileName(),
                                 drop.isAccepted() ? QStringLiteral("accepted") : QStringLiteral("refused")));
        return true;
    }

    AafImportDialog *importDialog() const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = dynamic_cast<AafImportDialog *>(widget);
            if (dialog && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    QPushButton *okButton() const { return importDialog()->findChild<QPushButton *>(QStringLiteral("ok_button")); }

    // The summary is up once the dialog lets the user import.
    bool dialogRead()
    {
        AafImportDialog *dialog = importDialog();
        if (!dialog || !okButton()->isEnabled() || okButton()->text() != QLatin1String("Import"))
            return false;
        LoginDriver::say(QStringLiteral("dialog: %1").arg(dialog->windowTitle()));
        return true;
    }

    // "Create New" ticked and the folder's name typed, as a user does.
    bool nameFolder()
    {
        AafImportDialog *dialog = importDialog();
        if (!dialog->isActiveWindow()) {
            dialog->activateWindow();
            return false;
        }
        auto *create = dialog->findChild<QCheckBox *>(QStringLiteral("newfolder_checkBox"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("folder_lineEdit"));
        if (!create->isChecked()) {
            RealWindows::click(create, QPoint(8, create->height() / 2));
            return false;
        }
        if (!name->isEnabled())
            return false;
        if (!name->hasFocus()) {
            RealWindows::click(name);
            return false;
        }
        name->selectAll();
        RealWindows::type(dialog, QLatin1String(FolderName));
        LoginDriver::say(QStringLiteral("folder: %1").arg(name->text()));
        return true;
    }

    bool pressOk(const QString &text)
    {
        AafImportDialog *dialog = importDialog();
        if (!dialog)
            return false;
        QPushButton *button = okButton();
        if (button->text() != text || !button->isEnabled())
            return false;
        LoginDriver::say(QStringLiteral("button: %1").arg(text));
        QTimer::singleShot(0, button, [button] { RealWindows::click(button); });
        return true;
    }

    bool importDone()
    {
        AafImportDialog *dialog = importDialog();
        if (!dialog || okButton()->text() != QLatin1String("Done"))
            return false;
        LoginDriver::say(
            QStringLiteral("end: %1").arg(dialog->findChild<QLabel *>(QStringLiteral("progress_label"))->text()));
        return true;
    }

    QModelIndex projectRow() const { return rowListed(QModelIndex(), QLatin1String(ProjectName)); }

    // The row clicked, then opened with the Right key.
    bool openRow(const QModelIndex &parent, const QString &name)
    {
        ProjectView *view = m_browser->projectView();
        const QModelIndex row = rowListed(parent, name);
        if (!row.isValid())
            return false;
        if (view->isExpanded(row))
            return true;
        if (view->currentIndex() != row) {
            view->scrollTo(row);
            RealWindows::click(view->viewport(), view->visualRect(row).center());
            return false;
        }
        QTest::keyClick(m_host->windowHandle(), Qt::Key_Right);
        return false;
    }

    bool sequenceListed()
    {
        const QModelIndex folder = rowListed(projectRow(), QLatin1String(FolderName));
        if (!rowListed(folder, QLatin1String(SequenceName)).isValid())
            return false;
        LoginDriver::say(QStringLiteral("listed: %1 / %2").arg(folder.data().toString(), QLatin1String(SequenceName)));
        return true;
    }

    QMainWindow *m_main;
    const QString m_screenshot;
    const QString m_file;
    std::unique_ptr<QMainWindow> m_host;
    ProjectBrowser *m_browser = nullptr;
    QList<std::function<bool()>> m_steps;
    int m_step = 0;
    QTimer m_poll;
};

// The child: the program's run with the real login dialog, then the road, against the stand-in
// on the ports of argv[3].
int runChild(int argc, char **argv)
{
    const QString screenshot = QString::fromLocal8Bit(argv[2]);
    if (!Road::useStandInPorts(argv[3]))
        return 2;
    std::vector<char *> arguments = Road::programArguments(argc, argv, 4);
    int count = int(arguments.size()) - 1;
    Startup::setLoginDialog([screenshot] {
        Road::applyStandInIngestPorts();
        LoginDriver::driveLogin(QString(), [screenshot](QMainWindow *window) { new AafRoad(window, screenshot); });
        return Startup::runZurediLoginDialog();
    });
    return Startup::run(count, arguments.data());
}

} // namespace

class TestAafRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void droppedFileIsImportedIntoTheProject();

private:
    QVariantList inspect(const QString &path);

    QTemporaryDir m_state;
    Road::StandInRun m_standin;
    QNetworkAccessManager m_network;
};

void TestAafRoad::initTestCase()
{
    QVERIFY(m_state.isValid());
    const QString why
        = m_standin.start(QStringLiteral(QORM_STANDIN), m_state.filePath(QStringLiteral("stack")), 300000);
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void TestAafRoad::cleanupTestCase()
{
    m_standin.stop();
}

QVariantList TestAafRoad::inspect(const QString &path)
{
    std::unique_ptr<QNetworkReply> reply(m_network.get(QNetworkRequest(QUrl(m_standin.inspection + path))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(10000))
        return {};
    return QJsonDocument::fromJson(reply->readAll()).toVariant().toList();
}

void TestAafRoad::droppedFileIsImportedIntoTheProject()
{
    const QString file = m_state.filePath(QStringLiteral("stack/aaf/interview.aaf"));
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    const QString screenshot = m_state.filePath(QStringLiteral("zuredi-aafroad.png"));

    QTemporaryDir home;
    Road::DrivenChild child;
    QProcessEnvironment environment = privateHomeEnvironment(home);
    environment.insert(QStringLiteral("ZUREDI_TRUSTED_CERTIFICATES"), m_standin.certificate);
    environment.insert(QLatin1String(FileVariable), file);
    child.process.setProcessEnvironment(environment);
    child.process.start(QCoreApplication::applicationFilePath(),
        {QLatin1String(ChildArgument), screenshot, m_standin.ports.toList(), QStringLiteral("-admin"),
            QStringLiteral("127.0.0.1")});
    const auto keep = qScopeGuard([&] {
        const QString kept = QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QFileInfo(screenshot).fileName());
        QFile::remove(kept);
        QFile::copy(screenshot, kept);
        if (QTest::currentTestFailed()) {
            QFile story(QDir(QStringLiteral(SCREENSHOT_DIR)).filePath(QStringLiteral("zuredi-aafroad-stderr.log")));
            if (story.open(QIODevice::WriteOnly)) {
                story.write(child.errors.toUtf8() + child.process.readAllStandardError());
                story.write(QJsonDocument::fromVariant(inspect(QStringLiteral("/metadata/requests"))).toJson());
            }
        }
    });

    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("host shown")) || child.ended(), child.report().constData(), 240000);
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("dropped: ")) || child.ended(), child.report().constData(), 60000);
    QCOMPARE(child.line(QStringLiteral("dropped: ")), QStringLiteral("interview.aaf accepted"));
    // The drop opens the dialog, whose reading the metadata stand-in answers.
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("dialog: ")) || child.ended(), child.report().constData(), 60000);
    QTRY_VERIFY2_WITH_TIMEOUT(child.said(QStringLiteral("end: ")) || child.ended(), child.report().constData(), 60000);
    QCOMPARE(child.line(QStringLiteral("folder: ")), QLatin1String(FolderName));
    QCOMPARE(child.line(QStringLiteral("end: ")), QStringLiteral("Finished import of %1").arg(file));
    QTRY_VERIFY2_WITH_TIMEOUT(
        child.said(QStringLiteral("listed: ")) || child.ended(), child.report().constData(), 60000);
    QCOMPARE(child.line(QStringLiteral("listed: ")), QStringLiteral("%1 / %2").arg(FolderName, SequenceName));
    QTRY_VERIFY2_WITH_TIMEOUT(child.ended(), child.report().constData(), 60000);
    QVERIFY2(child.process.exitStatus() == QProcess::NormalExit && child.process.exitCode() == 0,
        child.report().constData());

    // The host window's picture: its size, and more than a few colours on it.
    QCOMPARE(child.line(QStringLiteral("picture: ")), screenshot);
    const QImage shot(screenshot);
    QVERIFY(!shot.isNull());
    QVERIFY2(shot.width() >= 520 && shot.height() >= 560,
        qPrintable(QStringLiteral("%1x%2").arg(shot.width()).arg(shot.height())));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    }
    QVERIFY2(colours.size() > 3, "the window is blank");

    // What the metadata stand-in holds: the folder in the project, the sequence in the folder and
    // the sequence's entry there.
    int folderId = 0;
    for (const QVariant &item : inspect(QStringLiteral("/metadata/records/project_folders"))) {
        const QVariantMap folder = item.toMap();
        if (folder.value(QStringLiteral("name")).toString() == QLatin1String(FolderName)) {
            QCOMPARE(folder.value(QStringLiteral("project_id")).toInt(), 1);
            folderId = folder.value(QStringLiteral("project_folder_id")).toInt();
        }
    }
    QVERIFY(folderId > 0);
    int sequenceId = 0;
    for (const QVariant &item : inspect(QStringLiteral("/metadata/records/sequences"))) {
        const QVariantMap sequence = item.toMap();
        if (sequence.value(QStringLiteral("name")).toString() == QLatin1String(SequenceName)) {
            QCOMPARE(sequence.value(QStringLiteral("project_folder_id")).toInt(), folderId);
            QCOMPARE(sequence.value(QStringLiteral("project_id")).toInt(), 1);
            sequenceId = sequence.value(QStringLiteral("sequence_id")).toInt();
        }
    }
    QVERIFY(sequenceId > 0);
    QStringList entries;
    for (const QVariant &item : inspect(QStringLiteral("/metadata/records/project_entries"))) {
        const QVariantMap entry = item.toMap();
        if (entry.value(QStringLiteral("sequence_id")).toInt() == sequenceId)
            entries << QStringLiteral("%1 %2")
                           .arg(entry.value(QStringLiteral("project_id")).toInt())
                           .arg(entry.value(QStringLiteral("parent_folder_id")).toInt());
    }
    QCOMPARE(entries, QStringList {QStringLiteral("1 %1").arg(folderId)});
    // The file's bytes went whole to the reading and to the sequence.
    QByteArray bytes;
    {
        QFile aaf(file);
        QVERIFY(aaf.open(QIODevice::ReadOnly));
        bytes = aaf.readAll();
    }
    QStringList sent;
    for (const QVariant &item : inspect(QStringLiteral("/metadata/requests"))) {
        const QVariantMap request = item.toMap();
        if (request.value(QStringLiteral("body")).toByteArray() == bytes)
            sent << request.value(QStringLiteral("method")).toString() + QLatin1Char(' ')
                    + request.value(QStringLiteral("path")).toString();
    }
    QVERIFY2(sent.contains(QStringLiteral("GET /aaf/")), qPrintable(sent.join(QLatin1Char('\n'))));
}

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], ChildArgument) == 0)
        return runChild(argc, argv);
    QCoreApplication application(argc, argv);
    TestAafRoad test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_aafroad.moc"
