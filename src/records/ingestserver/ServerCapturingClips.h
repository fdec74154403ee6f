#pragma once

#include <QList>
#include <QUuid>
#include <QVariant>

// One clip that a server is writing: its id and whether its media and its proxy have an
// index yet.
class CapturingClip
{
public:
    CapturingClip() = default;
    CapturingClip(int clipId, bool hasIndex, bool proxyHasIndex);

    // "clip_id", "has_index" and "proxy_has_index".
    QVariant toJSON() const;
    // The clip id always (0 when absent), the flags only when present. Always true.
    bool fromJSON(const QVariant &value);

    int clipId = -1;
    bool hasIndex = false;
    bool proxyHasIndex = false;
};

// The clips one ingest server or transcode service is writing at the moment. They come as the
// payload of the bus's capture-clips messages and go to the metadata service as the clips'
// status.
class ServerCapturingClips
{
public:
    // "server_id" without braces, "is_transcode_service", and the clips twice: as "clips"
    // maps and as "clip_ids", both always written.
    QVariant toJSON() const;
    // False, with a warning and nothing else changed, when "server_id" names no UUID. Otherwise
    // the clips come from "clips", or when it is absent from "clip_ids" (flags false).
    bool fromJSON(const QVariant &value);
    // In list order, duplicates kept.
    QList<int> clipIDs() const;

    QUuid serverId;
    bool isTranscodeService = false;
    QList<CapturingClip> clips;
};
