#include "model/browser/MediaMetaDataModel.h"
#include "LibraryLogging.h"
#include "model/assets/Thumbnail.h"
#include "model/entries/AssetEntry.h"
#include "model/stores/AssetDataStore.h"
#include "model/users/User.h"
#include "records/assets/AssetData.h"
#include "records/assets/ClipData.h"
#include "util/files/FileSize.h"
#include "util/thread/BackgroundCall.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPair>
#include <QPointer>

namespace {

// The store's sort field of each fixed column; the backups column has none.
const Search::Field columnFields[MediaMetaDataModel::FixedColumnCount] = {
    Search::CLIPNAME,
    Search::FILE_SIZE,
    Search::FRAME_SIZE,
    Search::CAPTURED,
    Search::MODIFIED,
    Search::FILE_TYPE,
    Search::VIDEO_CODEC,
    Search::FRAME_RATE,
    Search::CLIP_START_TIME,
    Search::CLIP_END_TIME,
    Search::CLIP_DURATION,
    Search::MEDIA_SPACES_NAMES,
    Search::DIR,
    Search::FILENAME,
    Search::STATUS,
    Search::ASPECT_RATIO,
    Search::COMMENTS,
    Search::SCENE,
    Search::TAKE,
    Search::TAPE,
    Search::PROJECT,
    Search::NO_FIELD,
};

// The header titles of the fixed columns, translated in each model's own context.
const char *const columnTitles[MediaMetaDataModel::FixedColumnCount] = {
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Name"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Size"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Res."),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Captured"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Modified"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "File Type"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Codec"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Frame Rate"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Timecode Start"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Timecode End"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Duration"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Media Space"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Directory"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "File Name"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Status"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Aspect Ratio"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Comment"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Scene"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Take"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Tape"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Project"),
    QT_TRANSLATE_NOOP("MediaMetaDataModel", "Backups"),
};

const char *const missingTimecode = "--:--:--:--";

bool isRecording(AssetEntry *entry)
{
    return entry->status() & Qorm::ClipData::ClipRecording;
}

QString sizeText(AssetEntry *entry)
{
    if (isRecording(entry))
        return MediaMetaDataModel::tr("Recording");
    return FileSize::toString(quint64(entry->fileSize()), FileSize::Base1024, 2);
}

QString joined(const QVariant &value)
{
    QStringList texts;
    for (const QVariant &item : value.toList())
        texts << item.toString();
    return texts.join(QStringLiteral(", "));
}

} // namespace

MediaMetaDataModel::MediaMetaDataModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

MediaMetaDataModel::~MediaMetaDataModel() = default;

Search::SortDescription MediaMetaDataModel::columnDescription(int) const
{
    return Search::SortDescription(Search::CLIPNAME, Qt::AscendingOrder);
}

void MediaMetaDataModel::setViewMode(ViewMode mode)
{
    if (mode == m_viewMode)
        return;
    beginResetModel();
    m_viewMode = mode;
    endResetModel();
}

void MediaMetaDataModel::followStoreSettings()
{
    if (m_store)
        connect(m_store, &AssetDataStore::excludeSubclipsChanged, this, &MediaMetaDataModel::excludeSubclipsChanged);
}

QPixmap MediaMetaDataModel::entryThumb(AssetEntry *entry, bool small) const
{
    if (!entry)
        return QPixmap();
    const QSize box = small ? MediaMetaData::Thumbnail::iconSize() : m_pictureSize;
    if (!entry->thumbServes(box) && !entry->thumbFetching() && m_store) {
        QPointer<AssetDataStore> store = m_store;
        QPointer<MediaMetaDataModel> model = const_cast<MediaMetaDataModel *>(this);
        const AssetEntry::ThumbFetch fetch = entry->beginThumbFetch(box);
        // The store owns the entry: the result is dropped with it. On the picture pool: the
        // rows' pictures never hold the threads of what the user asked for.
        Thread::readPictureInBackground(
            store.data(),
            [fetch] {
                bool ownCame = false;
                const QImage image = fetch.load(&ownCame);
                return qMakePair(image, ownCame);
            },
            [store, model, entry, fetch](const QPair<QImage, bool> &loaded) {
                if (!store || !store->holds(entry) || !entry->endThumbFetch(fetch, loaded.first, loaded.second))
                    return;
                store->announceChanged(entry);
                if (model && model->m_store == store)
                    model->thumbnailCame(entry);
            });
    }
    if (small)
        return entry->smallThumbIfReady();
    return entry->thumbIfReady();
}

bool MediaMetaDataModel::excludeSubclips() const
{
    return m_store && m_store->excludeSubclips();
}

bool MediaMetaDataModel::filterOnExtension() const
{
    return m_store && m_store->filterOnExtension();
}

int MediaMetaDataModel::columnPosition(const Search::SortDescription &description) const
{
    if (!description.customFieldName.isEmpty() || description.fixedField == Search::NO_FIELD)
        return -1;
    for (int column = 0; column < FixedColumnCount; ++column) {
        if (columnFields[column] == description.fixedField)
            return column;
    }
    return -1;
}

QStringList MediaMetaDataModel::locationLines(AssetEntry *entry, const QString &archiveSuffix)
{
    const Qorm::FileLocationData &file = entry->primaryFileLocationData();
    const QFileInfo local = file.localFile();
    if (local.exists() && !local.absoluteFilePath().isEmpty())
        return {local.absoluteFilePath()};
    const QString user = User::current().userName();
    QStringList lines;
    const auto add = [&](const QList<Qorm::LocationData> &locations, const QString &suffix) {
        for (const Qorm::LocationData &location : locations)
            lines << QStringLiteral("%1/%2").arg(location.mediaSpaceName(), location.userFullPath(user)) + suffix;
    };
    add(file.mediaSpaceLocations(), QString());
    add(file.goneMediaSpaceLocations(), QStringLiteral(" [deleted]"));
    add(file.archiveMediaSpaceLocations(), archiveSuffix);
    return lines;
}

QString MediaMetaDataModel::tooltipPathLines(AssetEntry *entry)
{
    // Paths and media-space names are outside text: escaped so they show as written.
    QStringList lines = locationLines(entry, QStringLiteral(" [archive]"));
    for (QString &line : lines)
        line = line.toHtmlEscaped();
    return lines.join(QStringLiteral("<br>"));
}

QVariant MediaMetaDataModel::columnTitle(const char *context, int section) const
{
    if (section < 0)
        return {};
    if (section < FixedColumnCount)
        return QCoreApplication::translate(context, columnTitles[section]);
    const int custom = section - FixedColumnCount;
    if (custom >= m_customColumns.size())
        return {};
    return m_customColumns.at(custom).name;
}

Search::SortDescription MediaMetaDataModel::sortDescriptionOf(int column) const
{
    if (column >= 0 && column < FixedColumnCount) {
        if (columnFields[column] == Search::NO_FIELD)
            return {};
        return Search::SortDescription(columnFields[column], Qt::AscendingOrder);
    }
    const int custom = column - FixedColumnCount;
    if (custom < 0 || custom >= m_customColumns.size())
        return {};
    return Search::SortDescription(m_customColumns.at(custom).key, Qt::AscendingOrder);
}

CustomModelField MediaMetaDataModel::customField(int customIndex, const char *modelName) const
{
    if (customIndex < 0)
        return {};
    if (customIndex >= m_customColumns.size()) {
        qCWarning(lcLibrary).noquote()
            << QStringLiteral("%1::customData: no header for custom section").arg(QString::fromLatin1(modelName))
            << customIndex;
        return {};
    }
    return m_customColumns.at(customIndex);
}

int MediaMetaDataModel::customColumnOf(const QString &key, int firstCustomColumn) const
{
    for (int i = 0; i < m_customColumns.size(); ++i) {
        if (m_customColumns.at(i).key == key)
            return firstCustomColumn + i;
    }
    return -1;
}

Qt::Alignment MediaMetaDataModel::columnAlignment(int column)
{
    switch (column) {
    case NameColumn:
    case DirectoryColumn:
    case FileNameColumn:
    case CommentColumn:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case SizeColumn:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    }
}

QVariant MediaMetaDataModel::displayRole(AssetEntry *entry, int column) const
{
    if (!entry)
        return {};
    const bool recording = isRecording(entry);
    switch (column) {
    case NameColumn: {
        if (m_viewMode != ListViewMode)
            return entry->getName();
        // Filled in one pass each: a name or path may itself hold "%1".
        const QString where = locationLines(entry, QStringLiteral(" [archived]")).join(QLatin1Char('\n'));
        const QString width = QString::number(entry->frameWidth());
        const QString height = QString::number(entry->frameHeight());
        if (entry->hasValidClip()) {
            if (entry->frameWidth() > 0 && entry->frameHeight() > 0) {
                return tr("%1\n%2\n%3\n%4 (%5 x %6)")
                    .arg(entry->getName(), where, sizeText(entry), entry->videoCodec(), width, height);
            }
            const Media::Timecode length
                = Media::Timecode::inclusiveDuration(entry->timecodeStart(), entry->timecodeEnd());
            return tr("%1\n%2\n%3\n%4")
                .arg(entry->getName(), where, sizeText(entry), length.toString(Media::Timecode::FormatDuration));
        }
        if (entry->hasValidImage()) {
            return tr("%1\n%2\n%3 (%5 x %6)").arg(entry->getName(), where, sizeText(entry), width, height);
        }
        if (entry->hasValidFile())
            return tr("%1\n%2\n%3").arg(entry->getName(), where, sizeText(entry));
        return entry->getName();
    }
    case SizeColumn:
        return sizeText(entry);
    case ResolutionColumn:
        if (entry->frameWidth() > 0 && entry->frameHeight() > 0)
            return QStringLiteral("%4 x %5").arg(entry->frameWidth()).arg(entry->frameHeight());
        return QStringLiteral("-");
    case CapturedColumn:
        return entry->captured().toLocalTime();
    case ModifiedColumn:
        return entry->modified().toLocalTime();
    case FileTypeColumn:
        return entry->fileType().toUpper();
    case CodecColumn:
        return entry->videoCodec();
    case FrameRateColumn:
        if (entry->timecodeStart().isNull())
            return QStringLiteral("-");
        return entry->timecodeStart().frameRate().toString();
    case TimecodeStartColumn:
        return entry->timecodeStart().toString(Media::Timecode::FormatDisplay);
    case TimecodeEndColumn:
        if (recording)
            return QString::fromLatin1(missingTimecode);
        return entry->timecodeEnd().toString(Media::Timecode::FormatDisplay);
    case DurationColumn:
        if (recording)
            return QString::fromLatin1(missingTimecode);
        return entry->duration().toString(Media::Timecode::FormatDisplay);
    case MediaSpaceColumn:
        return entry->mediaSpaces().join(QStringLiteral(", "));
    case DirectoryColumn:
        return entry->directories().join(QStringLiteral(", "));
    case FileNameColumn:
        return entry->primaryFileLocationData().fileName();
    case StatusColumn:
        return Qorm::ClipData::statusToString(Qorm::ClipData::ClipStatus(entry->status()));
    case AspectRatioColumn:
        if (entry->displayAspectRatio().isValid())
            return entry->displayAspectRatio().toString();
        return QStringLiteral("-");
    default:
        break;
    }
    const QExplicitlySharedDataPointer<Qorm::Asset> asset = entry->asset();
    if (!asset)
        return {};
    switch (column) {
    case CommentColumn:
        return asset->assetData().comments();
    case SceneColumn:
        return entry->scene();
    case TakeColumn:
        return entry->take();
    case TapeColumn:
        return entry->tape();
    case ProjectColumn:
        return entry->project();
    case BackupsColumn:
        return entry->backups().join(QStringLiteral(", "));
    default:
        break;
    }
    const int custom = column - FixedColumnCount;
    if (custom < 0 || custom >= m_customColumns.size())
        return {};
    const QVariant value = asset->assetData().customData(m_customColumns.at(custom).key);
    if (value.type() == QVariant::StringList || value.type() == QVariant::List)
        return joined(value);
    return value;
}

void MediaMetaDataModel::rebuildCustomColumns(const char *modelName, int firstCustomColumn, bool announce)
{
    const int oldCount = m_customColumns.size();
    QList<CustomModelField> columns;
    const Qorm::CustomConfiguration &configuration = CustomUI::instance()->configuration();
    if (configuration.isValid()) {
        qCDebug(lcLibrary).nospace() << modelName << ": using template: " << configuration.name();
        for (const Qorm::CustomMetaDataFieldData &field : configuration.fields(Qorm::CustomMetaDataFieldData::Assets)) {
            if (field.type() == QVariant::Map)
                continue;
            qCDebug(lcLibrary) << "Adding custom column:" << field.name() << field.type();
            columns.append(CustomModelField(field));
        }
    }
    const int newCount = columns.size();
    const bool inserting = announce && newCount > oldCount;
    const bool removing = announce && newCount < oldCount;
    if (inserting)
        beginInsertColumns(QModelIndex(), firstCustomColumn + oldCount, firstCustomColumn + newCount - 1);
    else if (removing)
        beginRemoveColumns(QModelIndex(), firstCustomColumn + newCount, firstCustomColumn + oldCount - 1);
    m_customColumns = columns;
    if (inserting)
        endInsertColumns();
    else if (removing)
        endRemoveColumns();
}
