#include "util/json/VariantBody.h"
#include "LibraryLogging.h"

#include "util/core/CheckedVariant.h"
#include "util/json/JSON.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>

namespace Util {

namespace {

// Client and server agree on the stream format through the version, so it is named
// rather than left to whatever the Qt library in use defaults to.
const QDataStream::Version streamVersion = QDataStream::Qt_5_15;

// What a body may hold: JSON values only in text Qt's JSON reader can take without leaking.
const VariantRules &bodyRules()
{
    static const VariantRules rules {[](const QByteArray &text) { return !JSON::repeatsKey(text); }, false};
    return rules;
}

// The walk's reason when it refused; otherwise Qt's reader failed on what the walk let through,
// which a stream of another Qt version can do.
void warnBadStream(const QString &refusal)
{
    qCWarning(lcLibrary).noquote() << "failed to parse qvariant datastream -"
                                   << (refusal.isEmpty()
                                              ? QStringLiteral("possible mismatch of client and server Qt versions")
                                              : refusal);
}

} // namespace

QByteArray qvariantToByteArray(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    stream.setVersion(streamVersion);
    stream << value;
    return bytes;
}

QVariant qvariantFromByteArray(const QByteArray &body)
{
    return qvariantFromByteArray(body, streamVersion);
}

QVariant qvariantFromByteArray(const QByteArray &body, int version)
{
    return qvariantFromByteArray(body, version, bodyRules());
}

QVariant qvariantFromByteArray(const QByteArray &body, int version, const VariantRules &rules)
{
    // Bodies and stored values are written at Qt 4.2 or later; anything else is refused.
    if (version < QDataStream::Qt_4_2 || version > QDataStream::Qt_DefaultCompiledVersion) {
        qCWarning(lcLibrary) << "qvariantFromByteArray: unsupported data-stream version" << version;
        return QVariant();
    }
    // The body comes from another process: it is walked first, and read only when whole.
    QDataStream stream(body);
    stream.setVersion(version);
    QVariant value;
    QString refusal;
    if (!readWalkedVariant(stream, value, rules, &refusal) || stream.status() != QDataStream::Ok)
        warnBadStream(refusal);
    return value;
}

QDataStream &readCheckedVariant(QDataStream &stream, QVariant &value)
{
    QString refusal;
    if (!readWalkedVariant(stream, value, bodyRules(), &refusal))
        warnBadStream(refusal);
    return stream;
}

QVariant qvariantFromContent(const QByteArray &body, const QString &contentType)
{
    if (contentType == QLatin1String(QVariantContentType))
        return qvariantFromByteArray(body);
    return JSON::JSONToVariant(body);
}

bool isQVariantContentType(const QByteArray &headerValue)
{
    const int parameters = headerValue.indexOf(';');
    const QByteArray type = (parameters < 0 ? headerValue : headerValue.left(parameters)).trimmed();
    return qstricmp(type.constData(), QVariantContentType) == 0;
}

} // namespace Util
