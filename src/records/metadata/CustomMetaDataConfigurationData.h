#pragma once

#include "media/core/AspectRatio.h"
#include "records/base/SystemData.h"
#include "records/ingestserver/Codec.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/metadata/CustomMetaDataUIGroupData.h"
#include "records/naming/StringToken.h"
#include "records/searchfields/SearchVocabulary.h"
#include "records/searchresults/SearchResults.h"
#include "util/core/Maybe.h"

#include <QBitArray>
#include <QDebug>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace Qorm {

// A custom-metadata template: its fields and their panel groups, who may use it, three flags,
// and the ingest and display settings it brings (codecs, media spaces, audio channels, sort
// order, display aspect ratio, clip-name format, required fields). One flat JSON object.
class CustomMetaDataConfigurationData : public SystemData
{
public:
    // Dirty marks; Settings is marked with every setting's own number.
    enum Field {
        Name = 1,
        Default = 2,
        Enabled = 3,
        Settings = 4,
        Fields = 5,
        Public = 6,
        Members = 7,
        UserGroups = 8,
        Spaces = 9,
        Codecs = 10,
        AudioChannels = 11,
        SortOrder = 12,
        DisplayAspectRatio = 13,
        ClipNameFormat = 14,
        RequiredFields = 15,
        InheritedMembers = 16
    };

    CustomMetaDataConfigurationData() = default;
    ~CustomMetaDataConfigurationData() override;

    bool isValid() const { return m_id > 0; }
    // By id alone.
    bool operator==(const CustomMetaDataConfigurationData &other) const { return m_id == other.m_id; }
    bool operator!=(const CustomMetaDataConfigurationData &other) const { return !(*this == other); }

    int id() const { return m_id; }
    // Also tells every field which template it belongs to.
    void setConfigurationID(int id);
    QString name() const { return m_name; }
    bool setName(const QString &name);
    bool isDefault() const { return m_default; }
    void setDefault(bool isDefault);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isPublic() const { return m_public; }
    void setPublic(bool isPublic);
    // The setters sort the names; lists read from JSON keep their order.
    QStringList members() const { return m_members; }
    void setMembers(const QStringList &members);
    QStringList inheritedMembers() const { return m_inheritedMembers; }
    void setInheritedMembers(const QStringList &members);
    QStringList userGroups() const { return m_userGroups; }
    void setUserGroups(const QStringList &groups);
    bool isAvailableToUser(const QString &user) const;
    bool isAvailableToUserGroup(const QString &group) const;

    QList<CustomMetaDataFieldData> &fields() { return m_fields; }
    const QList<CustomMetaDataFieldData> &fields() const { return m_fields; }
    // Marks the fields on every call.
    void setFields(QList<CustomMetaDataFieldData> fields);
    void sortFields();
    // Keeps every field's place inside its group, and packs the fields of no group.
    void validateUIGroups();
    QList<CustomMetaDataUIGroupData> &uiGrouping() { return m_uiGrouping; }
    const QList<CustomMetaDataUIGroupData> &uiGrouping() const { return m_uiGrouping; }
    void setUIGrouping(QList<CustomMetaDataUIGroupData> groups) { m_uiGrouping = std::move(groups); }
    QList<CustomMetaDataFieldData> fieldsThatExtend(CustomMetaDataFieldData::Extends extends) const;
    QStringList customFieldKeys(CustomMetaDataFieldData::Extends extends) const;

    // The settings. Each but the required fields may be absent; the live template reads an
    // absent codec or space setting as "all enabled".
    const Maybe<QList<Ingest::Codec>> &codecs() const { return m_codecs; }
    void setCodecs(const QList<Ingest::Codec> &codecs);
    const Maybe<QMap<QUuid, QString>> &spaces() const { return m_spaces; }
    void setSpaces(const QMap<QUuid, QString> &spaces);
    Maybe<QBitArray> audioChannels() const { return m_audioChannels; }
    void setAudioChannels(const QBitArray &channels);
    const Maybe<Search::SortDescription> &sortOrder() const { return m_sortOrder; }
    void setSortOrder(const Search::SortDescription &sort);
    const Maybe<Media::AspectRatio> &displayAspectRatio() const { return m_displayAspectRatio; }
    void setDisplayAspectRatio(const Media::AspectRatio &ratio);
    const Maybe<StringTokenList> &clipNameFormat() const { return m_clipNameFormat; }
    void setClipNameFormat(const StringTokenList &format);
    const QList<Search::Field> &requiredFields() const { return m_requiredFields; }
    void setRequiredFields(const QList<Search::Field> &fields);

    QVariant settingsToJSON() const;
    // This template's settings laid over the base: its own win, those it cleared since the
    // last store override with their cleared form, the others leave the base alone.
    QVariant mergeSettings(const QVariant &base) const;
    bool settingsFromJSON(const QVariant &value);

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

private:
    void markSetting(int field);
    void setSortedList(QStringList &member, const QStringList &list, int field);

    int m_id = -1;
    QString m_name;
    bool m_default = false;
    bool m_enabled = true;
    bool m_public = true;
    QStringList m_members;
    QStringList m_inheritedMembers;
    QStringList m_userGroups;
    QList<CustomMetaDataFieldData> m_fields;
    QList<CustomMetaDataUIGroupData> m_uiGrouping;
    Maybe<QList<Ingest::Codec>> m_codecs;
    Maybe<QMap<QUuid, QString>> m_spaces;
    Maybe<QBitArray> m_audioChannels;
    Maybe<Search::SortDescription> m_sortOrder;
    Maybe<Media::AspectRatio> m_displayAspectRatio;
    Maybe<StringTokenList> m_clipNameFormat;
    QList<Search::Field> m_requiredFields;
};

QDebug operator<<(QDebug debug, const CustomMetaDataConfigurationData &configuration);

} // namespace Qorm
