// Reads keys of an INI settings file through the local store and writes what it found as
// one Base64 line: a QVariantMap in QDataStream form. An argument "+key=text" sets the key to
// the text first (written before the keys are read), as another process on the file would.
// With "--generations" it writes generation after generation of 200 long values, each key of
// a generation holding its number and each generation in one write, and prints each number as
// the write of it begins, until it is killed.
// With "--capped <bytes>" and "+key=text" arguments it sets them under a file-size limit of its
// own (SIGXFSZ handled, as the program has it) and prints "first: " and what the flush said
// ("written" or the failure), "kept: yes" when the file is as it was, and "left: " with the
// names the file's folder holds beside it (its lock file aside); then, the limit lifted, "then: "
// and what the next flush said.

#include "util/settings/SettingsStore.h"
#include "util/unix/SignalHandler.h"

#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString flushed(SettingsStore &store)
{
    return store.flushBefore(QDeadlineTimer(QDeadlineTimer::Forever)) ? QStringLiteral("written")
                                                                      : store.unwritten().failure;
}

int capped(const QString &path, rlim_t bytes, const QStringList &sets)
{
    Util::keepRunningPastFileSizeLimit();
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    const QByteArray old = fileBytes(path);
    SettingsStore store(path);
    for (const QString &set : sets) {
        const int equals = set.indexOf(QLatin1Char('='));
        store.set(QString(), set.mid(1, equals - 1), set.mid(equals + 1));
    }
    const QString first = flushed(store);
    const QFileInfo info(path);
    QStringList left = QDir(info.absolutePath())
                           .entryList({info.fileName() + QStringLiteral(".*")}, QDir::AllEntries | QDir::System);
    left.removeAll(info.fileName() + QStringLiteral(".lock"));
    std::printf("first: %s\nkept: %s\nleft: %s\n", qPrintable(first), fileBytes(path) == old ? "yes" : "no",
        qPrintable(left.join(QLatin1Char(' '))));
    limit.rlim_cur = before;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 2;
    std::printf("then: %s\n", qPrintable(flushed(store)));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    // Load the GUI value types (key sequences, colours) as the program has them.
    const QKeySequence probe = QKeySequence::fromString(QStringLiteral("Ctrl+A"));
    Q_UNUSED(probe)

    if (argc >= 4 && qstrcmp(argv[2], "--capped") == 0) {
        QStringList sets;
        for (int i = 4; i < argc; ++i)
            sets << QString::fromLocal8Bit(argv[i]);
        return capped(QString::fromLocal8Bit(argv[1]), rlim_t(QByteArray(argv[3]).toULongLong()), sets);
    }
    SettingsStore store(QString::fromLocal8Bit(argv[1]));
    if (argc == 3 && qstrcmp(argv[2], "--generations") == 0) {
        for (int generation = 1;; ++generation) {
            const QString value = QString::number(generation) + QString(2000, QLatin1Char('x'));
            // Held, so that each generation goes to the disk in one write.
            store.hold();
            for (int k = 0; k < 200; ++k)
                store.set(QString(), QStringLiteral("generation/k%1").arg(k, 3, 10, QLatin1Char('0')), value);
            store.release();
            std::printf("%d\n", generation);
            std::fflush(stdout);
            store.flush();
        }
    }
    QVariantMap values;
    bool written = false;
    for (int i = 2; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1Char('+'))) {
            const int equals = argument.indexOf(QLatin1Char('='));
            store.set(QString(), argument.mid(1, equals - 1), argument.mid(equals + 1));
            written = true;
        }
    }
    if (written)
        store.flush();
    for (int i = 2; i < argc; ++i) {
        const QString key = QString::fromLocal8Bit(argv[i]);
        if (!key.startsWith(QLatin1Char('+')))
            values.insert(key, store.get(QString(), key));
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << values;
    }
    std::printf("%s\n", bytes.toBase64().constData());
    return 0;
}
