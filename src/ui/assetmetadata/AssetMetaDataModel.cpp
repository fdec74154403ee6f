/*
 * Shows the metadata of one asset as a table with a label and a value column, where the row number
 * is the field number. setAsset() swaps the entry, starts a background look-up of the other codecs
 * of the clip's capture and resets the model; the answer later fills one row. data() takes its
 * texts from the private class, and setData() either hands edits to the clip or asset for a
 * background write or flips one of three display toggles. The filtered proxy picks rows by section
 * and by what suits the kind of asset, relying on row and field being equal.
 */
#include "AssetMetaDataModel.h"

#include "media/audio/AudioEncoding.h"
#include "media/core/FrameRate.h"
#include "media/core/TimecodePeriod.h"
#include "media/encodings/VideoEncoding.h"
#include "records/assets/ClipData.h"
#include "ui/sessions/AdminServer.h"
#include "util/core/RichText.h"
#include "util/thread/BackgroundCall.h"

#include "LibraryLogging.h"

#include <QColor>
#include <QCoreApplication>
#include <QLocale>

namespace AssetMetaData {

namespace {

constexpr int ColumnCount = 2;
// With two columns, 69 cells round up to 35 rows, fields 0 to 34, which reaches the end of the
// keyword range with comment search on.
constexpr int CellCount = 69;

// The free functions here belong to no class that could supply a translation context, so it is
// named by hand. Text without a translation in that context comes back unchanged.
QString tr(const char *text)
{
    return QCoreApplication::translate("AssetMetaData::Model::ModelPrivate", text);
}

// These fields have two ways of showing the same value; a check box on the value cell switches
// between them.
bool isToggleField(int field)
{
    return field == Model::FieldFrameRate || field == Model::FieldDuration || field == Model::FieldInOut;
}

// One track gives "A1", eight give "A1-A8". Callers handle a count of 0 themselves, as it would
// read "A1-A0".
QString trackRange(const QString &letter, int count)
{
    if (count == 1)
        return letter + QLatin1Char('1');
    return letter + QStringLiteral("1-") + letter + QString::number(count);
}

QString timecodeText(const Media::Timecode &timecode)
{
    return timecode.toString(Media::Timecode::FormatDisplay);
}

QString durationText(const Media::Timecode &start, const Media::Timecode &end, bool asTimecode)
{
    return Media::Timecode::inclusiveDuration(start, end)
        .toString(asTimecode ? Media::Timecode::FormatDisplay : Media::Timecode::FormatDuration);
}

// The system locale's long form, in local time.
QString longDate(const QDateTime &time)
{
    return QLocale::system().toString(time.toLocalTime(), QLocale::LongFormat);
}

// The tests run from specific to general: listed sizes, then widths, then the 720-wide broadcast
// formats, then plain SD or HD. A 1920 x 1080 picture matches none of the earlier ones and ends as
// "HD".
QString videoFormatName(const Media::FrameFormat &format)
{
    const int width = format.size().width();
    const int height = format.size().height();
    if (width < 1)
        return tr("Unknown");
    struct Named
    {
        int width;
        int height;
        const char *name;
    };
    // Widths such as 3840 and 7680 are no multiples of 1024, so they get their names only through
    // this table and only with the listed height.
    static const Named named[] = {{1024, 512, "1K"}, {1024, 576, "1K"}, {2048, 1024, "2K"}, {2048, 1080, "2K"},
        {2048, 1152, "2K"}, {3072, 1536, "3K"}, {3072, 1728, "3K"}, {3840, 2160, "4K UHD"}, {4096, 2048, "4K"},
        {4096, 2160, "4K"}, {4096, 2304, "4K"}, {4480, 1920, "4.5K"}, {5120, 2700, "5K"}, {7680, 4320, "8K UHD"}};
    for (const Named &size : named) {
        if (size.width == width && size.height == height)
            return tr(size.name);
    }
    if (width == 3584)
        return tr("3.5K");
    // Catches heights the table lacks: 2048 x 858 gives 2048 / 1024 = "2K", 6144 wide gives "6K".
    if (width % 1024 == 0)
        return QStringLiteral("%1K").arg(width / 1024);
    const Media::FrameRate rate = format.frameRate();
    // Height alone is not enough: 720 x 480 at 25 frames per second falls through to "SD". The
    // rate is compared with and without the drop-frame flag, since both count here.
    if (width == 720 && (height == 480 || height == 486 || height == 512)
        && (rate == Media::FrameRate(Media::FrameRate::Rate30000_1001)
            || rate == Media::FrameRate(Media::FrameRate::Rate30000_1001 | Media::FrameRate::DropFrame)))
        return QStringLiteral("NTSC");
    if (width == 720 && (height == 576 || height == 608) && rate == Media::FrameRate(Media::FrameRate::Rate25))
        return QStringLiteral("PAL");
    return width <= 720 ? tr("SD") : tr("HD");
}

} // namespace

// The five ranges follow one another without overlap, so a field belongs to at most one section.
// Their numbers must be kept in step with the field enumeration and the label table.
bool isInMetaDataRange(int field)
{
    return field >= 0 && field <= 11;
}

bool isInVideoRange(int field)
{
    return field >= 12 && field <= 18;
}

bool isInAudioRange(int field)
{
    return field >= 19 && field <= 23;
}

bool isInTimecodeRange(int field)
{
    return field >= 24 && field <= 29;
}

// Fields 33 and 34 belong to the section only when comment search is on.
bool isInkeywordsRange(int field, bool withCommentSearch)
{
    return field >= 30 && field <= (withCommentSearch ? 34 : 32);
}

// Holds the entry on show and all display state. It is a child of the model and serves as the
// context object of the background call.
class Model::ModelPrivate : public QObject
{
public:
    explicit ModelPrivate(Model *model)
        : QObject(model)
        , q(model)
    {
    }

    QString label(int field) const;
    QVariant value(int field, int role) const;
    bool isEditable(int field) const;
    Qorm::ClipPtr rateClip() const;
    QVariant audioFileType(int role) const;
    QVariant sampleRate() const;
    // Reads the other clips of the clip's capture on a worker; the codecs come back to
    // alsoAvailableRead() on this thread.
    void lookUpAlsoAvailable(const Qorm::ClipPtr &clip);
    void alsoAvailableRead(int lookup, const QStringList &codecs);

    const int columnCount = ColumnCount;
    const int cellCount = CellCount;
    AssetEntry entry;
    Model *q;
    // Empty both while a look-up runs and when it found nothing; the row's label is blank in
    // either case.
    QStringList alsoAvailable;
    // The look-up whose answer the entry waits for; answers of earlier ones are dropped.
    int lookup = 0;
    bool lookingUp = false;
    // Taken from the clip in setAsset(); 0 blanks the label of the data tracks row.
    int dataTracks = 0;
    bool readOnly = false;
    // The three display toggles belong to the model, not to the entry: setAsset() leaves them as
    // they are.
    bool durationAsTimecode = false;
    bool inOutAsTimecode = false;
    bool rateAsFields = false;
};

void Model::ModelPrivate::lookUpAlsoAvailable(const Qorm::ClipPtr &clip)
{
    // The worker's answer carries this number. If setAsset() runs again first, the counter has
    // moved on: an answer numbered 2 meets a counter of 4 and is dropped.
    const int current = ++lookup;
    lookingUp = true;
    // The worker touches the live clips only, never this model; a model gone by the answer
    // hears nothing of it. On the program's pool: a slow database holds up no other work of Qt's.
    Thread::runInBackground(
        this,
        [clip] {
            QStringList codecs;
            // The clip's own codec and repeats are left out: a clip in X whose capture also holds
            // X, Y and Y yields just Y. The order is that of first appearance.
            const QString own = clip->videoCodecName();
            for (const Qorm::ClipPtr &other : clip->clipsInCapture(Qorm::Asset::Synchronous)) {
                if (!other)
                    continue;
                const QString codec = other->videoCodecName();
                if (codec != own && !codecs.contains(codec))
                    codecs << codec;
            }
            return codecs;
        },
        [this, current](const QStringList &codecs) { alsoAvailableRead(current, codecs); });
}

void Model::ModelPrivate::alsoAvailableRead(int answered, const QStringList &codecs)
{
    // A stale answer must leave lookingUp alone too, since a newer look-up may still be running.
    if (answered != lookup)
        return;
    // Cleared before the signals go out, so that a slot asking isLookingUp() already gets false.
    lookingUp = false;
    // Until now the row was blank: its label too shows only once there is something to list.
    if (codecs != alsoAvailable) {
        alsoAvailable = codecs;
        emit q->dataChanged(q->index(FieldAlsoAvailableAs, 0), q->index(FieldAlsoAvailableAs, ColumnCount - 1), {});
    }
    // Sent even when the list stayed empty, so that a listener learns the look-up has ended.
    emit q->alsoAvailableRead();
}

QString Model::ModelPrivate::label(int field) const
{
    // Indexed by field number: a new field needs its label at the same position, or all later rows
    // get the wrong one.
    static const char *const labels[] = {"Name:", "Project:", "Tape:", "Scene:", "Take:", "Captured",
        "Modified:", "Media Space:", "Backups:", "Owner:", "Status:", "Also available as:", "Video Format:",
        "Video File Type:", "Video Codec:", "Frame Resolution:", "Aspect Ratio:", "Frame Rate:", "Video Track:",
        "Audio File Type:", "Audio Bit Depth:", "Audio Sample Rate:", "Audio Tracks:", "Data Tracks:",
        "Start Timecode:", "End Timecode:", "Duration:", "Mark In:", "Mark Out:", "In-Out:", "Comment:"};
    // These two rows stay in the table without a label while there is nothing to show.
    if (field == FieldAlsoAvailableAs && alsoAvailable.isEmpty())
        return QString();
    if (field == FieldDataTracks && dataTracks == 0)
        return QString();
    // Rows after the comment have no entry in the table and get an empty label.
    if (field >= 0 && field <= FieldComment)
        return tr(labels[field]);
    return QString();
}

// Name and tape can be changed only when the server has the feature enabled; data() and flags()
// both go by this answer.
bool Model::ModelPrivate::isEditable(int field) const
{
    switch (field) {
    case FieldProject:
    case FieldScene:
    case FieldTake:
    case FieldComment:
        return true;
    case FieldName:
    case FieldTape:
        return Admin::Server::instance()->isFeatureEnabled(Qorm::FeatureUpdateAllMetaData);
    default:
        return false;
    }
}

// The frame rate comes from the clip if it has video, else from the first entry of the sequence.
// The result is null when neither offers a clip, and the caller must check for that.
Qorm::ClipPtr Model::ModelPrivate::rateClip() const
{
    if (entry.clip && entry.clip->hasVideo())
        return entry.clip;
    if (entry.sequence && entry.sequence->size() > 0) {
        const Qorm::SequenceEntry first = entry.sequence->entryAt(0);
        if (first.isValid())
            return first.clip();
    }
    return Qorm::ClipPtr();
}

QVariant Model::ModelPrivate::audioFileType(int role) const
{
    if (!entry.clip)
        return QVariant();
    // A dash says that the clip has no audio, while an invalid value, as given without a clip,
    // leaves the cell blank.
    if (entry.clip->audioTracks() == 0)
        return QStringLiteral("-");
    // Only the first audio essence is looked at; it speaks for all tracks.
    const Qorm::AudioEssenceData essence = entry.clip->audioEssenceData(0);
    const Media::AudioEncoding encoding = essence.encoding();
    // A compression the catalogue does not know at all (no encoding) is named from its text, as
    // the catalogue's "unknown" is.
    if (encoding == Media::AudioEncoding::unknown() || encoding == Media::AudioEncoding()) {
        // Compared in lower case, and the first match wins: a text holding both "pcm" and "aes"
        // gives "PCM". Text with none of the four is shown in capitals.
        const QString compression = essence.compression().toLower();
        if (compression.contains(QLatin1String("pcm")))
            return QStringLiteral("PCM");
        if (compression.contains(QLatin1String("aes")))
            return QStringLiteral("AES");
        if (compression.contains(QLatin1String("mp3")))
            return QStringLiteral("MP3");
        if (compression.contains(QLatin1String("aac")))
            return QStringLiteral("AAC");
        return essence.compression().toUpper();
    }
    return role == Qt::ToolTipRole ? encoding.longName() : encoding.shortName();
}

QVariant Model::ModelPrivate::sampleRate() const
{
    if (!entry.clip)
        return QVariant();
    if (entry.clip->audioTracks() == 0)
        return QStringLiteral("-");
    // Whole kilohertz are shown without decimals, others with three: 48000 gives "48 kHz", 44100
    // gives "44.100 kHz".
    const int rate = entry.clip->audioSampleRate();
    if (rate % 1000 == 0)
        return tr("%1 kHz").arg(rate / 1000);
    return tr("%1 kHz").arg(rate / 1000.0, 0, 'f', 3);
}

// The role matters only for the aspect ratio and the audio file type, whose tooltips are longer
// than the cell text. An invalid value means the field doesn't apply and leaves the cell blank.
QVariant Model::ModelPrivate::value(int field, int role) const
{
    if (!entry.isValid())
        return QVariant();
    const Qorm::ClipPtr &clip = entry.clip;
    const Qorm::SequencePtr &sequence = entry.sequence;
    switch (field) {
    case FieldName:
        return entry.getName();
    case FieldProject:
        return entry.project();
    case FieldTape:
        return entry.tape();
    case FieldScene:
        return entry.scene();
    case FieldTake:
        return entry.take();
    case FieldCaptured:
        return longDate(entry.captured());
    case FieldModified:
        return longDate(entry.modified());
    case FieldMediaSpace:
        return entry.mediaSpaces().join(QStringLiteral(", "));
    case FieldBackups:
        return entry.backups().join(QStringLiteral(", "));
    case FieldOwner:
        if (!clip)
            return QVariant();
        return clip->videoEssenceData().fileData().owner();
    case FieldStatus:
        return Qorm::ClipData::statusToString(Qorm::ClipData::ClipStatus(entry.status()));
    case FieldAlsoAvailableAs:
        return alsoAvailable.join(tr(", "));
    case FieldVideoFormat:
        return videoFormatName(entry.frameFormat());
    case FieldVideoFileType:
        return entry.fileType();
    case FieldVideoCodec:
        return entry.videoCodec();
    case FieldFrameResolution:
        return tr("%1 x %2").arg(entry.frameWidth()).arg(entry.frameHeight());
    case FieldAspectRatio: {
        const Media::AspectRatio ratio = entry.displayAspectRatio();
        if (!ratio.isValid())
            return QVariant();
        if (role == Qt::ToolTipRole)
            return tr("Display Aspect Ratio: %1").arg(ratio.toDisplayString());
        return ratio.toDisplayString();
    }
    case FieldFrameRate: {
        const Qorm::ClipPtr source = rateClip();
        if (!source)
            return QVariant();
        const Qorm::VideoEssenceData video = source->videoEssenceData();
        const Media::FrameRate rate = video.frameRate();
        if (!rateAsFields)
            return rate.toString();
        const Maybe<Media::FrameFormat::Dominance> dominance = video.encoding().dominance();
        // An encoding that states no dominance is treated as progressive.
        const bool progressive = !dominance.isPresent() || dominance.value() == Media::FrameFormat::DominanceProgressive
            || dominance.value() == Media::FrameFormat::DominanceProgressiveUnnamed;
        return rate.toFielddRateString(progressive);
    }
    case FieldVideoTrack:
        if (clip && clip->hasVideo())
            return tr("V1");
        return QVariant();
    case FieldAudioFileType:
        return audioFileType(role);
    case FieldAudioBitDepth:
        if (!clip)
            return QVariant();
        if (clip->audioTracks() == 0)
            return QStringLiteral("-");
        return tr("%1 bit").arg(clip->audioBitDepth());
    case FieldAudioSampleRate:
        return sampleRate();
    case FieldAudioTracks:
        if (!clip)
            return QVariant();
        if (clip->audioTracks() == 0)
            return QStringLiteral("-");
        return trackRange(QStringLiteral("A"), clip->audioTracks());
    case FieldDataTracks:
        if (!clip || !clip->hasData())
            return QVariant();
        if (clip->dataTracks() == 0)
            return QString();
        return trackRange(QStringLiteral("D"), clip->dataTracks());
    // For the timecodes and the duration a clip goes before a sequence; the marks below exist for
    // clips only.
    case FieldStartTimecode:
        if (clip)
            return timecodeText(clip->timecodeStart());
        if (sequence)
            return timecodeText(sequence->timecodeStart());
        return QVariant();
    case FieldEndTimecode:
        if (clip)
            return timecodeText(clip->timecodeEnd());
        if (sequence)
            return timecodeText(sequence->timecodeEnd());
        return QVariant();
    case FieldDuration:
        if (clip)
            return durationText(clip->timecodeStart(), clip->timecodeEnd(), durationAsTimecode);
        if (sequence)
            return durationText(sequence->timecodeStart(), sequence->timecodeEnd(), durationAsTimecode);
        return QVariant();
    case FieldMarkIn:
        if (!clip)
            return QVariant();
        return timecodeText(clip->boundedInOut().start());
    case FieldMarkOut:
        if (!clip)
            return QVariant();
        return timecodeText(clip->boundedInOut().end());
    case FieldInOut: {
        if (!clip)
            return QVariant();
        const Media::TimecodePeriod period = clip->boundedInOut();
        return durationText(period.start(), period.end(), inOutAsTimecode);
    }
    case FieldComment:
        if (const Qorm::AssetPtr asset = entry.asset())
            return asset->comments();
        return QVariant();
    default:
        return QVariant();
    }
}

Model::Model(QObject *parent)
    : QAbstractTableModel(parent)
    , d(new ModelPrivate(this))
{
}

Model::~Model() = default;

// A table: cells have no children.
int Model::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Rounds up, so an odd number of cells still gets its last row: (69 + 2 - 1) / 2 = 35.
    return (d->cellCount + d->columnCount - 1) / d->columnCount;
}

int Model::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return d->columnCount;
}

int Model::fieldOfIndex(const QModelIndex &index) const
{
    // Two cells make one field, so both columns of a row give the row number: row 17 gives 34 / 2
    // and 35 / 2, both 17.
    return (d->columnCount * index.row() + index.column()) / 2;
}

// Points at the value cell, the one that can be edited or toggled.
QModelIndex Model::indexOfField(UserField field) const
{
    return index(field, d->columnCount - 1);
}

QVariant Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const int field = fieldOfIndex(index);
    const bool valueColumn = index.column() % 2 == 1;
    switch (role) {
    case Qt::DisplayRole:
        return valueColumn ? d->value(field, role) : QVariant(d->label(field));
    case Qt::EditRole:
        // The editor starts from the text on display, hence the display role in place of the edit
        // role.
        if (valueColumn && d->isEditable(field))
            return d->value(field, Qt::DisplayRole);
        return QVariant();
    case Qt::ToolTipRole: {
        if (!valueColumn)
            return QVariant();
        // Names, comments and paths come from outside: a text is shown as written.
        const QVariant value = d->value(field, role);
        if (value.userType() == QMetaType::QString)
            return RichText::fromPlain(value.toString());
        return value;
    }
    case Qt::TextAlignmentRole:
        if (field == FieldComment)
            return int(Qt::AlignLeft | Qt::AlignTop);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // The darker background marks the cells that flags() lets the user edit, so both must use
        // the same conditions.
        if (d->readOnly || !d->entry.isValid())
            return QVariant();
        if (valueColumn && d->isEditable(field))
            return QColor(29, 33, 39);
        return QVariant();
    case Qt::ForegroundRole:
        return valueColumn ? QColor(187, 187, 187) : QColor(Qt::white);
    case Qt::CheckStateRole:
        // An invalid value means no check box; only the value cells of the three toggle fields
        // return a state.
        if (!valueColumn)
            return QVariant();
        if (field == FieldFrameRate)
            return d->rateAsFields ? Qt::Checked : Qt::Unchecked;
        if (field == FieldDuration)
            return d->durationAsTimecode ? Qt::Checked : Qt::Unchecked;
        if (field == FieldInOut)
            return d->inOutAsTimecode ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags Model::flags(const QModelIndex &index) const
{
    // The root is no cell.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // In read-only mode even the toggles lose their checkable flag, though setData() would still
    // accept a check state for them.
    if (d->readOnly || !d->entry.isValid() || index.column() % 2 == 0)
        return Qt::ItemIsEnabled;
    const int field = fieldOfIndex(index);
    if (d->isEditable(field))
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (isToggleField(field))
        return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

bool Model::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || (role != Qt::EditRole && role != Qt::CheckStateRole))
        return false;
    if (d->readOnly && role != Qt::CheckStateRole)
        return false;
    const int field = fieldOfIndex(index);
    const bool valueColumn = index.column() % 2 == 1;
    const bool text = role == Qt::EditRole && valueColumn;
    const Qorm::ClipPtr &clip = d->entry.clip;
    bool taken = false;
    switch (field) {
    case FieldName:
    case FieldProject:
    case FieldTape:
    case FieldScene:
    case FieldTake:
        // Only a text edit of the value cell reaches the clip, so that a check state (which
        // read-only mode lets through) never writes a name.
        if (text && clip) {
            const QString newText = value.toString();
            if (field == FieldName)
                clip->setClipName(newText, Database::Background);
            else if (field == FieldProject)
                clip->setProject(newText, Database::Background);
            else if (field == FieldTape)
                clip->setTape(newText, Database::Background);
            else if (field == FieldScene)
                clip->setScene(newText, Database::Background);
            else
                clip->setTake(newText, Database::Background);
            taken = true;
        }
        break;
    case FieldFrameRate:
    case FieldDuration:
    case FieldInOut:
        if (role == Qt::CheckStateRole && valueColumn) {
            // Delegates send the number 2 for checked, but a caller may pass a plain bool. A true
            // bool converts to 1, which is not Qt::Checked, so it is tested separately.
            const bool on = value.toInt() == Qt::Checked || (value.type() == QVariant::Bool && value.toBool());
            if (field == FieldFrameRate)
                d->rateAsFields = on;
            else if (field == FieldDuration)
                d->durationAsTimecode = on;
            else
                d->inOutAsTimecode = on;
            taken = true;
        }
        break;
    case FieldComment:
        if (text) {
            // The comment goes to whatever asset the entry yields, while the text fields above
            // need a clip. Without an asset the edit is refused.
            if (const Qorm::AssetPtr asset = d->entry.asset()) {
                asset->setComments(value.toString(), Database::Background);
                taken = true;
            }
        }
        break;
    default:
        qCWarning(lcLibrary).nospace() << "Can't update this field " << index.column();
        return false;
    }
    // The empty role list tells the views that any role of the cell may have changed.
    if (taken)
        emit dataChanged(index, index, {});
    return taken;
}

QVariant Model::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

void Model::setAsset(AssetEntry entry)
{
    d->entry = entry;
    d->alsoAvailable.clear();
    d->dataTracks = 0;
    // A look-up still running for the previous entry is not waited for.
    ++d->lookup;
    d->lookingUp = false;
    const Qorm::ClipPtr clip = d->entry.clip;
    // Without a valid clip no look-up starts, so isLookingUp() stays false and no
    // alsoAvailableRead() follows for this entry.
    if (clip && clip->isValid()) {
        d->lookUpAlsoAvailable(clip);
        d->dataTracks = clip->dataTracks();
    }
    beginResetModel();
    endResetModel();
}

const AssetEntry &Model::asset() const
{
    return d->entry;
}

// Emits nothing; cells already drawn keep their old look until the views ask again, for example
// after refresh().
void Model::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool Model::isLookingUp() const
{
    return d->lookingUp;
}

bool Model::isReadOnly() const
{
    return d->readOnly;
}

// Does not consider read-only mode, so a caller can still offer the toggles there and pass the
// state to setData().
bool Model::isToggleable(const QModelIndex &index) const
{
    return index.isValid() && index.column() % 2 == 1 && isToggleField(fieldOfIndex(index));
}

// Makes the views read every cell again without a model reset, which would cost them their
// selection and current cell.
void Model::refresh()
{
    for (int row = 0; row < rowCount(); ++row) {
        for (int column = 0; column < columnCount(); ++column) {
            const QModelIndex cell = index(row, column);
            emit dataChanged(cell, cell, {});
        }
    }
}

// The first kind the entry holds decides, in the order clip, image, file; an entry with none of
// them, such as a sequence, accepts every field.
bool Model::isFieldSuitableForCurrentAsset(UserField field) const
{
    const AssetEntry &entry = d->entry;
    if (entry.clip) {
        // A clip without video loses the video rows but keeps all others, including audio rows
        // when it has no audio.
        if (isInVideoRange(field))
            return entry.clip->hasVideo();
        return true;
    }
    // Project, tape, scene and take are hidden for images and plain files.
    const bool descriptive = field >= FieldProject && field <= FieldTake;
    if (entry.image) {
        if (field >= FieldAudioFileType && field <= FieldInOut)
            return false;
        // Of the video rows an image keeps only its resolution.
        if (isInVideoRange(field))
            return field == FieldFrameResolution;
        return !descriptive;
    }
    if (entry.file) {
        if (field >= FieldVideoFormat && field <= FieldInOut)
            return false;
        return !descriptive;
    }
    return true;
}

bool Model::rateAsFields() const
{
    return d->rateAsFields;
}

bool Model::durationAsTimecode() const
{
    return d->durationAsTimecode;
}

bool Model::inOutAsTimecode() const
{
    return d->inOutAsTimecode;
}

FilteredModel::FilteredModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

bool FilteredModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *model = qobject_cast<const Model *>(sourceModel());
    // With any other kind of source model no row passes, as there is no asset to ask about.
    if (!model)
        return false;
    const int field = sourceRow;
    // Asked last in each test below, so the asset is consulted only for rows whose section is
    // switched on.
    const auto suitable = [model, field] { return model->isFieldSuitableForCurrentAsset(Model::UserField(field)); };
    if (m_sections.testFlag(MetaDataSectionMetaData) && isInMetaDataRange(field) && suitable())
        return true;
    if (m_sections.testFlag(MetaDataSectionVideo) && isInVideoRange(field) && suitable())
        return true;
    if (m_sections.testFlag(MetaDataSectionAudio) && isInAudioRange(field) && suitable())
        return true;
    if (m_sections.testFlag(MetaDataSectionTimecode) && isInTimecodeRange(field) && suitable())
        return true;
    if (m_sections.testFlag(MetaDataSectionKeywords) && isInkeywordsRange(field, m_commentSearch) && suitable())
        return true;
    return false;
}

FilteredModel *createFilteredModel(QAbstractItemModel *source, MetaDataSections sections, QObject *parent)
{
    auto *proxy = new FilteredModel(parent);
    // Sections and comment search are set before the source model, so the first filtering already
    // uses them. The server setting is read once here; a later change doesn't reach an existing
    // proxy.
    proxy->m_sections = sections;
    proxy->m_commentSearch = Admin::Server::instance()->isBrowseCommentSearchEnabled();
    proxy->setSourceModel(source);
    return proxy;
}

} // namespace AssetMetaData
