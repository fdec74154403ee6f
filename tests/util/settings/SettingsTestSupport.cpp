/*
 * Gives the settings tests file helpers, hand-made typed values, a reader in a separate process
 * and a store in memory. FakeStore writes into a log it shares with the test, so the test can
 * still read the log after the settings object has deleted the store.
 */
#include "SettingsTestSupport.h"
#include "TestHelpers.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

int modeOf(const QString &path)
{
    struct stat info;
    // Every failure of stat gives -1, and a symbolic link gives the mode of its target.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

bool writeTextFile(const QString &path, const QByteArray &content)
{
    return QDir().mkpath(QFileInfo(path).absolutePath()) && writeFile(path, content);
}

QByteArray typedText(const char *prefix, int version, const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    write(stream);
    QByteArray text = prefix;
    // Through uchar, so that bytes above 127 do not turn negative; the padding makes 5 into
    // "\x05".
    for (const char byte : bytes)
        text += "\\x" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
    return text + ")";
}

void writeHugeList(QDataStream &stream)
{
    stream << quint32(QMetaType::QVariantList);
    // Streams from Qt 4.2 on carry a null flag between type and count. Older ones do not, and an
    // extra byte there would shift the count.
    if (stream.version() >= QDataStream::Qt_4_2)
        stream << qint8(0);
    stream << quint32(0x7fffffff);
}

QVariantMap readSettingsFileInChild(const QString &fileName, const QStringList &keys, QString *error)
{
    QProcess child;
    child.start(QStringLiteral(SETTINGS_FILE_READER), QStringList {fileName} + keys);
    // Only failures write to the error text, so callers pass an empty one and check that it stayed
    // empty.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *error = QString::fromLocal8Bit(child.readAllStandardError());
        return {};
    }
    QByteArray bytes = QByteArray::fromBase64(child.readAllStandardOutput().trimmed());
    QDataStream in(&bytes, QIODevice::ReadOnly);
    QVariantMap values;
    in >> values;
    if (in.status() != QDataStream::Ok)
        *error = QStringLiteral("the reader's answer did not parse");
    return values;
}

FakeStore::FakeStore(std::shared_ptr<Log> log)
    : log(std::move(log))
{
}

FakeStore::~FakeStore()
{
    log->deleted = true;
}

void FakeStore::init(const QString &root)
{
    log->initRoots.append(root);
}

// The root is logged but is no part of the key: values set under different roots share one map.
void FakeStore::set(const QString &root, const QString &key, const QVariant &value)
{
    log->roots.append(root);
    values.insert(key, value);
}

QVariant FakeStore::get(const QString &root, const QString &key)
{
    log->roots.append(root);
    return values.value(key);
}

void FakeStore::remove(const QString &root, const QString &key)
{
    log->roots.append(root);
    values.remove(key);
}

QList<Settings::Key> FakeStore::keys(const QString &group)
{
    QList<Settings::Key> result;
    // Only direct children are listed, by their names below the group: for group "a", "a/b" gives
    // "b", while "a/b/c" is passed over because "b/c" still holds a slash.
    const QString prefix = group.isEmpty() ? QString() : group + QLatin1Char('/');
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        if (it.key().startsWith(prefix) && !it.key().mid(prefix.size()).contains(QLatin1Char('/')))
            result.append(Settings::Key(it.key().mid(prefix.size())));
    }
    return result;
}

void FakeStore::flush()
{
    ++log->flushes;
}

void FakeStore::clear(const QString &root)
{
    log->roots.append(root);
    ++log->clears;
    values.clear();
}

void FakeStore::shutdown()
{
    ++log->shutdowns;
}
