#pragma once

#include "model/entries/AssetEntry.h"

#include <QAbstractTableModel>
#include <QFlags>
#include <QSortFilterProxyModel>

namespace AssetMetaData {

// The sections of the metadata table, for the filtered views.
enum MetaDataSection {
    MetaDataSectionMetaData = 1,
    MetaDataSectionVideo = 2,
    MetaDataSectionAudio = 4,
    MetaDataSectionTimecode = 8,
    MetaDataSectionKeywords = 16
};
Q_DECLARE_FLAGS(MetaDataSections, MetaDataSection)

bool isInMetaDataRange(int field);
bool isInVideoRange(int field);
bool isInAudioRange(int field);
bool isInTimecodeRange(int field);
// 30-32; the two blank rows under the comment too when browse comment search is on.
bool isInkeywordsRange(int field, bool withCommentSearch);

// The technical and descriptive metadata of one asset entry, one field per row: the label in the
// even column, the value in the odd one. Edits are written to the live clip or asset at once.
class Model : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum UserField {
        FieldName = 0,
        FieldProject,
        FieldTape,
        FieldScene,
        FieldTake,
        FieldCaptured,
        FieldModified,
        FieldMediaSpace,
        FieldBackups,
        FieldOwner,
        FieldStatus,
        FieldAlsoAvailableAs,
        FieldVideoFormat,
        FieldVideoFileType,
        FieldVideoCodec,
        FieldFrameResolution,
        FieldAspectRatio,
        FieldFrameRate,
        FieldVideoTrack,
        FieldAudioFileType,
        FieldAudioBitDepth,
        FieldAudioSampleRate,
        FieldAudioTracks,
        FieldDataTracks,
        FieldStartTimecode,
        FieldEndTimecode,
        FieldDuration,
        FieldMarkIn,
        FieldMarkOut,
        FieldInOut,
        FieldComment,
        FieldBlank1,
        FieldBlank2,
        FieldBlank3,
        FieldBlank4
    };
    Q_ENUM(UserField)

    explicit Model(QObject *parent = nullptr);
    ~Model() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // True only when the value was taken: written to the clip or asset, or a toggle set.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The other clips of the entry's capture are read in the background: the "Also available
    // as" row stays blank until alsoAvailableRead().
    void setAsset(AssetEntry entry);
    const AssetEntry &asset() const;
    // Whether the entry's capture is still being read.
    bool isLookingUp() const;
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    bool isToggleable(const QModelIndex &index) const;
    QModelIndex indexOfField(UserField field) const;
    int fieldOfIndex(const QModelIndex &index) const;
    // Every cell changed, for a live asset whose values moved.
    void refresh();
    bool isFieldSuitableForCurrentAsset(UserField field) const;

    // The display toggles of the frame rate, duration and in-out rows.
    bool rateAsFields() const;
    bool durationAsTimecode() const;
    bool inOutAsTimecode() const;

    class ModelPrivate;

signals:
    // The codecs of the entry's capture are in (also when there are none).
    void alsoAvailableRead();

private:
    ModelPrivate *d;
};

// Shows the rows of chosen sections that apply to the kind of asset shown.
class FilteredModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit FilteredModel(QObject *parent = nullptr);

    MetaDataSections sections() const { return m_sections; }
    bool commentSearch() const { return m_commentSearch; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    friend FilteredModel *createFilteredModel(QAbstractItemModel *, MetaDataSections, QObject *);

    MetaDataSections m_sections;
    bool m_commentSearch = false;
};

// The browse-comment-search flag is read once, here. The parent owns the proxy.
FilteredModel *createFilteredModel(QAbstractItemModel *source, MetaDataSections sections, QObject *parent);

} // namespace AssetMetaData

Q_DECLARE_OPERATORS_FOR_FLAGS(AssetMetaData::MetaDataSections)
