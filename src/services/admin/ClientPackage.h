#pragma once

#include "records/users/AppsAndFeatures.h"
#include "util/app/Version.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Qorm {

// One installable client package of the product's applications, as the admin service's
// catalogue lists it or as its file name describes it.
class ClientPackage
{
public:
    ClientPackage() = default;
    // The package a file name describes. Names of the form "Qorm<Product>-<version>-<build>.<suffix>"
    // (any case) give the product, version, build and platform; names that hold "connect" (any
    // case) are connect packages whose version and build come from "...<version>+<build>...". Any
    // other name gives an invalid package that keeps only the file name.
    explicit ClientPackage(const QString &fileName);

    // The platform text of this build's own packages.
    static QString platformName() { return QStringLiteral("linux"); }

    bool isValid() const { return product != AppNone; }

    // "product", "version", "build", "platform" and "filename" always; "local_url" and
    // "gateway_url" only when not empty.
    QVariant toJSON() const;
    // Every field overwritten (a missing key gives the empty text); never fails.
    bool fromJSON(const QVariant &value);

    bool operator==(const ClientPackage &other) const;
    bool operator!=(const ClientPackage &other) const { return !(*this == other); }

    // The packages, in order, of that product (any with AppNone) and platform (exact text; any
    // with the empty text).
    static QList<ClientPackage> filter(const QList<ClientPackage> &packages, App product, const QString &platform);

    App product = AppNone;
    ::Version version;
    QString build;
    QString platform; // "windows", "mac", "linux" or "independent"
    QString fileName;
    QString localUrl;
    QString gatewayUrl;

private:
    bool readProductName(const QString &name);
    void readConnectName(const QString &name);
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::ClientPackage)
