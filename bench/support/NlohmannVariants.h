#pragma once

// nlohmann-json documents made from and read into the records' variant forms, for the
// benchmarks whose peer writes and reads the same records through nlohmann-json: the peer
// builds its document from what the records give (toJSON) inside the timed loop and hands
// what it parsed to the records (fromJSON), as our path does through its own JSON text.

#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

namespace Bench {

inline nlohmann::json toNlohmann(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QVariantMap: {
        nlohmann::json object = nlohmann::json::object();
        const QVariantMap &map = *static_cast<const QVariantMap *>(value.constData());
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.emplace(it.key().toStdString(), toNlohmann(it.value()));
        return object;
    }
    case QMetaType::QVariantList: {
        nlohmann::json array = nlohmann::json::array();
        for (const QVariant &element : *static_cast<const QVariantList *>(value.constData()))
            array.push_back(toNlohmann(element));
        return array;
    }
    case QMetaType::QStringList: {
        nlohmann::json array = nlohmann::json::array();
        for (const QString &element : *static_cast<const QStringList *>(value.constData()))
            array.push_back(element.toStdString());
        return array;
    }
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->toStdString();
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return nullptr;
    }
}

inline QVariant fromNlohmann(const nlohmann::json &value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        QVariantMap map;
        for (auto it = value.cbegin(); it != value.cend(); ++it)
            map.insert(map.cend(), QString::fromStdString(it.key()), fromNlohmann(it.value()));
        return map;
    }
    case nlohmann::json::value_t::array: {
        QVariantList list;
        list.reserve(int(value.size()));
        for (const nlohmann::json &element : value)
            list.append(fromNlohmann(element));
        return list;
    }
    case nlohmann::json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string &>());
    case nlohmann::json::value_t::boolean:
        return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return qlonglong(value.get<qint64>());
    case nlohmann::json::value_t::number_unsigned: {
        const quint64 number = value.get<quint64>();
        return number <= quint64(std::numeric_limits<qint64>::max()) ? QVariant(qlonglong(number))
                                                                     : QVariant(double(number));
    }
    case nlohmann::json::value_t::number_float:
        return value.get<double>();
    default:
        return QVariant::fromValue(nullptr);
    }
}

} // namespace Bench
