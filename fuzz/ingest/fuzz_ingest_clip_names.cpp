// Clip names and clip-name templates as a capture channel takes them from users, templates and
// configuration jobs: the first line is a clip name to count on, the second a name with "%n"
// placeholders to number, the rest the JSON form of clip-name tokens. A counted name always ends
// with a separator and a number, numbering leaves no placeholder behind, and the same tokens
// given twice change an output only once. These are the readers of ConfigurationMetaData.cpp
// (src/ingest/capture) that take outside values.
#include "FuzzSupport.h"

#include "ingest/capture/ConfigurationPrivate.h"
#include "util/json/JSON.h"

#include <QRegularExpression>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Cut as bytes, then decoded: texts are always whole UTF-16, as names from a template are.
    const QList<QByteArray> lines = fuzzBytes(data, size).split('\n');
    const QString name = QString::fromUtf8(lines.value(0).left(256));
    const QString pattern = QString::fromUtf8(lines.value(1).left(256));
    QByteArray tokens;
    for (int i = 2; i < lines.size(); ++i)
        tokens += lines.at(i) + '\n';

    static const QRegularExpression counted(QStringLiteral("[-_]\\d+$"));
    const QString next = Ingest::incrementClipName(name);
    check(counted.match(next).hasMatch());
    check(next != name);

    for (int number : {0, 1, 42, -7}) {
        const QVariant numbered = Ingest::maybeDoSubstitutions(pattern, number);
        check(numbered.type() == QVariant::String);
        check(!numbered.toString().contains(QLatin1String("%n"), Qt::CaseInsensitive));
    }
    const QVariant other = Ingest::maybeDoSubstitutions(QVariant(qulonglong(size)), 3);
    check(other == QVariant(qulonglong(size)));

    const QVariant json = JSON::JSONToVariant(tokens);
    Ingest::JobOutputData output;
    Ingest::updateOutput(output, QStringLiteral("clipname_tokens"), json, false);
    check(!Ingest::updateOutput(output, QStringLiteral("clipname_tokens"), json, false));
    Ingest::updateOutput(output, QStringLiteral("clipname"), QString::fromUtf8(tokens.left(64)), false);
    check(!Ingest::updateOutput(output, QStringLiteral("clipname"), QString::fromUtf8(tokens.left(64)), false));
    return 0;
}
