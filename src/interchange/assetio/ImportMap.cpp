#include "interchange/assetio/ImportMap.h"

#include <QStringList>

#include <algorithm>

namespace AssetIO {

ImportMap::ImportMap(const QMap<QString, QString> &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        insert(it.key(), it.value());
}

int ImportMap::part(int parent, const QString &name)
{
    const QPair<int, QString> key(parent, name);
    const auto found = m_children.constFind(key);
    if (found != m_children.constEnd())
        return *found;
    m_parts.append({parent, name});
    m_children.insert(key, m_parts.size() - 1);
    return m_parts.size() - 1;
}

void ImportMap::insert(int part, const QString &field)
{
    m_fields.insert(part, field);
}

void ImportMap::insert(const QString &path, const QString &field)
{
    int at = -1;
    for (const QString &name : path.split(QLatin1Char('/')))
        at = part(at, name);
    insert(at, field);
}

int ImportMap::find(const QString &path) const
{
    int at = -1;
    for (const QString &name : path.split(QLatin1Char('/'))) {
        const auto found = m_children.constFind(qMakePair(at, name));
        if (found == m_children.constEnd())
            return -1;
        at = *found;
    }
    return at;
}

QString ImportMap::value(const QString &path) const
{
    return m_fields.value(find(path));
}

QString ImportMap::path(int part) const
{
    QStringList names;
    for (int at = part; at >= 0; at = m_parts.at(at).parent)
        names.append(m_parts.at(at).name);
    std::reverse(names.begin(), names.end());
    return names.join(QLatin1Char('/'));
}

QMap<QString, QString> ImportMap::toMap() const
{
    QMap<QString, QString> map;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        map.insert(path(it.key()), it.value());
    return map;
}

} // namespace AssetIO
