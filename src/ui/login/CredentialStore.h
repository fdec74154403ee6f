#pragma once

#include <QString>

// The remembered login password. On this platform it lives in the user's own settings file (mode
// 0600), under a key of its own for each user name, in the settings' marked form; it is never
// logged.
class CredentialStore
{
public:
    CredentialStore() = delete;

    static void storePassword(const QString &userName, const QString &password);
    // Null when none is remembered for the user.
    static QString password(const QString &userName);
    static void removePassword(const QString &userName);
};
