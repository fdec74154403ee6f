#pragma once

#include <QString>

// A user name and password handed to the service clients.
class Credentials
{
public:
    Credentials() = default;
    Credentials(const QString &userName, const QString &password);

    const QString &userName() const { return m_userName; }
    const QString &password() const { return m_password; }
    // Valid with a user name; the password plays no part.
    bool isValid() const { return !m_userName.isEmpty(); }

    bool operator==(const Credentials &other) const;
    bool operator!=(const Credentials &other) const { return !(*this == other); }

private:
    QString m_userName;
    QString m_password;
};
