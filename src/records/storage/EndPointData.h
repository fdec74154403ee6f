#pragma once

#include "records/base/SystemData.h"

#include <QMetaType>

namespace Qorm {

enum EndPointType : int {
    EndPointUnknown = 0,
    EndPointHttp = 1,
    EndPointFtp = 2,
    EndPointUdt = 3,
    EndPointAspera = 4,
    EndPointVimeo = 5,
    EndPointYouTube = 6,
    EndPointMax = 7
};

// "unknown", "http", "ftp", "udt", "aspera", "vimeo", "you_tube", "max"; a value outside the
// table stops the program.
QString endPointTypeToString(EndPointType type);
// Exact, case-sensitive; a text that matches none gives unknown with a warning.
EndPointType endPointTypeFromString(const QString &text);

// Field numbers of an endpoint; 0 (the ID) is never marked.
enum EndPointDataField {
    EndPointDataDatabaseId = 0,
    EndPointDataUuid = 1,
    EndPointDataLabel = 2,
    EndPointDataType = 3,
    EndPointDataSettings = 4
};

// A transfer endpoint kept by the metadata service: a labelled destination of one type with
// free-form settings. The settings may hold credentials under any key, so they are never
// written to a log.
class EndPointData : public SystemData
{
public:
    EndPointData() = default;

    int databaseId() const { return m_databaseId; }
    // Never marks.
    void setDatabaseId(int id) { m_databaseId = id; }
    QUuid uuid() const { return m_uuid; }
    // Warns when a different UUID replaces one that was set.
    void setUuid(const QUuid &uuid);
    QString label() const { return m_label; }
    void setLabel(const QString &label) { setField(m_label, label, EndPointDataLabel); }
    EndPointType type() const { return m_type; }
    void setType(EndPointType type) { setField(m_type, type, EndPointDataType); }
    QVariantMap settings() const { return m_settings; }
    void setSettings(const QVariantMap &settings) { setField(m_settings, settings, EndPointDataSettings); }
    // Marks unless the key already holds an equal value.
    void addSetting(const QString &key, const QVariant &value);
    // Invalid when the key is absent.
    QVariant getSetting(const QString &key) const { return m_settings.value(key); }

    bool isValid() const { return m_databaseId > 0 && !m_uuid.isNull() && m_type != EndPointUnknown; }
    bool operator==(const EndPointData &other) const;
    bool operator!=(const EndPointData &other) const { return !(*this == other); }

    // "endpoint_id" (unless -1) and "uuid" (unless null) whatever the flags.
    QVariant toJSON(int flags) const override;
    // Resets every field first; marks what it reads (the type only when known). Never fails.
    bool fromJSON(const QVariant &value) override;

private:
    int m_databaseId = -1;
    QUuid m_uuid;
    QString m_label;
    EndPointType m_type = EndPointUnknown;
    QVariantMap m_settings;
};

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::EndPointData)
