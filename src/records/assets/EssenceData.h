#pragma once

#include "records/assets/FileLocationData.h"

namespace Qorm {

// Field numbers of the essence family; the video essence's columns use all of them.
enum VideoEssenceDataField {
    EssenceEssenceId = 0,
    EssenceFileId = 1,
    EssenceClipId = 2,
    EssenceTrack = 3,
    EssenceChannel = 4,
    VideoEssenceEncodingId = 5,
    VideoEssenceCodecName = 6,
    VideoEssenceFourCC = 7,
    VideoEssenceWidth = 8,
    VideoEssenceHeight = 9,
    VideoEssenceFrameRate = 10,
    VideoEssenceAspectRatio = 11,
    VideoEssenceTimecodeStart = 12,
    VideoEssenceTimecodeEnd = 13,
    VideoEssenceDataRate = 14,
    VideoEssenceGopLength = 15,
    VideoEssenceDominance = 16,
    VideoEssenceImageSequence = 17
};

// One track of media inside a file: its database ID and the file that holds it, with that
// file's locations. No essence filters its JSON by marks.
class EssenceData : public SystemData
{
public:
    EssenceData() = default;

    int essenceID() const { return m_essenceId; }
    void setEssenceID(int id) { m_essenceId = id; }
    int fileID() const { return m_fileId; }
    void setFileID(int id);
    const FileLocationData &fileLocationData() const { return m_fileLocation; }
    FileLocationData &fileLocationData() { return m_fileLocation; }
    const FileData &fileData() const { return m_fileLocation.fileData(); }
    FileData &fileData() { return m_fileLocation.fileData(); }
    // Takes the location's file ID too; marks nothing.
    void setFileLocationData(const FileLocationData &fileLocation);

    // Forgets the essence's and the file's IDs and the file location's database IDs.
    virtual void detachFromDatabase();

    // The ID key and "file_id" always; "file" unless NoFile, when there is a file to name.
    QVariant toJSON(int flags) const override;
    // Marks nothing. The result is the file location's reading, when there is one.
    bool fromJSON(const QVariant &value) override;

protected:
    // The image essence writes its ID under a key of its own.
    QString m_idKey = QStringLiteral("essence_id");

private:
    int m_essenceId = -1;
    int m_fileId = -1;
    FileLocationData m_fileLocation;
};

// An essence that is one track or channel of a clip.
class TrackEssenceData : public EssenceData
{
public:
    TrackEssenceData() = default;

    int clipID() const { return m_clipId; }
    void setClipID(int id);
    int channel() const { return m_channel; }
    // Marked only once the essence is in the database.
    void setChannel(unsigned int channel);
    int track() const { return m_track; }
    // Marked only once the essence is in the database.
    void setTrack(unsigned int track);

    void detachFromDatabase() override;

    QVariant toJSON(int flags) const override;
    bool fromJSON(const QVariant &value) override;

private:
    int m_clipId = -1;
    int m_channel = -1;
    int m_track = -1;
};

} // namespace Qorm
