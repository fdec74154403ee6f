#include "ui/login/SingleSignOn.h"

#include "LibraryLogging.h"

#include "model/users/User.h"
#include "services/admin/JSONClient.h"
#include "ui/sessions/AdminServer.h"
#include "util/app/CommandLineParser.h"
#include "util/http/Credentials.h"
#include "util/settings/Settings.h"

#include <QFile>
#include <QFileInfo>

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

QString readSecretsFile(const QHostAddress &, const QString &name)
{
    const QString path = Settings::instance()->value(optionsKey).toString().arg(name);
    if (!QFileInfo::exists(path)) {
        qCWarning(lcLibrary) << "secrets file does not exist";
        return QString();
    }
    // Opened without blocking and checked on the open descriptor: a FIFO or a device in the
    // file's place must neither hang the login nor be read.
    const QByteArray encoded = QFile::encodeName(path);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    QFile file;
    struct stat status
    {
    };
    const bool regular = fd >= 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (fd >= 0 && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        ::close(fd);
    if (!regular || !file.isOpen()) {
        qCWarning(lcLibrary) << "secrets file could not be opened";
        return QString();
    }
    if (status.st_size > maxSecretsFileBytes) {
        qCWarning(lcLibrary) << "secrets file seems to be larger than expected";
        return QString();
    }
    // One byte more than allowed tells a file that grew since its size was read.
    QByteArray bytes = file.read(maxSecretsFileBytes + 1);
    const qint64 total = bytes.size();
    if (total > maxSecretsFileBytes) {
        qCWarning(lcLibrary) << "secrets file seems to be larger than expected";
        return QString();
    }
    if (total == 0)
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
