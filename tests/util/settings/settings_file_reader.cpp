// Reads keys of an INI settings file through the local store and writes what it found as
// one Base64 line: a QVariantMap in QDataStream form. An argument "+key=text" sets the key to
// the text first (written before the keys are read), as another process on the file would.
// With "--generations" it writes generation after generation of 200 long values, each key of
// a generation holding its number and each generation in one write, and prints each number as
// the write of it begins, until it is killed.

#include "util/settings/SettingsStore.h"

#include <QColor>
#include <QDataStream>
#include <QKeySequence>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    // Load the GUI value types (key sequences, colours) as the program has them.
    const QKeySequence probe = QKeySequence::fromString(QStringLiteral("Ctrl+A"));
    Q_UNUSED(probe)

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
