#pragma once

#include <QString>

#include <functional>

class QObject;

// The remembered login password. It lives in the desktop's keyring (the Secret Service), under
// the program's name and the user's name; the settings file keeps none and nothing here logs it.
// The keyring answers later: every call returns at once and hands its answer to `done` on the
// context's thread, unless the context is gone by then. GUI thread only.
class CredentialStore
{
public:
    CredentialStore() = delete;

    enum Status {
        Done,
        NotFound,
        // No keyring answered on the session bus: nothing can be remembered.
        NoKeyring,
        // The keyring answered with a refusal or another failure.
        Failed
    };
    struct Answer
    {
        Status status = Failed;
        // The password read; null unless a read found one.
        QString password;
        // Why it failed, for the user; never holds the password.
        QString error;
    };
    using Reply = std::function<void(const Answer &)>;

    static void readPassword(const QString &userName, QObject *context, Reply done);
    static void storePassword(const QString &userName, const QString &password, QObject *context, Reply done);
    // A password that is not there counts as removed.
    static void removePassword(const QString &userName, QObject *context = nullptr, Reply done = Reply());

    // The entries' service name: the program's name.
    static QString service();

    // A password an earlier release left in the settings file for the user (in the settings'
    // marked form, under the user's own key or under "password"); null when there is none.
    static QString filePassword(const QString &userName);
    // Removes every such copy from the settings file.
    static void forgetFilePasswords(const QString &userName);
};
