#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QVariant>

namespace Admin {

// A notification for users that the admin service keeps. Presentation and image are the
// service's own words, stored as they come.
class NotificationData
{
public:
    NotificationData() = default;

    // All six keys, JSON null for a null identity, an empty text or a null expiry.
    QVariant toJSON() const;
    // False, with nothing changed, for a value that is no JSON object or an empty one; otherwise
    // every field is reset and the keys present are read ("expires" "unlimited" stays null).
    bool fromJSON(const QVariant &value);

    bool operator==(const NotificationData &other) const;
    bool operator!=(const NotificationData &other) const { return !(*this == other); }

    QUuid identity;
    QString title;
    QString description;
    QString presentation;
    QString image;
    QDateTime expiry;
};

} // namespace Admin

Q_DECLARE_METATYPE(Admin::NotificationData)
