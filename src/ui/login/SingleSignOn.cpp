#include "ui/login/SingleSignOn.h"

#include "LibraryLogging.h"

#include "model/users/User.h"
#include "services/admin/JSONClient.h"
#include "ui/sessions/AdminServer.h"
#include "util/app/CommandLineParser.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SingleSignOn {

namespace {

const Settings::Key optionsKey("sso-options-mac");

const bool registered = [] {
    registerOptions();
    // The share is mounted under the media mount root.
    Settings::addDefaultValue(optionsKey, QStringLiteral("/mnt/ruzariv$/%1"));
    return true;
}();

} // namespace

void registerOptions()
{
    CommandLineParser::addOption(QStringLiteral("sso"), QStringLiteral("sso server IP address"), QVariant::String);
}

QHostAddress server(const QHostAddress &adminAddress)
{
    const Qorm::UserData &user = User::current();
    return server(adminAddress, user.userName(), user.password());
}

QHostAddress server(const QHostAddress &adminAddress, const QString &userName, const QString &password)
{
    CommandLineParser *parser = CommandLineParser::instance();
    const QVariant option
        = parser->isOptionSet(QStringLiteral("sso")) ? parser->value(QStringLiteral("sso")) : QVariant();
    if (option.isValid() && !option.toString().isNull()) {
        qCDebug(lcLibrary) << "using command line override for sso server" << option.toString();
        QHostAddress address;
        if (!address.setAddress(option.toString()))
            return QHostAddress();
        return address;
    }
    const std::unique_ptr<Admin::JSONClient> client
        = Admin::Server::makeAdminClient(adminAddress, Credentials(userName, password));
    if (!client)
        return QHostAddress();
    return client->serviceDetails(Qorm::SsoService, adminAddress).address;
}

QString secretsText(const QByteArray &bytes)
{
    const int nul = bytes.indexOf('\0');
    return QString::fromUtf8(nul < 0 ? bytes : bytes.left(nul));
}

namespace {

void refuse(const QString &path, const char *reason)
{
    qCWarning(lcLibrary).noquote() << QStringLiteral("secrets file %1 %2").arg(path, QLatin1String(reason));
}

} // namespace

QString readSecretsFile(const QHostAddress &, const QString &name)
{
    // The name goes into the last part of the configured path only: the folder is fixed by the
    // configuration, and nothing the share holds decides where the file is looked up.
    const QString pattern = Settings::instance()->value(optionsKey).toString();
    const QFileInfo patternInfo(pattern);
    const QString folder = patternInfo.path();
    const QString fileName = patternInfo.fileName().replace(QLatin1String("%1"), name);
    const QString path = QString(pattern).replace(QLatin1String("%1"), name);
    if (folder.contains(QLatin1String("%1")) || !patternInfo.fileName().contains(QLatin1String("%1"))
        || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String("..")) {
        refuse(path, "is not inside the configured folder");
        return QString();
    }
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        refuse(path, "does not exist");
        return QString();
    }
    // Opened inside the folder without following a link and without blocking, and checked on the
    // open descriptor: a link to a private file, a FIFO or a device in the file's place is
    // neither read nor waited on.
    const int fd = ::openat(
        folderFd, QFile::encodeName(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    const int openError = errno;
    ::close(folderFd);
    if (fd < 0) {
        refuse(path,
            openError == ENOENT      ? "does not exist"
                : openError == ELOOP ? "is a symbolic link"
                                     : "could not be opened");
        return QString();
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        refuse(path, "could not be opened");
        return QString();
    }
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        refuse(path, "is not a regular file");
        return QString();
    }
    if (status.st_size > maxSecretsFileBytes) {
        refuse(path, "seems to be larger than expected");
        return QString();
    }
    // One byte more than the stated size tells a file that grew since, or one that states no size
    // (the kernel's files under /proc and /sys): either is refused.
    const QByteArray bytes = file.read(status.st_size + 1);
    if (bytes.size() > status.st_size) {
        refuse(path, "does not hold the size it states");
        return QString();
    }
    if (bytes.isEmpty())
        return QString();
    return secretsText(bytes);
}

QString username(const QHostAddress &server)
{
    return readSecretsFile(server, QStringLiteral("user"));
}

QString password(const QHostAddress &server)
{
    return readSecretsFile(server, QStringLiteral("cookie"));
}

} // namespace SingleSignOn
