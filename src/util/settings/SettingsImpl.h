#pragma once

#include "util/settings/Settings.h"

#include <QMap>

class QRecursiveMutex;

class Notifier;

class Settings::SettingsImpl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QMap<Settings::Key, Notifier *> notifiers;
    bool transaction = false;
    QList<QObject *> transactionReceivers;
    Settings::StoreType defaultStoreType = Settings::LocalStore;
    QString root;
    QMap<Settings::StoreType, Settings::Store *> stores;
    QString localFileError;

    // The prefix of a Base64-encoded stored value.
    static QString base64Marker() { return QStringLiteral("#%@@"); }
    // The text in its encoded form: the marker and the Base64 of its UTF-8 bytes.
    static QString markedBase64(const QString &text)
    {
        return base64Marker() + QString::fromLatin1(text.toUtf8().toBase64());
    }

    // Serialises every use of the settings, their tables and stores.
    static QRecursiveMutex &mutex();
    // The paths entered with Settings::Key::Keep, in the order of entry.
    static QStringList keepList();
    // The reset-on-version-change flag and the explicit configuration file.
    static bool resetOnVersionChange();
    static QString confFile();

    // Deletes the notifiers, and shuts down and deletes every store; call with the mutex held.
    void closeAll();

signals:
    void transactionComplete();
};
