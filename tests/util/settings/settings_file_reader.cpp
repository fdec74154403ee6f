// Reads keys of an INI settings file through the local store and writes what it found as
// one Base64 line: a QVariantMap in QDataStream form.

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
    QVariantMap values;
    for (int i = 2; i < argc; ++i) {
        const QString key = QString::fromLocal8Bit(argv[i]);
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
