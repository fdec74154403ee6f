/*
 * Supplies the phrases that a failed read uses to say what had been asked for. The choice is made
 * at compile time from the record type: a general template holds neutral words, and one macro line
 * per class replaces them with its own. The read templates take the singular phrase for one record
 * and the plural for a list, then combine it with the name of the answering service.
 */
#pragma once

#include <QString>

// What a read of the metadata service asks for, in the words its failure names: one record
// ("a log entry") or a list of them ("log entries").
namespace Qorm {
// Declarations are enough here, because a specialization only names the class as a template
// argument and never needs its size or members. A class must be declared before its macro line
// below.
class AssetCollectionData;
class AssetData;
class CaptureData;
class ClipData;
class ClipMetaData;
class CustomMetaDataConfigurationData;
class CustomMetaDataFieldData;
class EndPointData;
class FileLocationData;
class FolderData;
class ImageEssenceData;
class LogEntryData;
class MediaSpaceData;
class MetadataMapping;
class OwnerData;
class ProjectClipEntryData;
class ProjectData;
class ProjectEntryData;
class SequenceData;
class SequenceEntryData;
class SequenceMarkerData;
class SharedResourceData;
class SiteData;
class TimelineThumbnailData;
class TranscriptionData;
class TranscriptionSpeakerData;
class TranscriptionWordData;
class UserData;
class UserGroupData;
} // namespace Qorm

namespace Metadata::Requests {

// The fallback for a class without a line below: its reads still compile, and a wrong reply is
// then described as not "a list of records". A specialization has to be seen before the first use
// of RecordWords for that class.
template<class Record>
struct RecordWords
{
    // Carries its own article, since recordReply passes it on unchanged. Both phrases are read
    // through QLatin1String, so they must stay within Latin-1.
    static constexpr const char *one = "a record";
    // Has no article, because the list readers put "a list of " in front: "clips" becomes "a list
    // of clips".
    static constexpr const char *many = "records";
};

// Takes the bare class name and adds Qorm:: itself. The closing semicolon is part of the macro, so
// the uses go without one; a second line for the same class would be a redefinition and fail to
// compile.
#define ZUREDI_RECORD_WORDS(Record, One, Many)                                                                         \
    template<>                                                                                                         \
    struct RecordWords<Qorm::Record>                                                                                   \
    {                                                                                                                  \
        static constexpr const char *one = One;                                                                        \
        static constexpr const char *many = Many;                                                                      \
    };

// The words are meant for people and need not follow the class name: FileLocationData reads as "a
// file".
ZUREDI_RECORD_WORDS(AssetCollectionData, "an asset collection", "asset collections")
ZUREDI_RECORD_WORDS(AssetData, "an asset", "assets")
ZUREDI_RECORD_WORDS(CaptureData, "a capture", "captures")
ZUREDI_RECORD_WORDS(ClipData, "a clip", "clips")
ZUREDI_RECORD_WORDS(ClipMetaData, "a clip's metadata", "clips' metadata")
ZUREDI_RECORD_WORDS(
    CustomMetaDataConfigurationData, "a custom metadata configuration", "custom metadata configurations")
ZUREDI_RECORD_WORDS(CustomMetaDataFieldData, "a custom metadata field", "custom metadata fields")
ZUREDI_RECORD_WORDS(EndPointData, "an end point", "end points")
ZUREDI_RECORD_WORDS(FileLocationData, "a file", "files")
ZUREDI_RECORD_WORDS(FolderData, "a project folder", "project folders")
ZUREDI_RECORD_WORDS(ImageEssenceData, "an image", "images")
ZUREDI_RECORD_WORDS(LogEntryData, "a log entry", "log entries")
ZUREDI_RECORD_WORDS(MediaSpaceData, "a media space", "media spaces")
ZUREDI_RECORD_WORDS(MetadataMapping, "a metadata mapping", "metadata mappings")
ZUREDI_RECORD_WORDS(OwnerData, "an owner", "owners")
ZUREDI_RECORD_WORDS(ProjectClipEntryData, "a project clip entry", "project clip entries")
ZUREDI_RECORD_WORDS(ProjectData, "a project", "projects")
ZUREDI_RECORD_WORDS(ProjectEntryData, "a project entry", "project entries")
ZUREDI_RECORD_WORDS(SequenceData, "a sequence", "sequences")
ZUREDI_RECORD_WORDS(SequenceEntryData, "a sequence entry", "sequence entries")
ZUREDI_RECORD_WORDS(SequenceMarkerData, "a sequence marker", "sequence markers")
ZUREDI_RECORD_WORDS(SharedResourceData, "a shared resource", "shared resources")
ZUREDI_RECORD_WORDS(SiteData, "a site", "sites")
ZUREDI_RECORD_WORDS(TimelineThumbnailData, "a timeline thumbnail", "timeline thumbnails")
ZUREDI_RECORD_WORDS(TranscriptionData, "a transcript", "transcripts")
ZUREDI_RECORD_WORDS(TranscriptionSpeakerData, "a transcript speaker", "transcript speakers")
ZUREDI_RECORD_WORDS(TranscriptionWordData, "a transcript word", "transcript words")
ZUREDI_RECORD_WORDS(UserData, "a user", "users")
ZUREDI_RECORD_WORDS(UserGroupData, "a user group", "user groups")

#undef ZUREDI_RECORD_WORDS

// Who answers the reads of these words, for the failure of one whose reply is not what it asked.
inline QString metadataService()
{
    // Lower case and with its article, because it is placed inside the failure's sentence as the
    // one who answered.
    return QStringLiteral("the metadata service");
}

} // namespace Metadata::Requests
