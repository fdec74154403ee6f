// Walks and reads fuzzed data streams as reply bodies and typed settings values are read: the
// first byte picks the rules (JSON text allowed, settings types allowed) and the stream version,
// the rest is the stream. A walk that refuses says why and leaves nothing read; a value that is
// read, written again, is let through again. Qt's GUI module is linked, so that the settings
// types (colours, key sequences, fonts) are read as in the program.
#include "FuzzSupport.h"
#include "util/core/CheckedVariant.h"
#include "util/json/JSON.h"

#include <QDataStream>
#include <QVariant>

#include <cstdint>

namespace {

const QDataStream::Version versions[]
    = {QDataStream::Qt_5_15, QDataStream::Qt_5_6, QDataStream::Qt_5_0, QDataStream::Qt_4_8};

Util::VariantRules rulesFor(uint8_t choice)
{
    Util::VariantRules rules;
    if (choice & 1)
        rules.jsonText = [](const QByteArray &text) { return !JSON::repeatsKey(text); };
    rules.settingsTypes = choice & 2;
    return rules;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Util::VariantRules rules = rulesFor(data[0]);
    const QDataStream::Version version = versions[(data[0] >> 2) % 4];
    const QByteArray bytes = fuzzBytes(data, size, 1);

    QDataStream walked(bytes);
    walked.setVersion(version);
    QString walkRefusal;
    const bool walks = Util::walkVariant(walked, rules, &walkRefusal);
    check(walks == walkRefusal.isEmpty());

    QDataStream read(bytes);
    read.setVersion(version);
    QVariant value;
    QString readRefusal;
    const bool accepted = Util::readWalkedVariant(read, value, rules, &readRefusal);
    // The read walks exactly as the walk does, and a refused read reads nothing.
    check(accepted == walks);
    check(readRefusal == walkRefusal);
    if (!accepted) {
        check(!value.isValid());
        check(read.status() == QDataStream::ReadCorruptData);
        return 0;
    }
    if (read.status() != QDataStream::Ok)
        return 0;

    QByteArray written;
    {
        QDataStream out(&written, QIODevice::WriteOnly);
        out.setVersion(version);
        out << value;
    }
    QDataStream again(written);
    again.setVersion(version);
    QVariant copy;
    check(Util::readWalkedVariant(again, copy, rules));
    return 0;
}
