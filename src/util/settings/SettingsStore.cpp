#include "util/settings/SettingsStore.h"

#include "util/app/Version.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCodec>

#include <mutex>

namespace {

// A value whose INI text would be read back as another type (a one-item list as a string,
// an empty list as nothing, numbers and key sequences as text). QSettings writes it as a
// typed variant and reads it back whole; get() unwraps it.
struct SettingsTypedValue
{
    QVariant value;
};

QDataStream &operator<<(QDataStream &stream, const SettingsTypedValue &typed)
{
    return stream << typed.value;
}

QDataStream &operator>>(QDataStream &stream, SettingsTypedValue &typed)
{
    return stream >> typed.value;
}

} // namespace

Q_DECLARE_METATYPE(SettingsTypedValue)

namespace {

int typedValueType()
{
    // Registered before any QSettings reads a file that may hold such values.
    static const int type = [] {
        const int id = qRegisterMetaType<SettingsTypedValue>("SettingsTypedValue");
        qRegisterMetaTypeStreamOperators<SettingsTypedValue>("SettingsTypedValue");
        return id;
    }();
    return type;
}

bool losesTypeInIni(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::QKeySequence:
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return true;
    default:
        return false;
    }
}

} // namespace

SettingsStore::SettingsStore(const QString &fileName)
{
    typedValueType();
    m_settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
}

SettingsStore::SettingsStore(const QString &organization, const QString &application)
{
    typedValueType();
    m_settings = std::make_unique<QSettings>(QSettings::UserScope, organization, application);
}

SettingsStore::~SettingsStore()
{
    const QString file = fileName();
    m_settings.reset();
    restrictFile(file);
}

void SettingsStore::init(const QString &) { }

void SettingsStore::set(const QString &, const QString &key, const QVariant &value)
{
    if (losesTypeInIni(value))
        m_settings->setValue(key, QVariant::fromValue(SettingsTypedValue {value}));
    else
        m_settings->setValue(key, value);
}

QVariant SettingsStore::get(const QString &, const QString &key)
{
    const QVariant value = m_settings->value(key, QVariant());
    if (value.userType() == typedValueType())
        return value.value<SettingsTypedValue>().value;
    return value;
}

void SettingsStore::remove(const QString &, const QString &key)
{
    m_settings->remove(key);
}

QList<Settings::Key> SettingsStore::keys(const QString &group)
{
    QList<Settings::Key> result;
    m_settings->beginGroup(group);
    const QStringList names = m_settings->childKeys();
    for (const QString &name : names)
        result.append(Settings::Key(name, Settings::Key::Reset));
    m_settings->endGroup();
    return result;
}

void SettingsStore::flush()
{
    m_settings->sync();
    restrictFile(fileName());
}

void SettingsStore::clear(const QString &)
{
    m_settings->clear();
}

void SettingsStore::shutdown() { }

QString SettingsStore::fileName() const
{
    return m_settings ? m_settings->fileName() : QString();
}

void SettingsStore::restrictFile(const QString &file)
{
    // The file may hold the password: its owner alone may read it. Whatever else stands in
    // its place (a folder) is not the store's to change.
    if (QFileInfo(file).isFile())
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

QString SettingsStore::unescapedKey(const QString &written)
{
    // The escapes QSettings writes in INI keys: "\\" for "/", "%XX" and "%UXXXX" for other
    // characters.
    QString key;
    key.reserve(written.size());
    for (int i = 0; i < written.size(); ++i) {
        const QChar c = written.at(i);
        if (c == QLatin1Char('\\')) {
            key += QLatin1Char('/');
            continue;
        }
        if (c == QLatin1Char('%')) {
            const bool wide = i + 1 < written.size() && written.at(i + 1) == QLatin1Char('U');
            const int digits = wide ? 4 : 2;
            const int start = i + 1 + (wide ? 1 : 0);
            bool ok = false;
            const ushort code = written.mid(start, digits).toUShort(&ok, 16);
            if (ok && start + digits <= written.size()) {
                key += QChar(code);
                i = start + digits - 1;
                continue;
            }
        }
        key += c;
    }
    return key;
}

void SettingsStore::forEachLine(const QByteArray &text, const std::function<bool(const QByteArray &line)> &visit)
{
    const char *const data = text.constData();
    const int size = text.size();
    int start = 0;
    for (int at = 0; at < size; ++at) {
        if (data[at] != '\n' && data[at] != '\r')
            continue;
        if (!visit(QByteArray::fromRawData(data + start, at - start)))
            return;
        if (data[at] == '\r' && at + 1 < size && data[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    visit(QByteArray::fromRawData(data + start, size - start));
}

QString SettingsStore::unreadableReason(const QByteArray &content)
{
    if (content.contains('\0'))
        return QStringLiteral("binary content");

    QTextCodec *const utf8 = QTextCodec::codecForName("UTF-8");
    QString reason;
    QString section;
    bool continued = false;
    bool inQuotes = false;
    int number = 0;
    forEachLine(content, [&](const QByteArray &raw) {
        ++number;
        // Line by line, so that a large file is not decoded whole. A character cut by the line
        // end is as bad as any other broken one.
        QTextCodec::ConverterState state;
        utf8->toUnicode(raw.constData(), raw.size(), &state);
        if (state.invalidChars > 0 || state.remainingChars > 0) {
            reason = QStringLiteral("not UTF-8 text");
            return false;
        }
        const QByteArray line = raw.trimmed();
        QByteArray value = line;
        if (!continued) {
            if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
                return true;
            if (line.startsWith('[')) {
                if (!line.endsWith(']')) {
                    reason = QStringLiteral("section not closed on line %1").arg(number);
                    return false;
                }
                section = QString::fromUtf8(line.mid(1, line.size() - 2));
                return true;
            }
            const int equals = line.indexOf('=');
            if (equals < 0) {
                reason = QStringLiteral("no \"=\" on line %1").arg(number);
                return false;
            }
            value = line.mid(equals + 1).trimmed();
            const bool general = section.isEmpty() || section == QLatin1String("General");
            if (general && line.left(equals).trimmed() == "version") {
                const QString text = QString::fromUtf8(value).remove(QLatin1Char('"'));
                if (!text.isEmpty() && Version::fromString(text) == Version()) {
                    reason = QStringLiteral("no version on line %1").arg(number);
                    return false;
                }
            }
        }
        continued = valueContinues(value, &inQuotes);
        return true;
    });
    return reason;
}

bool SettingsStore::valueContinues(const QByteArray &text, bool *inQuotes)
{
    for (int at = 0; at < text.size(); ++at) {
        if (text.at(at) == '\\') {
            if (at + 1 == text.size())
                return true;
            ++at; // an escaped character
        } else if (text.at(at) == '"') {
            *inQuotes = !*inQuotes;
        }
    }
    return *inQuotes;
}

int SettingsStore::keySeparator(const QByteArray &line)
{
    bool inQuotes = false;
    for (int at = 0; at < line.size(); ++at) {
        const char c = line.at(at);
        if (c == '\\')
            ++at; // an escaped character
        else if (c == '"')
            inQuotes = !inQuotes;
        else if (c == '=' && !inQuotes)
            return at;
    }
    return -1;
}

QString SettingsStore::systemFolder()
{
    return QStringLiteral("/etc/velmorant");
}

QString SettingsStore::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velmorant");
}
