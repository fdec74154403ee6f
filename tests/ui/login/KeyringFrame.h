#pragma once

// What the remembered-password tests run in: a home of their own for the settings file, a
// private session bus (with or without a keyring), and every log line of the run at every level,
// which must carry none of the secrets the test used.

#include "MessageCapture.h"
#include "PrivateSessionBus.h"
#include "util/settings/Settings.h"

#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace Keyring {

template<typename T>
T *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// What the local settings file holds, read past the in-memory overrides.
inline QVariant stored(const QString &key)
{
    Settings::instance()->flush();
    return QSettings(Settings::instance()->storeFile(Settings::LocalStore), QSettings::IniFormat).value(key);
}

struct Frame
{
    explicit Frame(PrivateSessionBus::Keyring keyring)
        : bus(keyring)
    {
    }

    // For initTestCase: empty when all went well, else what failed.
    QString start()
    {
        if (!home.isValid())
            return QStringLiteral("no home directory");
        const QString error = bus.start();
        if (!error.isEmpty())
            return error;
        Settings::setConfFile(home.filePath(QStringLiteral("login.conf")));
        // Every level of the program's own categories and of the keyring library's.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true\nqt.*.debug=false"));
        log = std::make_unique<MessageCapture>(MessageCapture::PassOn);
        return {};
    }

    // For cleanupTestCase: ends the capture and gives every message of the run.
    QList<QPair<QtMsgType, QString>> finish()
    {
        const QList<QPair<QtMsgType, QString>> messages = log->messages();
        log.reset();
        QLoggingCategory::setFilterRules(QString());
        return messages;
    }

    // The first message that carries one of the secrets; empty for none.
    QString leak(const QList<QPair<QtMsgType, QString>> &messages) const
    {
        for (const auto &message : messages) {
            for (const QString &secret : secrets) {
                if (message.second.contains(secret))
                    return message.second;
            }
        }
        return {};
    }

    QTemporaryDir home;
    PrivateSessionBus bus;
    std::unique_ptr<MessageCapture> log;
    QStringList secrets;
};

} // namespace Keyring
