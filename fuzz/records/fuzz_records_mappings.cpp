// Feeds fuzzed bytes to what the metadata mappings read from outside: the findings in a
// mapping's JSON, sample texts converted with a value format, sidecar and media space rules
// against names, and match paths judged as XPath. The first byte picks the reader; texts are
// split at the first NUL. Findings read back to the same JSON; a wildcard rule agrees with
// an anchored, case-insensitive expression built from its escaped parts.
#include "RecordFuzzing.h"
#include "records/mappings/FieldInfoData.h"
#include "records/mappings/MappingValueFormat.h"
#include "records/mappings/WildcardRule.h"
#include "records/mappings/XPathCheck.h"
#include "util/json/JSON.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>

namespace {

using RecordFuzzing::check;

QString tokenOf(int field)
{
    static const QStringList tokens {"name", "base_format", "info"};
    return field >= 0 && field < tokens.size() ? tokens.at(field) : QString();
}

int fieldOf(const QString &token)
{
    for (int field = 0; field < 3; ++field) {
        if (tokenOf(field) == token)
            return field;
    }
    return -1;
}

class Findings : public Qorm::FieldInfoData
{
public:
    Findings()
        : FieldInfoData(2, &tokenOf, &fieldOf)
    {
    }
};

void fuzzFindings(const QByteArray &bytes)
{
    Findings findings;
    findings.fromJSON(JSON::JSONToVariant(bytes));
    findings.toJSON(Qorm::SystemData::DirtyOnly);
    const QByteArray written = JSON::VariantToJSON(findings.toJSON(0));
    Findings again;
    check(again.fromJSON(JSON::JSONToVariant(written)));
    check(JSON::VariantToJSON(again.toJSON(0)) == written);
}

QPair<QString, QString> twoTexts(const QByteArray &bytes)
{
    const int split = bytes.indexOf('\0');
    if (split < 0)
        return {QString::fromUtf8(bytes), QString()};
    return {QString::fromUtf8(bytes.left(split)), QString::fromUtf8(bytes.mid(split + 1))};
}

void fuzzValue(uint8_t selector, const QByteArray &bytes)
{
    static const int types[] = {0, QMetaType::Bool, QMetaType::Int, QMetaType::Double, QMetaType::QString,
        QMetaType::QDate, QMetaType::QTime, QMetaType::QDateTime, QMetaType::UInt, QMetaType::ULongLong,
        qMetaTypeId<Media::Timecode>(), qMetaTypeId<Media::FrameRate>()};
    const auto texts = twoTexts(bytes);
    const int type = types[(selector >> 2) % (sizeof(types) / sizeof(types[0]))];
    const QVariant value = Qorm::MappingValueFormat::stringToVariant(texts.first, type, texts.second);
    if (value.isValid() && type != 0)
        check(value.userType() == type);
    const QDateTime dateTime = Qorm::MappingValueFormat::stringToDateTime(texts.first, texts.second);
    check(!dateTime.isValid() || dateTime.timeSpec() == Qt::UTC);
    Qorm::MappingValueFormat::dateTimeToString(dateTime, texts.second);
}

void fuzzRule(const QByteArray &bytes)
{
    const auto texts = twoTexts(bytes);
    // The expression engine gives up (no match) on its backtracking limit where many stars
    // meet a long name; the rule itself has no such limit. Compare only where it cannot.
    if (texts.first.count(QLatin1Char('*')) > 6)
        return;
    QStringList alternatives;
    for (const QString &text : texts.first.split(QLatin1Char(','))) {
        QStringList parts = text.split(QLatin1Char('*'));
        for (QString &part : parts)
            part = QRegularExpression::escape(part);
        alternatives << parts.join(QLatin1String(".*"));
    }
    const QRegularExpression oracle(QRegularExpression::anchoredPattern(alternatives.join(QLatin1Char('|'))),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (!oracle.isValid())
        return;
    // Case folding differs between the two beyond ASCII; compare only where it cannot.
    for (const QChar c : texts.first + texts.second) {
        if (c.unicode() >= 0x80)
            return;
    }
    // The expression engine finds nothing in a null text, not even an empty match.
    const QString name = texts.second.isNull() ? QStringLiteral("") : texts.second;
    check(Qorm::WildcardRule(texts.first).matches(name) == oracle.match(name).hasMatch());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool silenced = (qInstallMessageHandler(RecordFuzzing::quiet), true);
    (void)silenced;
    if (size < 1 || size > 4096)
        return 0;
    const QByteArray bytes = fuzzBytes(data, size, 1);
    switch (data[0] & 3) {
    case 0:
        fuzzFindings(bytes);
        break;
    case 1:
        fuzzValue(data[0], bytes);
        break;
    case 2:
        fuzzRule(bytes);
        break;
    default: {
        // What the rule bound refuses is never compiled.
        const QString rule = QString::fromUtf8(bytes);
        const bool valid = Qorm::XPathCheck::isValidXPath(rule);
        check(!valid || Qorm::XPathCheck::ruleError(rule).isEmpty());
        break;
    }
    }
    return 0;
}
