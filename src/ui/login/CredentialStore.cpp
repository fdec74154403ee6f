#include "ui/login/CredentialStore.h"

#include "util/settings/Settings.h"

#include <QUrl>

namespace {

// The user name goes into the key percent-encoded, so that no name can reach another key.
Settings::Key keyFor(const QString &userName)
{
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(userName));
    return Settings::Key(QStringLiteral("credentials/%1/password").arg(name));
}

} // namespace

void CredentialStore::storePassword(const QString &userName, const QString &password)
{
    if (userName.isEmpty())
        return;
    Settings::instance()->setValue(keyFor(userName), password, Settings::LocalStore, Settings::Base64);
}

QString CredentialStore::password(const QString &userName)
{
    if (userName.isEmpty())
        return QString();
    const QVariant value = Settings::instance()->value(keyFor(userName), QVariant(), Settings::LocalStore);
    return value.isValid() ? value.toString() : QString();
}

void CredentialStore::removePassword(const QString &userName)
{
    if (!userName.isEmpty())
        Settings::instance()->remove(keyFor(userName));
}
