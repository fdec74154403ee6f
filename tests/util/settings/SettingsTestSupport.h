#pragma once

#include "MessageCapture.h"
#include "util/settings/Settings.h"

#include <QDataStream>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

// The permission bits of a file or folder, -1 when it does not exist.
int modeOf(const QString &path);
// Writes a file, making its folder; false on failure.
bool writeTextFile(const QString &path, const QByteArray &content);

// A typed value as Qt's INI writer puts it in a file: the prefix ("@Variant(" or "@DateTime("),
// the data-stream bytes written at that version (every byte escaped, so that no escape runs into
// the next) and ")".
QByteArray typedText(const char *prefix, int version, const std::function<void(QDataStream &)> &write);
// A list of 2^31 - 1 elements in no more bytes than its count: Qt's reader reserves them all.
void writeHugeList(QDataStream &stream);

// Reads keys of an INI settings file through the local store in a new process, where no
// in-process cache can hide what the file really holds.
QVariantMap readSettingsFileInChild(const QString &fileName, const QStringList &keys, QString *error);

// A store kept in memory that records what the settings object does with it.
class FakeStore : public Settings::Store
{
public:
    struct Log
    {
        QStringList initRoots;
        QStringList roots; // the root of every set, get, remove and clear
        int flushes = 0;
        int clears = 0;
        int shutdowns = 0;
        bool deleted = false;
    };

    explicit FakeStore(std::shared_ptr<Log> log = std::make_shared<Log>());
    ~FakeStore() override;

    void init(const QString &root) override;
    void set(const QString &root, const QString &key, const QVariant &value) override;
    QVariant get(const QString &root, const QString &key) override;
    void remove(const QString &root, const QString &key) override;
    QList<Settings::Key> keys(const QString &group) override;
    void flush() override;
    void clear(const QString &root) override;
    void shutdown() override;

    QMap<QString, QVariant> values;
    std::shared_ptr<Log> log;
};
