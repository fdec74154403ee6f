#include "util/http/LogMasking.h"

#include <QDataStream>
#include <QDebug>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QVariant>

namespace Http {

namespace {

const char *const kMask = "******";

bool isCredentialsName(const QString &name)
{
    return name.contains(QLatin1String("credential"), Qt::CaseInsensitive);
}

QVariant masked(const QVariant &value, bool everything)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (isSecretName(it.key()) && !it.value().isNull())
                it.value() = QString::fromLatin1(kMask);
            else
                it.value() = masked(it.value(), everything || isCredentialsName(it.key()));
        }
        return map;
    }
    case QMetaType::QVariantHash: {
        QVariantHash hash = value.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it) {
            if (isSecretName(it.key()) && !it.value().isNull())
                it.value() = QString::fromLatin1(kMask);
            else
                it.value() = masked(it.value(), everything || isCredentialsName(it.key()));
        }
        return hash;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant &element : list)
            element = masked(element, everything);
        return list;
    }
    case QMetaType::QStringList:
        if (!everything)
            return value;
        return QStringList(QString::fromLatin1(kMask));
    default:
        if (everything && !value.isNull())
            return QString::fromLatin1(kMask);
        return value;
    }
}

QByteArray maskedText(const QByteArray &text)
{
    // "Authorization: Basic ..." and the like: the whole rest of the line.
    static const QRegularExpression authorization(
        QStringLiteral("(authorization\"?\\s*[:=]\\s*)(\"(?:[^\"\\\\]|\\\\.)*\"|[^\\r\\n&]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // key=value, "key": "value", key: value
    static const QRegularExpression pair(
        QStringLiteral("((?:password|passwd|secret|token|credential)[\\w.-]*\"?\\s*[:=]\\s*)"
                       "(\"(?:[^\"\\\\]|\\\\.)*\"|[^\\s&,;}\\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    QString result = QString::fromUtf8(text);
    for (const QRegularExpression *expression : {&authorization, &pair}) {
        QString out;
        int last = 0;
        auto it = expression->globalMatch(result);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            out += result.midRef(last, match.capturedStart(2) - last);
            const bool quoted = match.captured(2).startsWith(QLatin1Char('"'));
            out += quoted ? QStringLiteral("\"%1\"").arg(QLatin1String(kMask)) : QString::fromLatin1(kMask);
            last = match.capturedEnd(2);
        }
        out += result.midRef(last);
        result = out;
    }
    return result.toUtf8();
}

} // namespace

bool isSecretName(const QString &name)
{
    static const char *const words[] = {"password", "passwd", "secret", "token", "authorization"};
    for (const char *word : words) {
        if (name.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QByteArray maskedForLog(const QByteArray &body, const QString &contentType)
{
    if (body.isEmpty())
        return body;
    if (contentType.startsWith(QLatin1String("application/x-qvariant"))) {
        QDataStream stream(body);
        QVariant value;
        stream >> value;
        if (stream.status() == QDataStream::Ok && stream.atEnd() && value.isValid()) {
            QString text;
            QDebug(&text) << masked(value, false);
            return text.toUtf8();
        }
        return QByteArray("<") + QByteArray::number(body.size()) + " bytes of unreadable data-stream body>";
    }
    const QByteArray trimmed = body.trimmed();
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(trimmed, &error);
        if (error.error == QJsonParseError::NoError)
            return QJsonDocument::fromVariant(masked(document.toVariant(), false)).toJson(QJsonDocument::Compact);
    }
    return maskedText(body);
}

QMap<QByteArray, QByteArray> maskedHeadersForLog(const QMap<QByteArray, QByteArray> &headers)
{
    QMap<QByteArray, QByteArray> result = headers;
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (isSecretName(QString::fromLatin1(it.key())))
            it.value() = kMask;
    }
    return result;
}

} // namespace Http
