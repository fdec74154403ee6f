// The login's readers of outside bytes: package version texts and build texts (the admin server's
// package list and the build), the package version's data-stream form, the single sign-on secrets
// files (written by a service on a share) and the admin service's "/clients" reply as the update
// offer reads it.
//
// Input: a byte choosing the reader, then its bytes (texts as UTF-8).
#include "FuzzSupport.h"
#include "services/admin/ClientPackage.h"
#include "ui/login/QORMPackageVersion.h"
#include "ui/login/SingleSignOn.h"
#include "ui/login/UpdateOffer.h"
#include "util/json/JSON.h"
#include "util/settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// Made once in LLVMFuzzerInitialize; it holds the settings file and the one secrets file that
// secretsFile overwrites for each input.
QTemporaryDir *share = nullptr;

void packageText(const QString &text)
{
    const QORMPackageVersion version = QORMPackageVersion::fromString(text);
    const int set = version.significantFlags();
    // Whatever the text, the flags may not be 3, 4 or above 5.
    check(set <= 2 || set == 5);
    // The text form reads back as the same value.
    check(QORMPackageVersion::fromString(version.toString(QORMPackageVersion::All)) == version);
}

void buildText(const QString &text)
{
    const QORMPackageVersion version(Version(5, 2), text);
    check(version.major() == 5 && version.minor() == 2);
    // The build text goes in without passing fromString, so the text round trip is asked only of a
    // valid version whose flags are 5.
    if (version.isValid() && version.significantFlags() == 5)
        check(QORMPackageVersion::fromString(version.toString(QORMPackageVersion::All)) == version);
}

void streamForm(const QByteArray &bytes)
{
    QORMPackageVersion version;
    if (!readStream(bytes, version))
        return;
    QORMPackageVersion back;
    check(readStream(streamed(version), back));
    // Values are compared, not bytes, so the written form may differ from the input.
    check(back == version);
}

void secretsFile(const QByteArray &bytes)
{
    // This path fits the folder-and-%1 pattern set in LLVMFuzzerInitialize, with "user" in place
    // of %1.
    const QString path = share->filePath(QStringLiteral("user"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    file.write(bytes);
    // Closing flushes the buffered bytes before username() reads the file by its path.
    file.close();
    const QString text = SingleSignOn::username(QHostAddress());
    // An empty file or one byte over the cap must give a null string; a file of exactly the cap is
    // still read.
    if (bytes.isEmpty() || bytes.size() > SingleSignOn::maxSecretsFileBytes)
        check(text.isNull());
    else
        check(text == SingleSignOn::secretsText(bytes) && !text.contains(QChar(0)));
}

void clientsReply(const QByteArray &bytes)
{
    QList<Qorm::ClientPackage> packages;
    // A reply that is not a JSON list gives no elements, and with no packages the range check
    // below lets only -1 through.
    for (const QVariant &element : JSON::JSONToVariant(bytes).toList()) {
        Qorm::ClientPackage package;
        package.fromJSON(element);
        packages << package;
    }
    const QORMPackageVersion own(Version(5, 2), QStringLiteral("20240101.120000.abcdef0"));
    const int chosen = UpdateOffer::choose(own, packages, Qorm::AppZuredi, QStringLiteral("linux"));
    check(chosen >= -1 && chosen < packages.size());
    if (chosen < 0)
        return;
    const Qorm::ClientPackage &package = packages.at(chosen);
    check(package.product == Qorm::AppZuredi && package.platform == QLatin1String("linux"));
    // Strictly newer: a package equal to the running version must not be chosen.
    check(own < UpdateOffer::packageVersion(package));
    const QHostAddress admin(QStringLiteral("127.0.0.1"));
    const QUrl url = UpdateOffer::offerable(package.localUrl, admin);
    if (url.isEmpty())
        return;
    const QString scheme = url.scheme().toLower();
    check(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    check(QHostAddress(url.host()).isEqual(admin, QHostAddress::ConvertV4MappedToIPv4));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    new QCoreApplication(*argc, *argv);
    share = new QTemporaryDir;
    // Set before the first use of the settings here, so that they live in the temporary folder.
    Settings::setConfFile(share->filePath(QStringLiteral("fuzz.conf")));
    Settings::instance()->setValue(
        Settings::Key("sso-options-mac"), share->filePath(QStringLiteral("%1")), Settings::MemoryStore);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    // A first byte of 7 gives 7 % 5 = 2, the stream form. An input of that byte alone hands its
    // reader empty bytes.
    switch (data[0] % 5) {
    case 0:
        packageText(QString::fromUtf8(bytes));
        break;
    case 1:
        buildText(QString::fromUtf8(bytes));
        break;
    case 2:
        streamForm(bytes);
        break;
    case 3:
        secretsFile(bytes);
        break;
    default:
        clientsReply(bytes);
        break;
    }
    return 0;
}
