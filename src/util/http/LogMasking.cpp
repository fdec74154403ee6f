#include "util/http/LogMasking.h"

#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QDebug>
#include <QRegularExpression>
#include <QVariant>

namespace Http {

namespace {

const char kMask[] = "******";

// The variant form of the JSON masking: a value under a secret key is masked whole.
QVariant masked(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        const QVariant password = map.value(QStringLiteral("password"));
        const bool describesPassword = password.userType() == QMetaType::Bool && password.toBool();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const bool secret
                = JSON::isSecretKey(it.key()) || (describesPassword && JSON::isPropertyValueKey(it.key()));
            it.value() = secret ? QVariant(QString::fromLatin1(kMask)) : masked(it.value());
        }
        return map;
    }
    case QMetaType::QVariantHash: {
        QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            it.value() = JSON::isSecretKey(it.key()) ? QVariant(QString::fromLatin1(kMask)) : masked(it.value());
        return hash;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = masked(element);
        return list;
    }
    default:
        return value;
    }
}

bool isJsonDocument(const QByteArray &text)
{
    const QByteArray trimmed = text.trimmed();
    if (!trimmed.startsWith('{') && !trimmed.startsWith('['))
        return false;
    return !JSON::readDocument(trimmed).isNull();
}

// The end of a value that starts at 'from': a quoted string, the rest of the line for an
// authorization ("Basic ..."), else up to the next separator.
int valueEnd(const QString &text, int from, bool wholeLine)
{
    int end = from;
    if (end < text.size() && text.at(end) == QLatin1Char('"')) {
        for (++end; end < text.size() && text.at(end) != QLatin1Char('"'); ++end) {
            if (text.at(end) == QLatin1Char('\\'))
                ++end;
        }
        return qMin(end + 1, int(text.size()));
    }
    const QString stops = wholeLine ? QStringLiteral("\r\n&") : QStringLiteral("\r\n\t \"&,;}]");
    while (end < text.size() && !stops.contains(text.at(end)))
        ++end;
    return end;
}

// "key=value", "key: value" and "\"key\": value" in text that is not a JSON document.
QByteArray maskedText(const QByteArray &text)
{
    static const QRegularExpression pair(QStringLiteral("([\\w.-]+)\"?\\s*[:=][ \\t]*"));
    const QString source = QString::fromUtf8(text.constData(), text.size()); // past any NUL byte
    QString result;
    int done = 0;
    int from = 0;
    QRegularExpressionMatch match = pair.match(source, from);
    while (match.hasMatch()) {
        const QString key = match.captured(1);
        from = match.capturedEnd(0);
        if (JSON::isSecretKey(key)) {
            const int end = valueEnd(source, from, key.contains(QLatin1String("authorization"), Qt::CaseInsensitive));
            if (end > from) {
                const bool quoted = source.at(from) == QLatin1Char('"');
                result += source.midRef(done, from - done);
                result += quoted ? QStringLiteral("\"%1\"").arg(QLatin1String(kMask)) : QString::fromLatin1(kMask);
                done = end;
                from = end;
            }
        }
        match = pair.match(source, from);
    }
    if (done == 0)
        return text;
    result += source.midRef(done);
    return result.toUtf8();
}

} // namespace

QByteArray maskedForLog(const QByteArray &body, const QString &contentType)
{
    if (body.isEmpty())
        return body;
    if (contentType.startsWith(QLatin1String(Util::QVariantContentType))) {
        // The body comes from the other side: only the validating reader may decode it.
        const QVariant value = Util::qvariantFromByteArray(body);
        if (value.isValid()) {
            QString text;
            QDebug(&text) << masked(value);
            return text.toUtf8();
        }
        return QByteArray("<") + QByteArray::number(body.size()) + " bytes of unreadable data-stream body>";
    }
    if (isJsonDocument(body))
        return JSON::maskSecrets(body);
    // JSON cut short or refused (a repeated key) is masked pair by pair first, so that a
    // record under a secret key is hidden whole.
    return maskedText(JSON::maskSecrets(body));
}

QMap<QByteArray, QByteArray> maskedHeadersForLog(const QMap<QByteArray, QByteArray> &headers)
{
    QMap<QByteArray, QByteArray> result = headers;
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (JSON::isSecretKey(QString::fromLatin1(it.key())))
            it.value() = kMask;
    }
    return result;
}

} // namespace Http
