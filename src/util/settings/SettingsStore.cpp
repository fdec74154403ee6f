#include "util/settings/SettingsStore.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QSettings>
#include <QStandardPaths>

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
    // The file may hold the password: its owner alone may read it.
    if (QFileInfo::exists(file))
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

QString SettingsStore::systemFolder()
{
    return QStringLiteral("/etc/velmorant");
}

QString SettingsStore::userFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/velmorant");
}
