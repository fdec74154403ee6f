/*
 * Turns byte counts into short texts with a unit and parses such texts back. Both directions share
 * the same tables, in which a unit's index is the power of the step, 1024 or 1000, that it stands
 * for. The names are translated, so a text is read back with the names of the running translation.
 * Input that cannot be handled gives "[invalid]" or 0 with a warning.
 */
#include "util/files/FileSize.h"
#include "LibraryLogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// The index carries the meaning: entry 0 is a factor of 1, entry 1 is one step, entry 2 is the
// step squared. Both lists must keep that order.
struct UnitNames
{
    QStringList base1024;
    QStringList base1000;
};

// Built once, on first use; translated in the "global" context.
const UnitNames &unitNames()
{
    // The static keeps the first translation, so a translator installed after the first use has no
    // effect on the names.
    static const UnitNames names = [] {
        UnitNames n;
        const char *const base1024[] = {QT_TRANSLATE_NOOP("global", "B"), QT_TRANSLATE_NOOP("global", "KB"),
            QT_TRANSLATE_NOOP("global", "MB"), QT_TRANSLATE_NOOP("global", "GB"), QT_TRANSLATE_NOOP("global", "TB"),
            QT_TRANSLATE_NOOP("global", "PB")};
        const char *const base1000[] = {QT_TRANSLATE_NOOP("global", "B"), QT_TRANSLATE_NOOP("global", "KiB"),
            QT_TRANSLATE_NOOP("global", "MiB"), QT_TRANSLATE_NOOP("global", "GiB"), QT_TRANSLATE_NOOP("global", "TiB"),
            QT_TRANSLATE_NOOP("global", "PiB")};
        for (const char *name : base1024)
            n.base1024 << QCoreApplication::translate("global", name);
        for (const char *name : base1000)
            n.base1000 << QCoreApplication::translate("global", name);
        return n;
    }();
    return names;
}

// An unknown prefix gets an empty list, which toString() turns into "[invalid]".
const QStringList &namesFor(int prefix)
{
    static const QStringList none;
    switch (prefix) {
    case FileSize::Base1024:
        return unitNames().base1024;
    case FileSize::Base1000:
        return unitNames().base1000;
    default:
        return none;
    }
}

double stepFor(int prefix)
{
    return prefix == FileSize::Base1000 ? 1000.0 : 1024.0;
}

} // namespace

QString FileSize::toString(quint64 bytes, Prefix prefix, unsigned int precision)
{
    const double step = stepFor(prefix);
    const QStringList &names = namesFor(prefix);

    double v = double(bytes);
    int i = 0;
    bool invalid = false;
    // One division moves one unit up: 1536 bytes with Base1024 become 1.5 at index 1, written
    // "1.50 KB" with a precision of 2.
    while (v >= step) {
        // Reached at once for an empty list. With six names, 64-bit counts drop below the step
        // first, so 1024 PB leaves the loop at index 6 and is caught by the check after it.
        if (i == names.size()) {
            invalid = true;
            break;
        }
        ++i;
        v /= step;
    }
    if (invalid || i >= names.size()) {
        qCWarning(lcLibrary) << "File size in excess of petabytes. something's gone wrong ( bytes" << bytes
                             << ", prefix" << int(prefix) << ")";
        return QStringLiteral("[invalid]");
    }
    // QString::number writes a full stop whatever the locale.
    const QString number = QString::number(v, 'f', int(precision));
    // The width of 5 pads short numbers on the left; simplified() takes the padding off again.
    return QStringLiteral("%1 %2").arg(number, 5).arg(names.at(i)).simplified();
}

quint64 FileSize::fromString(const QString &text)
{
    const QString lowered = text.simplified().toLower();
    if (lowered.isEmpty())
        return 0;

    QString rest = lowered;
    double multiplier = 1.0;
    bool found = false;
    for (int prefix : {int(Base1000), int(Base1024)}) {
        const QStringList &names = namesFor(prefix);
        // Longer units are tried before the plain "B". "1.5 KiB" gives 1500, and "12 KB" falls
        // through to the Base1024 names and gives 12288. Without a unit the number counts as
        // bytes.
        for (int i = names.size() - 1; i >= 0 && !found; --i) {
            const QString name = names.at(i).toLower();
            if (name.isEmpty() || !lowered.endsWith(name))
                continue;
            const int before = lowered.size() - name.size() - 1;
            // "12kb" must not be taken for "B" preceded by the letter k.
            if (before >= 0 && lowered.at(before).isLetter())
                continue;
            rest = lowered.left(lowered.size() - name.size());
            multiplier = std::pow(stepFor(prefix), i);
            found = true;
        }
        if (found)
            break;
    }

    bool ok = false;
    const double number = QLocale::c().toDouble(rest.trimmed(), &ok);
    const double result = ok ? multiplier * number : 0.0;
    // Negative, infinite and out-of-range numbers have no byte count; converting them would be undefined.
    if (!ok || !std::isfinite(result) || result < 0.0 || result >= 18446744073709551616.0) {
        qCWarning(lcLibrary) << "FileSize::fromString: failed to parse:" << rest;
        return 0;
    }
    return quint64(result);
}

QPair<quint64, quint64> FileSize::decompose(quint64 bytes)
{
    // Zero divides by 1024 without end, so it must not reach the loop.
    if (bytes == 0)
        return qMakePair(quint64(0), quint64(1));
    quint64 value = bytes;
    quint64 multiplier = 1;
    // Divides only while nothing is lost: 3145728 gives 3 and 1048576, while 1536 gives 1536 and
    // 1.
    while (value % 1024 == 0) {
        value /= 1024;
        multiplier *= 1024;
    }
    return qMakePair(value, multiplier);
}
