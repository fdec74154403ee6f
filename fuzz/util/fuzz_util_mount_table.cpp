// Reads fuzzed text as the kernel's mount table, and checks the escape decoding against a
// second, independent decoding of each field.
#include "FuzzSupport.h"
#include "util/files/MountTable.h"

#include <QByteArray>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

namespace {

// "\ooo" with a first digit of 0 to 3 is one byte; anything else stays as it is.
QByteArray decoded(const QByteArray &field)
{
    static const QRegularExpression escape(QStringLiteral("\\\\([0-3][0-7][0-7])"));
    const QString text = QString::fromLatin1(field.constData(), field.size()); // NUL bytes included
    QByteArray result;
    int done = 0;
    QRegularExpressionMatchIterator it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += text.midRef(done, match.capturedStart() - done).toLatin1();
        result += char(match.captured(1).toInt(nullptr, 8));
        done = match.capturedEnd();
    }
    result += text.midRef(done).toLatin1();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray table = fuzzBytes(data, size);
    const QList<MountEntry> entries = MountTable::parse(table);
    check(entries.size() <= table.count('\n') + 1);
    // Device numbers are read whole or not at all.
    for (const MountEntry &entry : entries)
        check((entry.major < 0) == (entry.minor < 0));
    // Whitespace separates the fields, so each whitespace-free word is a field as the table holds it.
    for (const QByteArray &field : table.simplified().split(' '))
        check(MountTable::unescape(field) == decoded(field));
    return 0;
}
