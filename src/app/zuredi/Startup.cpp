#include "app/zuredi/Startup.h"
#include "LibraryLogging.h"

#include "app/mainwindow/Zuredi.h"
#include "app/zuredi/ZurediLoginDialog.h"
#include "database/core/Connection.h"
#include "database/core/DatabaseUtil.h"
#include "database/core/SchemaVersion.h"
#include "database/mediaspaces/MediaSpace.h"
#include "database/settings/SettingsStore.h"
#include "database/settings/UnstoredSettings.h"
#include "ingest/previews/LivePreviewPlayers.h"
#include "ingest/servers/Servers.h"
#include "interchange/assetio/LogReaderRegistration.h"
#include "interchange/assetio/SidecarReaderRegistration.h"
#include "interchange/devices/Device.h"
#include "interchange/nle/NLE.h"
#include "media/core/AspectRatio.h"
#include "media/core/FrameRate.h"
#include "media/registration/MediaReading.h"
#include "model/assetlookups/SqlAssetDatabaseLookups.h"
#include "model/assets/AssetDataGenerator.h"
#include "model/assets/AssetRegister.h"
#include "model/dragexport/DragUtil.h"
#include "model/markers/MarkersMessageHandler.h"
#include "model/messages/FileMessageHandler.h"
#include "model/messages/SequenceMessageHandler.h"
#include "model/search/SearchThread.h"
#include "model/sequences/SpaceStructures.h"
#include "model/storage/StorageServer.h"
#include "model/users/User.h"
#include "playback/audio/OpenAlSystem.h"
#include "playback/cache/ProxyFileCache.h"
#include "services/iingest/IngestDirectoryClient.h"
#include "services/monitor/AMQPServiceMonitor.h"
#include "services/monitor/ServiceMonitor.h"
#include "ui/aafdialog/AafImportDialog.h"
#include "ui/application/Application.h"
#include "ui/dragfiles/DragExport.h"
#include "ui/dragfiles/ServiceAafData.h"
#include "ui/projects/ProjectModel.h"
#include "ui/resources/KitResources.h"
#include "ui/sessions/AdminServer.h"
#include "ui/sessions/KebServer.h"
#include "ui/style/SplashScreen.h"
#include "ui/style/VelmorantStyle.h"
#include "util/app/Build.h"
#include "util/app/CommandLineParser.h"
#include "util/core/ResourceData.h"
#include "util/http/EnvironmentCertificates.h"
#include "util/logging/Log.h"
#include "util/rest/JSONClient.h"
#include "util/settings/Settings.h"
#include "util/startup/DisplayBreak.h"
#include "util/startup/SessionBus.h"
#include "util/thread/BackgroundCall.h"
#include "util/thread/WaitNotes.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QDrag>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPushButton>
#include <QResource>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace Startup {

namespace {

// The end after the close: from the user's answer to the close's box (or the close itself when it
// asked nothing), what is still to be kept (the log entries' journal as the window goes, the
// settings not stored yet and the local settings file at the settings' shut-down) and threads
// still waiting on a server or the database (a connect under way, which nothing cuts short, or a
// statement on a stopped server) hold the process up no longer than this. The process then ends
// at once, naming what it still waited on, without the static destructors such a thread may
// still use.
constexpr int EndAfterAnswerMs = 2500;
// What the background work still running at the end gets.
constexpr int BackgroundEndWaitMs = 500;
// What the log's last line and its archiving get once the end clock has run out.
constexpr int EndLogWaitMs = 500;
// What they get when the display connection has broken: no window waits on them then, and a
// disk that does not answer holds the end no longer.
constexpr int DisplayBreakLogWaitMs = 5000;

struct EndClock
{
    std::mutex mutex;
    bool started = false;
    std::atomic<int> exitCode {0};
};

std::atomic<void (*)(int)> s_endsAtOnce {nullptr};

void tellEndAtOnce(int result)
{
    if (void (*told)(int) = s_endsAtOnce.exchange(nullptr))
        told(result);
}

// Never freed: the clock runs on while the program's statics go.
EndClock *makeEndClock()
{
    return new EndClock;
}

// From now; a clock started once runs on.
void startEndClock(EndClock *clock)
{
    {
        std::lock_guard<std::mutex> lock(clock->mutex);
        if (clock->started)
            return;
        clock->started = true;
    }
    std::thread([clock] {
        pthread_setname_np(pthread_self(), "EndClock");
        std::this_thread::sleep_for(std::chrono::milliseconds(EndAfterAnswerMs));
        // Qt's logging may be gone by now.
        const std::string waits = Thread::waitsUnderWayText();
        const std::string line = "Zuredi: the end still waits on "
            + (waits.empty() ? "a server or the database" : waits) + "; the program ends now\n";
        (void)!::write(STDERR_FILENO, line.data(), line.size());
        // The log says so too, and is archived as at any end.
        closeLogAtOnce(QString::fromStdString(line).trimmed(), EndLogWaitMs);
        tellEndAtOnce(clock->exitCode.load());
        ::_exit(clock->exitCode.load());
    }).detach();
}

const Settings::Key RegionFrameRate("region-framerate");
const Settings::Key Logging("logging");
const Settings::Key AspectRatio("playback/display-aspect-ratio");
const Settings::Key IngestPort("ingest-qrpc-port");
const Settings::Key AdminPort("admin-qrpc-port");
// The REST ports of the ingest, Tovax and transcode servers and of the device-control service.
const Settings::Key IngestRestPort("ingest-rest-port");
const Settings::Key TovaxRestPort("tovax-rest-port");
const Settings::Key TranscodeRestPort("transcode-rest-port");
const Settings::Key DeviceControlRestPort("devicecontrol-rest-port");
const Settings::Key ClientId("client-id");
const Settings::Key UserName("username");
const Settings::Key LaunchTime("launch-time");
const Settings::Key DragAnamorphic("fcp-drag-anamorphic");
const Settings::Key FcpVersion("fcp-version-nle");
const Settings::Key DragGroup("drag-group");

const QString ResetOption = QStringLiteral("reset");
const QString DebugQueryOption = QStringLiteral("debug-query");

LoginDialog &loginDialog()
{
    static LoginDialog run;
    return run;
}

// The bytes up to the first zero byte, as Latin-1.
QString styleSheet(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    const QByteArray data = getResourceData(resource);
    return QString::fromLatin1(data.constData(), int(qstrnlen(data.constData(), uint(data.size()))));
}

void processCommandLineOptions()
{
    if (CommandLineParser::instance()->isOptionSet(DebugQueryOption))
        Database::Util::enableQueryLogging(true);
}

void initSplashScreen()
{
    SplashScreen *splash = SplashScreen::instance();
    splash->setPixmap(QPixmap(QStringLiteral(":/zuredi/splash/splashscreen")));
    splash->setUpperTextColor(QColor(29, 29, 29));
    splash->setLowerTextColor(QColor(188, 188, 188));
    splash->setProgressColors(QColor(157, 0, 17), QColor(251, 0, 0));
    splash->setVersion(Build::releaseID().toString(Version::All));
    splash->setBuild(Build::buildID());
    splash->setTimeToLaunch(Settings::instance()->value(LaunchTime, 3000, Settings::LocalStore).toInt());
    splash->setWaterMark(Build::buildType());
}

void splashMessage(const QString &message)
{
    if (SplashScreen *splash = SplashScreen::instance())
        splash->setMessage(message);
}

} // namespace

void setEndsAtOnce(void (*told)(int result))
{
    s_endsAtOnce = told;
}

void setLoginDialog(LoginDialog run)
{
    loginDialog() = std::move(run);
}

int runZurediLoginDialog()
{
    ZurediLoginDialog dialog;
    dialog.setWindowTitle(QCoreApplication::translate("Startup", "Login - QORM Zuredi"));
    return dialog.exec();
}

void initCommandLineParser()
{
    CommandLineParser::addOption(ResetOption, QStringLiteral("Restores default settings"));
    CommandLineParser::addOption(DebugQueryOption, QStringLiteral("Enable MySQL query logging "));
}

void initSettings()
{
    Settings::addDefaultValue(RegionFrameRate, Media::FrameRate(Media::FrameRate::Rate25).toRationalString());
    Settings::addDefaultValue(Logging, false);
    Settings::addDefaultValue(AspectRatio, QVariant::fromValue(Media::AspectRatio()));
    Settings::addDefaultValue(IngestPort, 12110);
    Settings::addDefaultValue(AdminPort, 12100);
    Settings::addDefaultValue(IngestRestPort, 12114);
    Settings::addDefaultValue(TovaxRestPort, 12111);
    Settings::addDefaultValue(TranscodeRestPort, 12184);
    Settings::addDefaultValue(DeviceControlRestPort, 12284);
    if (Settings::instance()->value(ClientId).toString().isEmpty())
        Settings::instance()->setOwnValue(ClientId, QUuid::createUuid().toString(QUuid::WithBraces));
}

namespace {

struct DatabaseCheck
{
    QString warning; // empty: the schema fits
    bool settings = false;
};

// What the database step's worker tells the GUI thread, which looks every few milliseconds.
struct DatabaseStep
{
    std::mutex mutex;
    const QThread *thread = nullptr; // the worker's, once it runs
    QString message; // the latest splash message, empty once shown
    QList<DatabaseCheck> checks;
    std::unique_ptr<Qorm::SettingsStore> store; // loaded on the worker when the settings check passed
    bool done = false;
    bool abandoned = false;
};

// What the start went on without: the database server and why each of its databases failed.
struct DatabaseOutage
{
    ServiceDetails details;
    QStringList warnings;
};
DatabaseOutage s_outage;

void runDatabaseChecks(const std::shared_ptr<DatabaseStep> &step, const ServiceDetails &details, const QString &root)
{
    struct Database
    {
        const char *name;
        const char *message;
        const char *title;
        const char *warning;
    };
    static const Database databases[] = {
        {"velmorant", "Initializing File Database connection...", "File Database error",
            "Database connection failed. No logging available"},
        {"qorm_custom", "Initializing Custom MetaData Database connection...", "Custom MetaData Database error",
            "Database connection failed. No custom metadata available"},
        {"settings", "Initializing Settings Database connection...", "Settings Database error",
            "Settings Database connection failed. No centralised settings available"},
    };
    {
        std::lock_guard<std::mutex> lock(step->mutex);
        step->thread = QThread::currentThread();
    }
    QList<DatabaseCheck> checks;
    std::unique_ptr<Qorm::SettingsStore> store;
    // The three schemas share the thread's one connection: when it cannot be opened, the others
    // are not waited for again.
    QString unreachable;
    for (const Database &database : databases) {
        {
            std::lock_guard<std::mutex> lock(step->mutex);
            if (step->abandoned)
                break;
            step->message = QCoreApplication::translate("Startup", database.message);
        }
        const QString name = QLatin1String(database.name);
        ::Database::Connection *connection = ::Database::Connection::instance(name);
        connection->setHost(details.address);
        connection->setPort(details.port);
        connection->setUsername(details.username);
        connection->setPassword(details.password);
        ::Database::CheckResult check(::Database::Connection::ConnectionFailed, unreachable);
        if (unreachable.isEmpty())
            check = ::Database::checkSchemaVersion(name);
        if (!check.isOK() && !connection->connected() && unreachable.isEmpty())
            unreachable = check.message.isEmpty() ? connection->lastError() : check.message;
        DatabaseCheck result;
        result.settings = name == QLatin1String("settings");
        if (!check.isOK()) {
            const QString title = QCoreApplication::translate("Startup", database.title);
            result.warning = check.message.isEmpty() ? title : QStringLiteral("%1: %2").arg(title, check.message);
            qCWarning(lcLibrary) << database.warning;
        } else if (result.settings) {
            // Its first load waits on the server: here, not on the GUI thread.
            store = std::make_unique<Qorm::SettingsStore>();
            // What the user changes while the database does not take it is kept on this computer
            // until it does, over the program's end too.
            store->keepUnstoredIn(Qorm::UnstoredSettings::defaultPath());
            store->init(root);
        }
        checks << result;
    }
    std::lock_guard<std::mutex> lock(step->mutex);
    step->checks = checks;
    step->store = std::move(store);
    step->done = true;
    if (step->abandoned && step->store) {
        step->store->shutdown();
        step->store.reset();
    }
    step->thread = nullptr;
}

// What the start waits on: the database server, or what the database step's worker says it waits
// on (another Zuredi's lock of the settings kept on this computer).
QString databaseWaitText(const ServiceDetails &details, const QStringList &waits)
{
    if (!waits.isEmpty())
        return QCoreApplication::translate(
            "Startup", "Waiting for %1. Zuredi goes on without waiting after %2 s, or you can quit now.")
            .arg(waits.join(QStringLiteral("; ")))
            .arg(Qorm::SettingUpdateThreadManager::startLockWaitMs / 1000);
    return QCoreApplication::translate("Startup",
        "Waiting for the database server at %1:%2. It does not answer yet; Zuredi gives up after %3 s "
        "and starts without it, or you can quit now.")
        .arg(details.address.toString())
        .arg(details.port)
        .arg(::Database::Connection::connectTimeoutSeconds);
}

// The box that names what the start waits for, with the way out.
QMessageBox *databaseWaitBox(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, QCoreApplication::translate("Startup", "QORM Zuredi"), text);
    box->setObjectName(QStringLiteral("databaseWaitBox"));
    QPushButton *quit = box->addButton(QCoreApplication::translate("Startup", "Quit"), QMessageBox::RejectRole);
    quit->setObjectName(QStringLiteral("quitButton"));
    box->setEscapeButton(quit);
    box->setWindowModality(Qt::NonModal);
    return box;
}

// The checks' outcome: the settings store of a passed check installed; the failed checks' texts.
QStringList takeDatabaseChecks(DatabaseStep &step)
{
    QStringList warnings;
    for (const DatabaseCheck &check : qAsConst(step.checks)) {
        if (!check.warning.isEmpty()) {
            warnings << check.warning;
            continue;
        }
        if (check.settings && step.store) {
            qCDebug(lcLibrary) << "Using Database for storage of Settings";
            Settings::instance()->setStore(Settings::DatabaseStore, step.store.release());
            Settings::instance()->setDefaultStoreType(Settings::DatabaseStore);
        }
    }
    return warnings;
}

QString outageNotice(const DatabaseOutage &outage)
{
    QStringList reasons;
    for (QString warning : outage.warnings) {
        while (warning.endsWith(QLatin1Char('.')))
            warning.chop(1);
        reasons << warning;
    }
    return QCoreApplication::translate(
        "Startup", "Zuredi went on without the database server at %1:%2: %3. This line goes once the server answers.")
        .arg(outage.details.address.toString())
        .arg(outage.details.port)
        .arg(reasons.join(QStringLiteral("; ")));
}

// The databases the start went on without, said at the window's foot until their server answers:
// its greeting is listened for every 10 s on a worker (quietly, as a silent server is no news),
// then the checks of the start run again there, and what passes is taken up as at the start.
class DatabaseWatch : public QObject
{
public:
    DatabaseWatch(Zuredi *window, const DatabaseOutage &outage, const QString &root)
        : m_window(window)
        , m_outage(outage)
        , m_root(root)
    {
        m_window->setNotice(QStringLiteral("database"), outageNotice(m_outage));
        connect(&m_timer, &QTimer::timeout, this, &DatabaseWatch::probe);
        m_timer.start(probeIntervalMs);
    }
    ~DatabaseWatch() override
    {
        // A check still running shuts down the store it makes.
        if (m_step) {
            std::lock_guard<std::mutex> lock(m_step->mutex);
            m_step->abandoned = true;
        }
    }

    static constexpr int probeIntervalMs = 10000;

private:
    void probe()
    {
        if (m_running)
            return;
        m_running = true;
        auto step = std::make_shared<DatabaseStep>();
        m_step = step;
        const ServiceDetails details = m_outage.details;
        const QString root = m_root;
        auto *watcher = new QFutureWatcher<bool>(this);
        connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher, step] {
            watcher->deleteLater();
            m_running = false;
            if (!watcher->result())
                return;
            m_timer.stop();
            m_step.reset();
            std::lock_guard<std::mutex> lock(step->mutex);
            m_outage.warnings = takeDatabaseChecks(*step);
            if (m_outage.warnings.isEmpty()) {
                qCInfo(lcLibrary).noquote() << QStringLiteral("Startup: the database server at %1:%2 answers")
                                                   .arg(m_outage.details.address.toString())
                                                   .arg(m_outage.details.port);
                m_window->setNotice(QStringLiteral("database"), QString());
            } else {
                // A server that answers with databases that do not fit is not asked again.
                m_window->setNotice(QStringLiteral("database"), outageNotice(m_outage));
            }
        });
        watcher->setFuture(QtConcurrent::run(Thread::backgroundPool(), [details, root, step] {
            QTcpSocket socket;
            socket.connectToHost(details.address, details.port);
            const bool greets = socket.waitForConnected(greetingWaitMs) && socket.waitForReadyRead(greetingWaitMs);
            socket.abort();
            if (!greets)
                return false;
            runDatabaseChecks(step, details, root);
            return true;
        }));
    }

    static constexpr int greetingWaitMs = 3000;

    Zuredi *m_window;
    DatabaseOutage m_outage;
    const QString m_root;
    QTimer m_timer;
    bool m_running = false;
    std::shared_ptr<DatabaseStep> m_step;
};

// A close of the main window that comes inside a loop above the program's own that is no dialog's
// or menu's, a drag's (the window manager's close while a drag is held): closing there would take
// the widgets from under that loop, the view whose drag it is among them, and the drag would never
// end. The drag is given up and the window closes once that loop has returned.
class CloseOutsideNestedLoops : public QObject
{
public:
    explicit CloseOutsideNestedLoops(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window || event->type() != QEvent::Close || QThread::currentThread()->loopLevel() <= 1
            || QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return false;
        qCInfo(lcLibrary) << "Startup: the window is closed during a drag: it closes once the drag has ended";
        event->ignore();
        QDrag::cancel();
        // Looked at again a little later, without spinning should the loop still run then.
        QTimer::singleShot(20, m_window, [window = m_window] { window->close(); });
        return true;
    }

private:
    QWidget *const m_window;
};

} // namespace

bool initDatabaseConnection()
{
    // The start-up waits here for the servers, but the GUI thread does not: the splash keeps
    // painting while the admin server is asked and the schemas are checked on a worker (the
    // login is process-wide, so the GUI thread's connection finds the server afterwards).
    QEventLoop loop;
    ServiceDetails details;
    Admin::Server::instance()->fetchDatabaseServerDetails([&](const ServiceDetails &answer) {
        details = answer;
        loop.quit();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (details.address.isNull())
        details.address = ServiceMonitor::instance()->host(Qorm::MysqlService).address;

    auto step = std::make_shared<DatabaseStep>();
    std::thread worker(runDatabaseChecks, step, details, User::current().userName());
    bool quit = false;
    bool done = false;
    std::unique_ptr<QMessageBox> box;
    QElapsedTimer waited;
    waited.start();
    QTimer look;
    QStringList waits;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        QString message;
        QStringList now;
        {
            std::lock_guard<std::mutex> lock(step->mutex);
            message.swap(step->message);
            done = step->done;
            if (step->thread)
                now = Thread::waitsUnderWay(step->thread);
        }
        if (!message.isEmpty())
            splashMessage(message);
        if (now != waits) {
            waits = now;
            if (!waits.isEmpty())
                splashMessage(
                    QCoreApplication::translate("Startup", "Waiting for %1...").arg(waits.join(QStringLiteral("; "))));
            if (box)
                box->setText(databaseWaitText(details, waits));
        }
        // Done, or long enough to ask: the loop that takes the user's input comes next.
        if (done || (!box && waited.hasExpired(databaseWaitNoticeMs)))
            loop.quit();
    });
    look.start(20);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        box.reset(databaseWaitBox(databaseWaitText(details, waits)));
        QObject::connect(box.get(), &QMessageBox::buttonClicked, &loop, [&] {
            quit = true;
            loop.quit();
        });
        if (waits.isEmpty())
            qCWarning(lcLibrary).noquote()
                << QStringLiteral("Startup: the database server at %1:%2 does not answer yet")
                       .arg(details.address.toString())
                       .arg(details.port);
        else
            qCWarning(lcLibrary).noquote() << "Startup: waiting for" << waits.join(QStringLiteral("; "));
        box->show();
        // From here the user's input is taken: the box answers it.
        loop.exec();
    }
    look.stop();
    box.reset();
    if (quit) {
        qCWarning(lcLibrary).noquote() << QStringLiteral("Startup: quit while waiting for the database server at %1:%2")
                                              .arg(details.address.toString())
                                              .arg(details.port);
        if (SplashScreen *splash = SplashScreen::instance())
            splash->hide();
        // The worker makes no other attempt, and a statement's wait is cut short; a connect under
        // way ends with its time-out, out of sight.
        ::Database::Connection::setClosing(true);
        {
            std::lock_guard<std::mutex> lock(step->mutex);
            step->abandoned = true;
            if (step->thread)
                ::Database::Connection::interruptWaits(step->thread);
        }
        worker.join();
        return false;
    }
    worker.join();
    s_outage.details = details;
    s_outage.warnings = takeDatabaseChecks(*step);
    for (const QString &warning : qAsConst(s_outage.warnings)) {
        if (SplashScreen *splash = SplashScreen::instance())
            splash->setWarning(warning);
    }
    return true;
}

int run(int argc, char **argv)
{
    // Qt's exit() at a broken display connection would tear the statics down under the running
    // threads: from here on such a break ends the program as a kill would.
    Util::endAtOnceWhenDisplayBreaks(tellEndAtOnce, DisplayBreakLogWaitMs);
    // While TZ is unset, glibc reads /etc/localtime again at every local-time conversion (the
    // metadata query engine makes one per query it runs); naming the same file loads it once.
    // Set before any thread starts.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Without a session bus none is started for Zuredi: one started so outlived it.
    Util::keepBusFromLaunching();
    Settings::setResetOnVersionChange(true);
    auto application = std::make_unique<Util::Application>(QStringLiteral("Zuredi"), argc, argv);
    initCommandLineParser();
    // -help and -v end a run that did what was asked; a bad command line, a log file that cannot
    // be opened or an unusable settings file is a failure.
    if (application->parseArgs())
        return application->didError() ? 1 : 0;
    processCommandLineOptions();
    QCoreApplication::addLibraryPath(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("plugins")));
    Media::registerMediaReading();
    AssetIO::registerLogReaders();
    AssetIO::registerSidecarReaders();
    KitResources::install();
    iingest::IngestDirectoryClient::install();
    // The preview controller sits below the live previews and makes them through this factory.
    PreviewPlayers::install(Ingest::LivePreviewPlayers::instance());
    // The project tree sits below the AAF import dialog that its drops of AAF files open.
    ProjectModel::setAafImport(
        [](const QString &file, const Qorm::ProjectData &project) { AafImportDialog::runImport(file, project); });
    // The media browser's stores run their searches on these threads.
    Search::Thread::install();
    // Made in the GUI thread before anything asks: it queues its fetches from here and is the
    // media-space provider of path resolution.
    Storage::Server::instance();
    const QStringList warnings = application->initSettings();
    const QString trust = Http::trustCertificatesFromEnvironment();
    if (!trust.isEmpty())
        qCWarning(lcLibrary).noquote() << trust;
    initSettings();
    if (CommandLineParser::instance()->isOptionSet(ResetOption)) {
        Settings::instance()->clear();
        Settings::instance()->shutdown();
        return 0;
    }

    QApplication::setStyle(new VelmorantStyle());
    const QString applicationStyle = styleSheet(QStringLiteral(":/style/style"));
    if (!applicationStyle.isEmpty())
        application->setStyleSheet(applicationStyle);

    Settings *settings = Settings::instance();
    Qorm::UserData &user = User::current();
    // The remembered name only: the login dialog asks the keyring for the password without
    // waiting on it, and takes one an earlier installation left in the file when the keyring has none.
    user.setUserName(settings->value(UserName).toString());
    user.setPassword(QString());

    AMQPServiceMonitor::instance();

    int accepted = 0;
    if (loginDialog())
        accepted = loginDialog()();
    else
        qCWarning(lcLibrary) << "Zuredi: no login dialog in this build";
    if (accepted == 0) {
        settings->shutdown();
        return 0;
    }

    initSplashScreen();
    SplashScreen::instance()->start();
    for (const QString &warning : warnings)
        SplashScreen::instance()->setWarning(warning);
    settings->setRoot(User::current().userName());
    splashMessage(QCoreApplication::translate("Startup", "Initializing Database connections..."));
    if (!initDatabaseConnection()) {
        // Quit at the user's word while the database did not answer: the sessions the login
        // began end as a closed window ends them, then the shut-down's own steps.
        SplashScreen::instance()->finish();
        Ingest::Servers::instance()->shutdown();
        if (Keb::Server *archive = Keb::Server::existing())
            archive->shutdown();
        Admin::Server::instance()->shutdown();
        Thread::backgroundPool()->clear();
        Thread::picturePool()->clear();
        Thread::backgroundPool()->waitForDone(2000);
        settings->shutdown();
        application->shutdown();
        return 0;
    }

    DragUtil::setAlwaysDragAsAnamorphic(settings->value(DragAnamorphic, true).toBool());
    NLE::FCP::setPreferredVersion(settings->value(FcpVersion, 10, Settings::LocalStore).toInt());
    DragUtil::setAlwaysDragAsGroup(settings->value(DragGroup, false).toBool());
    // The models' drags now carry the files editing applications open.
    DragExportAccess::install(std::make_shared<DragExport>());
    // The AAF data the service keeps for media files, which the drags of those files write.
    Qorm::Avid::Aaf::AafDataAccess::install(std::make_shared<ServiceAafData>());

    splashMessage(QCoreApplication::translate("Startup", "Initializing Playback libraries..."));
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // What the live models ask of the asset database, now that it is connected.
    Qorm::SqlAssetDatabaseLookups::install();
    Qorm::installSpaceStructureLookup([](const QUuid &space) {
        const auto type = SQL::MediaSpace::spaceStructureType(space);
        return type == Qorm::MediaSpaceData::StructureInvalid ? -1 : int(type);
    });
    // Outlives the generator that asks it: local clips are described from their card's metadata.
    auto deviceScan = std::make_unique<Devices::ScanFile>();
    auto assetRegister = std::make_unique<Qorm::AssetRegisterSystem>();
    if (Qorm::AssetDataGenerator *generator = Qorm::AssetDataGenerator::instance())
        generator->setFileDataProvider(deviceScan.get());
    auto markerMessages = std::make_unique<MarkersMessageHandler>();
    auto fileMessages = std::make_unique<Qorm::FileMessageHandler>();
    auto sequenceMessages = std::make_unique<Qorm::SequenceMessageHandler>();
    auto audio = std::make_unique<OpenAlSystem>();

    auto *window = new Zuredi();
    new CloseOutsideNestedLoops(window);
    EndClock *const endClock = makeEndClock();
    window->setCloseGoesAhead([endClock] { startEndClock(endClock); });
    window->setWindowTitle(QCoreApplication::translate("Startup", "QORM Zuredi"));
    const QString windowStyle = styleSheet(QStringLiteral(":/zuredi/style/style"));
    if (!windowStyle.isEmpty())
        window->setStyleSheet(windowStyle);
    window->show();
    std::unique_ptr<DatabaseWatch> databaseWatch;
    if (!s_outage.warnings.isEmpty())
        databaseWatch = std::make_unique<DatabaseWatch>(window, s_outage, User::current().userName());

    SplashScreen::instance()->finish();
    if (SplashScreen::modifiers() & Qt::ControlModifier)
        application->enableLogging(true);
    settings->setOwnValue(LaunchTime, SplashScreen::launchTime(), Settings::LocalStore);
    auto proxyCache = std::make_unique<ProxyFileCache>();

    qCDebug(lcLibrary) << "Execute app...";
    const int result = QCoreApplication::exec();
    endClock->exitCode = result;
    // Ended otherwise than by the window's close.
    startEndClock(endClock);
    // From here a hung database holds nothing up: each wait on it ends with its time-out, and
    // none is tried again. Nor does a service that is away: the HTTP requests under way end at
    // once, none is sent or tried again, and the pauses between attempts end (what a log entry's
    // send leaves undone stays in the journal).
    ::Database::Connection::setClosing(true);
    Util::JSONClient::setClosing(true);

    // Look-ups still waiting on a server: those not begun are dropped, the running ones get a
    // short while, then the program ends without them.
    databaseWatch.reset();
    Thread::backgroundPool()->clear();
    Thread::picturePool()->clear();
    bool backgroundDone = Thread::backgroundPool()->waitForDone(BackgroundEndWaitMs);
    if (!backgroundDone)
        qCWarning(lcLibrary) << "Zuredi: background work still waits on a server or the database after"
                             << BackgroundEndWaitMs << "ms; the program ends without it";
    if (!Thread::picturePool()->waitForDone(BackgroundEndWaitMs)) {
        qCWarning(lcLibrary) << "Zuredi: pictures are still read after" << BackgroundEndWaitMs
                             << "ms; the program ends without them";
        backgroundDone = false;
    }
    DragExportAccess::install(nullptr);
    Qorm::Avid::Aaf::AafDataAccess::install(nullptr);
    DragUtil::cleanup();
    settings->shutdown();
    application->shutdown();
    if (!backgroundDone) {
        // What that work was given must outlive it: rather than free the asset register, the
        // caches and the application under it, the program ends here, what it keeps kept.
        qCInfo(lcLibrary) << "Zuredi: ends with background work still running";
        closeLog();
        tellEndAtOnce(result);
        ::_exit(result);
    }
    proxyCache.reset();
    audio.reset();
    sequenceMessages.reset();
    fileMessages.reset();
    markerMessages.reset();
    assetRegister.reset();
    application.reset();
    return result;
}

} // namespace Startup
