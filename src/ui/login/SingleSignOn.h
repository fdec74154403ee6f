#pragma once

#include <QHostAddress>
#include <QString>

// Single sign-on: a service beside the admin server leaves the user's login name and password in
// two small files ("user", "cookie") on a share the workstation mounts. Every failure gives a
// null or empty value, which the login treats as no single sign-on.
namespace SingleSignOn {

// The command-line option "sso"; registered before main, and again by tests that reset the parser.
void registerOptions();
// The largest secrets file read.
constexpr qint64 maxSecretsFileBytes = 10240;

// The single sign-on server for the admin server: the "sso" option, else the "sso" service the
// admin service names; null when there is none.
QHostAddress server(const QHostAddress &adminAddress);
// The same, asking the admin service as that user; callable from any thread.
QHostAddress server(const QHostAddress &adminAddress, const QString &userName, const QString &password);
// The file's text up to its first NUL byte, untrimmed; null on any failure, with a warning naming
// the file. Only a regular file directly inside the configured folder is read, never through a
// link, and only when it holds the size it states. The server does not enter the path: every
// server reads the same share.
QString readSecretsFile(const QHostAddress &server, const QString &name);
QString username(const QHostAddress &server);
QString password(const QHostAddress &server);
// The text of a secrets file's bytes (what readSecretsFile returns for them).
QString secretsText(const QByteArray &bytes);

} // namespace SingleSignOn
