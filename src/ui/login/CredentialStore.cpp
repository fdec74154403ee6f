#include "ui/login/CredentialStore.h"

#include "LibraryLogging.h"

#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <qt5keychain/keychain.h>

namespace {

const Settings::Key legacyUserKey("username");
const Settings::Key legacyPasswordKey("password");

// The user name goes into the key percent-encoded, so that no name can reach another key.
Settings::Key legacyKeyFor(const QString &userName)
{
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(userName));
    return Settings::Key(QStringLiteral("credentials/%1/password").arg(name));
}

CredentialStore::Answer answerOf(QKeychain::Job *job)
{
    CredentialStore::Answer answer;
    switch (job->error()) {
    case QKeychain::NoError:
        answer.status = CredentialStore::Done;
        break;
    case QKeychain::EntryNotFound:
        answer.status = CredentialStore::NotFound;
        break;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        answer.status = CredentialStore::NoKeyring;
        break;
    case QKeychain::OtherError:
        // A bus without a Secret Service on it shows up as the backend's own error.
        answer.status = CredentialStore::NoKeyring;
        break;
    default:
        answer.status = CredentialStore::Failed;
        break;
    }
    if (answer.status == CredentialStore::NoKeyring || answer.status == CredentialStore::Failed)
        answer.error = job->errorString();
    return answer;
}

// Without an address and without the per-user socket the bus libraries would try to launch a
// bus of their own; no keyring can answer there anyway.
bool sessionBusKnown()
{
    // "disabled:" is how the start-up keeps the bus library from launching one.
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address != "disabled:";
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Starts the job and answers `done` in the context when it ends. The job deletes itself after
// its answer; it never falls back to a plain-text file.
void run(QKeychain::Job *job, const char *what, QObject *context, const CredentialStore::Reply &done,
    const std::function<void(QKeychain::Job *, CredentialStore::Answer &)> &fill = {})
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    if (!sessionBusKnown()) {
        delete job;
        CredentialStore::Answer answer;
        answer.status = CredentialStore::NoKeyring;
        answer.error = QCoreApplication::translate("CredentialStore", "no session bus");
        qCWarning(lcLibrary) << "CredentialStore:" << what << "failed: no session bus";
        // Answered later all the same, as the keyring would.
        QTimer::singleShot(0, QCoreApplication::instance(), [guard, hasContext, done, answer] {
            if (done && (!hasContext || guard))
                done(answer);
        });
        return;
    }
    QObject::connect(job, &QKeychain::Job::finished, job, [what, guard, hasContext, done, fill](QKeychain::Job *job) {
        CredentialStore::Answer answer = answerOf(job);
        if (answer.status == CredentialStore::Done && fill)
            fill(job, answer);
        // The status and the keyring's own text; a password is never part of either.
        if (answer.status == CredentialStore::NoKeyring || answer.status == CredentialStore::Failed)
            qCWarning(lcLibrary).noquote() << "CredentialStore:" << what << "failed:" << job->errorString();
        else
            qCDebug(lcLibrary) << "CredentialStore:" << what << "answered" << int(answer.status);
        if (done && (!hasContext || guard))
            done(answer);
    });
    job->start();
}

} // namespace

QString CredentialStore::service()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Zuredi") : name;
}

void CredentialStore::readPassword(const QString &userName, QObject *context, Reply done)
{
    auto *job = new QKeychain::ReadPasswordJob(service());
    job->setKey(userName);
    run(job, "read", context, done, [](QKeychain::Job *job, Answer &answer) {
        answer.password = static_cast<QKeychain::ReadPasswordJob *>(job)->textData();
    });
}

void CredentialStore::storePassword(const QString &userName, const QString &password, QObject *context, Reply done)
{
    auto *job = new QKeychain::WritePasswordJob(service());
    job->setKey(userName);
    job->setTextData(password);
    run(job, "store", context, done);
}

void CredentialStore::removePassword(const QString &userName, QObject *context, Reply done)
{
    auto *job = new QKeychain::DeletePasswordJob(service());
    job->setKey(userName);
    run(job, "remove", context, [done](const Answer &answer) {
        if (!done)
            return;
        if (answer.status != NotFound) {
            done(answer);
            return;
        }
        Answer removed;
        removed.status = Done;
        done(removed);
    });
}

QString CredentialStore::filePassword(const QString &userName)
{
    Settings *settings = Settings::instance();
    if (!userName.isEmpty()) {
        const QVariant own = settings->value(legacyKeyFor(userName), QVariant(), Settings::LocalStore);
        if (own.isValid() && !own.toString().isEmpty())
            return own.toString();
    }
    // The one key of older releases belongs to the user name remembered beside it.
    if (userName.isEmpty() || settings->value(legacyUserKey, QVariant(), Settings::LocalStore).toString() != userName)
        return QString();
    const QVariant shared = settings->value(legacyPasswordKey, QVariant(), Settings::LocalStore);
    if (shared.isValid() && !shared.toString().isEmpty())
        return shared.toString();
    return QString();
}

void CredentialStore::forgetFilePasswords(const QString &userName)
{
    Settings *settings = Settings::instance();
    if (!userName.isEmpty())
        settings->remove(legacyKeyFor(userName));
    settings->remove(legacyPasswordKey);
}
