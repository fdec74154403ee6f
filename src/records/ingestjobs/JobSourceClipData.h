#pragma once

#include "media/clipfiles/ClipFiles.h"
#include "media/core/Timecode.h"

#include <QVariant>

namespace Ingest {

// One clip that a file-ingest source reads: its files as the ingest server and as this client
// reach them, and the part of it to read.
class JobSourceClipData
{
public:
    JobSourceClipData() = default;
    explicit JobSourceClipData(int clipID);
    explicit JobSourceClipData(const Media::ClipFiles &clipFiles);

    int clipID() const { return m_clipID; }
    const Media::ClipFiles &clipFiles() const { return m_clipFiles; }
    Media::ClipFiles &clipFiles() { return m_clipFiles; }
    void setClipFiles(const Media::ClipFiles &files) { m_clipFiles = files; }
    Media::ClipFiles originalClipClientLocations() const { return m_originalClipClientLocations; }
    void setOriginalClipClientLocations(const Media::ClipFiles &files) { m_originalClipClientLocations = files; }
    Media::ClipFiles originalClipProxyClientLocations() const { return m_originalClipProxyClientLocations; }
    void setOriginalClipProxyClientLocations(const Media::ClipFiles &files)
    {
        m_originalClipProxyClientLocations = files;
    }
    Media::Timecode startTimecode() const { return m_startTimecode; }
    void setStartTimecode(const Media::Timecode &timecode) { m_startTimecode = timecode; }
    Media::Timecode trimIn() const { return m_trimIn; }
    void setTrimIn(const Media::Timecode &timecode) { m_trimIn = timecode; }
    Media::Timecode trimOut() const { return m_trimOut; }
    void setTrimOut(const Media::Timecode &timecode) { m_trimOut = timecode; }

    // A known clip id, or a primary file (the server's or this client's); proxies do not count.
    bool isValid() const;

    QVariant toJSON() const;
    // Reads only the keys that are there, resetting nothing; always true.
    bool fromJSON(const QVariant &value);

private:
    int m_clipID = -1;
    Media::ClipFiles m_clipFiles;
    Media::ClipFiles m_originalClipClientLocations;
    Media::ClipFiles m_originalClipProxyClientLocations;
    Media::Timecode m_startTimecode;
    Media::Timecode m_trimIn;
    Media::Timecode m_trimOut;
};

} // namespace Ingest
