#pragma once

#include <QFlags>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// The words searches are made of: item groups, fixed fields, match kinds, rules and item
// types. Every enumeration has a fixed underlying type, so that any number read from a stream
// or the server is a value of it. Numbers and key strings travel in saved searches and in the search service's JSON,
// so they never change; conversions never fail hard, an unknown value gives the zero member
// (or a fixed text) and one warning.
namespace Search {

enum Group : int {
    SEARCH_NONE = 0,
    SEARCH_FILES = 1,
    SEARCH_CLIPS = 2,
    SEARCH_LOGS = 4,
    SEARCH_MARKERS = 8,
    SEARCH_SEQUENCES = 16,
    SEARCH_IMAGES = 32,
    SEARCH_ASSETS = 64,
    SEARCH_SUBCLIPS = 128,
    SEARCH_SEQUENCE_MARKERS = 256,
    SEARCH_INGEST_CHANNEL = 512,
    SEARCH_ALL_FIELDS = 1023
};
Q_DECLARE_FLAGS(Groups, Group)

enum Field : int {
    NO_FIELD = 0,
    FILENAME = 1,
    COMPLETE_BASENAME = 2,
    DIR = 3,
    MIMETYPE = 4,
    CREATED = 5,
    CREATED_TIME = 6,
    MODIFIED = 7,
    MODIFIED_TIME = 8,
    USERNAME = 9, // has a user name but no key string
    CLIPNAME = 10,
    PROJECT = 11,
    SCENE = 12,
    TAKE = 13,
    CLIP = 14,
    MEDIA_SPACES_NAMES = 15,
    MEDIA_SPACES_UUIDS = 16,
    MEDIA_SPACES_IDS = 17,
    TAPE = 18,
    COMMENTS = 19,
    CAPTURED = 20,
    CAPTURED_TIME = 21,
    CLIP_START_TIME = 22,
    CLIP_END_TIME = 23,
    CLIP_DURATION = 24,
    CLIP_PARENT = 25,
    CLIP_ID = 26,
    CLIP_VIRTUAL_PARENT = 27,
    ASSET_VERSION_COLLECTION_UUID = 28,
    ASSET_NLE_ID = 29,
    LOG_COMMENT = 30,
    LOG_RATING = 31,
    LOG_NAME = 32,
    LOG_IN_TIME = 33,
    LOG_OUT_TIME = 34,
    LOG_COLOR = 35,
    LOG_SOURCE = 36,
    LOG_SOURCE_METADATA = 37,
    LOG_APPROVED = 38,
    MARKER_COMMENT = 39,
    OLD_MARKER_COMMENT = 40,
    OLD_MARKER_COLOR = 41,
    OLD_MARKER_TIME = 42,
    ARCHIVE_DATE = 43,
    ARCHIVE_TYPE = 44,
    ARCHIVE_TAPE = 45,
    CAPTURE_ID = 46,
    PROJECT_ID = 47,
    PROJECT_FOLDER_ID = 48,
    SEQUENCE_NAME = 49,
    SEQUENCE_ENTRY_NAME = 50,
    SEQUENCE_ENTRY_COMMENTS = 51,
    VIDEO_CODEC = 52,
    FILE_TYPE = 53,
    VIDEO_CODEC_TYPE = 54,
    FILE_SIZE = 55,
    FRAME_SIZE = 56,
    FRAME_WIDTH = 57,
    FRAME_HEIGHT = 58,
    FRAME_RATE = 59,
    ASPECT_RATIO = 60,
    STATUS = 61,
    FILE_EXT = 62,
    HAS_ASSET_ASSOCIATIONS = 63,
    IN_A_SEQUENCE = 64,
    IN_A_PROJECT = 65,
    IS_PLACEHOLDER = 66,
    MEDIA_TYPE = 67,
    AUDIO_SAMPLE_RATE = 68,
    HAS_A_PROXY = 69,
    HAS_A_THUMBNAIL = 70,
    SCAN_TYPE = 71,
    SDI_CHANNEL = 72,
    SDI_SOURCE = 73,
    SDI_CHANNEL_NUMBER = 74,
    SDI_SERVER_NAME = 75,
    SDI_SERVER_IP = 76,
    AVID_MASTER_MOB_ID = 77,
    AVID_FILE_MOB_ID = 78,
    AVID_TAPE_MOB_ID = 79,
    SEQUENCE_MARKER_DESCRIPTION = 80,
    SEQUENCE_MARKER_RATING = 81,
    SEQUENCE_MARKER_NAME = 82,
    SEQUENCE_MARKER_IN_TIME = 83,
    SEQUENCE_MARKER_OUT_TIME = 84,
    SEQUENCE_MARKER_COLOR = 85,
    SEQUENCE_MARKER_SOURCE = 86,
    SEQUENCE_MARKER_SOURCE_METADATA = 87,
    SEQUENCE_MARKER_APPROVED = 88,
    SEQUENCE_MARKER_COMMENT = 89,
    LAST_MODIFIED = 90
};

enum Match : int {
    MATCH_NONE = 0,
    CONTAINS = 1,
    EQUAL_TO = 2,
    BEGINS_WITH = 4,
    ENDS_WITH = 8,
    LESS_THAN = 16,
    GREATER_THAN = 32,
    IS_NOT_EQUAL_TO = 64,
    GREATER_THAN_EQUAL_TO = 128,
    LESS_THAN_EQUAL_TO = 256,
    CONTAINS_WORD = 512,
    IS_OLDER_THAN = 1024,
    IS_NEWER_THAN = 2048,
    DOES_NOT_CONTAIN = 4096,
    EARLIER_THAN = 8192,
    EARLIER_THAN_EQUAL_TO = 16384,
    LATER_THAN = 32768,
    LATER_THAN_EQUAL_TO = 65536
};

enum Rule : int { MATCH_ALL = 0, MATCH_ANY = 1 };

enum ItemType : int {
    ITEM_NONE = 0,
    ITEM_VIDEO = 1,
    ITEM_AUDIO = 2,
    ITEM_IMAGE_SEQUENCE = 3,
    ITEM_IMAGE = 4,
    ITEM_FILE = 5,
    ITEM_SEQUENCE = 6,
    ITEM_LOG_ENTRY = 7
};

// The key tables; the process-wide copies are filled once during static initialisation.
QMap<Search::Group, QString> buildGroupMap();
QMap<Search::Field, QString> buildFieldMap();
QMap<Search::Match, QString> buildMatchMap();

QString groupAsString(Search::Group group);
Search::Group groupFromString(const QString &text);
QStringList groupsAsStringList(QFlags<Search::Group> groups);
QFlags<Search::Group> groupsFromStringList(const QStringList &texts);
QString groupSummary(QFlags<Search::Group> groups);

QString fieldAsString(Search::Field field);
Search::Field fieldFromString(const QString &text, bool warn);
QString fieldAsUserName(Search::Field field);
QVariant::Type fieldType(Search::Field field);
// The base value type and default group a search field of this fixed field takes: type String
// and the group unchanged outside 1 to 89, the group unchanged too where the field has none.
void fillInDefaultBaseTypeAndGroupForField(Search::Field field, Search::Group &group, QVariant::Type &type);
bool isLogEntryField(Search::Field field);
bool isCaptureMarkerField(Search::Field field);
QList<Search::Field> userFields();
QList<Search::Field> allFields();
QList<Search::Field> allRangedMarkerFields();
QList<Search::Field> allOldMarkerFields();
QList<Search::Field> allSDIFields();

QString matchAsString(Search::Match match);
QString matchAsUserString(Search::Match match);
Search::Match matchFromString(const QString &text);
QStringList matchListAsStringList(const QList<Search::Match> &matches);
QList<Search::Match> matchListFromStringList(const QStringList &texts);

QString ruleAsString(Search::Rule rule);
Search::Rule ruleFromString(const QString &text);

QString itemTypeAsString(Search::ItemType type);
Search::ItemType itemTypeFromString(const QString &text);
QString itemTypeAsUserString(Search::ItemType type);
QList<Search::ItemType> allItemTypes();
QStringList allItemTypeStrings();
QStringList itemTypesAsStringList(QList<Search::ItemType> types);
QStringList itemTypesAsUserStringList(QList<Search::ItemType> types);

} // namespace Search

Q_DECLARE_OPERATORS_FOR_FLAGS(Search::Groups)
