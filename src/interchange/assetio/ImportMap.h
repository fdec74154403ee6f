#pragma once

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

namespace AssetIO {

// A custom-field import map: which path of a file ("/CLIPS/CLIP/USER3", its parts joined by "/")
// feeds which field. Paths are held by their parts, each part once however many paths run
// through it, so that a map read from a file costs what the file holds however deep its paths
// lie; a whole path is written out only when asked for.
class ImportMap
{
public:
    ImportMap() = default;
    // The map of those whole paths.
    ImportMap(const QMap<QString, QString> &map);

    // The part of the name below the parent part (-1 for the first part of a path), added when
    // missing.
    int part(int parent, const QString &name);
    // The field of the path that ends in the part, in place of any before.
    void insert(int part, const QString &field);
    void insert(const QString &path, const QString &field);

    int size() const { return m_fields.size(); }
    bool isEmpty() const { return m_fields.isEmpty(); }
    // Null when the map has no such path.
    QString value(const QString &path) const;
    // Every path written out whole, with its field.
    QMap<QString, QString> toMap() const;

private:
    struct Part
    {
        int parent = -1;
        QString name;
    };

    // The part the path ends in; -1 when the map holds none of that path.
    int find(const QString &path) const;
    QString path(int part) const;

    QVector<Part> m_parts;
    QHash<QPair<int, QString>, int> m_children; // parent and name to the part
    QHash<int, QString> m_fields; // by the part the path ends in
};

} // namespace AssetIO
