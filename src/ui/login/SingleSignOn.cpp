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

// Closes the descriptor when the read ends.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

void registerOptions()
{
    CommandLineParser::addOption(QStringLiteral("sso"), QStringLiteral("sso server IP address"), QVariant::String);
}

QHostAddress server(const QHostAddress &adminAddress)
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
    const Qorm::UserData &user = User::current();
    const std::unique_ptr<Admin::JSONClient> client
        = Admin::Server::makeAdminClient(adminAddress, Credentials(user.userName(), user.password()));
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
    Descriptor file(::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status
    {
    };
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        qCWarning(lcLibrary) << "secrets file could not be opened";
        return QString();
    }
    if (status.st_size > maxSecretsFileBytes) {
        qCWarning(lcLibrary) << "secrets file seems to be larger than expected";
        return QString();
    }
    // One byte more than allowed tells a file that grew since its size was read.
    QByteArray bytes(int(maxSecretsFileBytes) + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + total, size_t(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            qCWarning(lcLibrary) << "secrets file could not be opened";
            return QString();
        }
        if (got == 0)
            break;
        total += got;
    }
    if (total > maxSecretsFileBytes) {
        qCWarning(lcLibrary) << "secrets file seems to be larger than expected";
        return QString();
    }
    if (total == 0)
        return QString();
    bytes.truncate(int(total));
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
