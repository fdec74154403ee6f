#pragma once

#include "services/admin/ClientPackage.h"
#include "ui/login/QORMPackageVersion.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

// The offer of a newer client at login: which of the admin server's packages is newer than the
// running build, and whether its download address may be offered.
namespace UpdateOffer {

QORMPackageVersion packageVersion(const Qorm::ClientPackage &package);
// The index of the newest package of the product and platform that is newer than own; -1 when
// none is.
int choose(const QORMPackageVersion &own, const QList<Qorm::ClientPackage> &packages, Qorm::App product,
    const QString &platform);
// The package's address when it may be offered: http or https on the admin server's address;
// an empty URL otherwise.
QUrl offerable(const QString &localUrl, const QHostAddress &adminHost);
// A HEAD of the address, on its own scheme and port, answers a body of at least one byte.
bool reachable(const QUrl &url, int timeoutMs);

} // namespace UpdateOffer
