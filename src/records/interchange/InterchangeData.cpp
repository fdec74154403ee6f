/*
 * Converts the interchange request values to and from variant maps. Larger entries are built from
 * smaller ones: a subclip nests one file, a multicam entry nests a list of files, and both put
 * their range through the same two helpers. Reading is lenient, with missing or unsuitable values
 * falling to Qt's conversion defaults and each fromJSON returning true, so a caller cannot detect
 * bad input from the result.
 */
#include "records/interchange/InterchangeData.h"

namespace Interchange {

namespace {

const QString fileIdKey = QStringLiteral("file_id");
const QString videoFilePathKey = QStringLiteral("video_file_path");
const QString audioFilePathsKey = QStringLiteral("audio_file_paths");
const QString fileKey = QStringLiteral("file");
const QString filesKey = QStringLiteral("files");
const QString startKey = QStringLiteral("start");
const QString inKey = QStringLiteral("in");
const QString outKey = QStringLiteral("out");
const QString frameKey = QStringLiteral("frame");
const QString colorKey = QStringLiteral("color");
const QString textKey = QStringLiteral("text");
const QString nameKey = QStringLiteral("name");
const QString valueKey = QStringLiteral("value");
const QString angleKey = QStringLiteral("angle");

// The text includes the rate because timecodeFromText has no other source for it. Both functions
// must use the same format, or written timecodes would not read back.
QString timecodeToText(const Media::Timecode &timecode)
{
    return timecode.toString(Media::Timecode::FormatWithRate);
}

// The rate comes from the text; anything else gives the null timecode.
Media::Timecode timecodeFromText(const QVariant &text)
{
    return Media::Timecode::fromString(text.toString(), Media::Timecode::FormatWithRate, Media::FrameRate());
}

// Writes the three timecodes straight into the caller's map, beside its other keys, rather than in
// a nested object. rangeFromJSON expects them at that same level.
void rangeToJSON(QVariantMap &map, const Media::Timecode &start, const Media::Timecode &in, const Media::Timecode &out)
{
    map.insert(startKey, timecodeToText(start));
    map.insert(inKey, timecodeToText(in));
    map.insert(outKey, timecodeToText(out));
}

void rangeFromJSON(const QVariantMap &map, Media::Timecode &start, Media::Timecode &in, Media::Timecode &out)
{
    start = timecodeFromText(map.value(startKey));
    in = timecodeFromText(map.value(inKey));
    out = timecodeFromText(map.value(outKey));
}

} // namespace

QVariant FileIDAndPaths::toJSON() const
{
    QVariantMap map;
    map.insert(fileIdKey, fileID);
    // Empty paths are left out, and fromJSON turns the missing keys into an empty string and an
    // empty list, so nothing is lost on the way back. The file ID is written even when it is -1.
    if (!videoFilePath.isEmpty())
        map.insert(videoFilePathKey, videoFilePath);
    if (!audioFilePaths.isEmpty())
        map.insert(audioFilePathsKey, audioFilePaths);
    return map;
}

bool FileIDAndPaths::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    fileID = map.value(fileIdKey).toInt();
    videoFilePath = map.value(videoFilePathKey).toString();
    audioFilePaths = map.value(audioFilePathsKey).toStringList();
    return true;
}

QVariant SubClipEntry::toJSON() const
{
    QVariantMap map;
    map.insert(fileKey, file.toJSON());
    rangeToJSON(map, start, in, out);
    return map;
}

bool SubClipEntry::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // Without a "file" key the nested read gets an invalid variant and sees an empty map. That
    // clears the old paths and sets the file ID to 0, so no earlier file survives.
    file.fromJSON(map.value(fileKey));
    rangeFromJSON(map, start, in, out);
    return true;
}

QVariant MarkerEntry::toJSON() const
{
    QVariantMap map;
    map.insert(frameKey, frame);
    // name() gives #rrggbb without alpha: a half-transparent red travels as #ff0000 and comes back
    // opaque.
    map.insert(colorKey, color.name());
    map.insert(textKey, text);
    return map;
}

bool MarkerEntry::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    frame = map.value(frameKey).toInt();
    color = QColor();
    color.setNamedColor(map.value(colorKey).toString());
    text = map.value(textKey).toString();
    return true;
}

QVariant CustomField::toJSON() const
{
    QVariantMap map;
    map.insert(nameKey, name);
    map.insert(valueKey, value);
    return map;
}

// The parameter is called json because the struct has a field named value, which a parameter of
// that name would hide in the last assignment.
bool CustomField::fromJSON(const QVariant &json)
{
    const QVariantMap map = json.toMap();
    name = map.value(nameKey).toString();
    value = map.value(valueKey).toString();
    return true;
}

QVariant MulticamSequenceEntry::toJSON() const
{
    QVariantMap map;
    QVariantList fileList;
    for (const FileIDAndPaths &file : files)
        fileList << file.toJSON();
    // The list is written even when empty, unlike the optional path keys of a file. Its order is
    // the order of files, and reading keeps it.
    map.insert(filesKey, fileList);
    map.insert(angleKey, angle);
    rangeToJSON(map, start, in, out);
    return map;
}

bool MulticamSequenceEntry::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // The loop appends, so the old files must go first; reading two files into an entry that
    // already holds two would otherwise leave four.
    files.clear();
    for (const QVariant &element : map.value(filesKey).toList()) {
        FileIDAndPaths file;
        // The result is not tested: an element that is not a map still adds a file, with ID 0 and
        // no paths, so the count matches the list that was read.
        file.fromJSON(element);
        files << file;
    }
    angle = map.value(angleKey).toInt();
    rangeFromJSON(map, start, in, out);
    return true;
}

// The name and the bytes stay empty, so the message is all that marks the failure. An empty
// message would give the same result as a default FileData.
FileData FileData::Error(const QString &message)
{
    FileData result;
    result.error = message;
    return result;
}

} // namespace Interchange
