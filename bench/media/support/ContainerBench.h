#pragma once

#include "media/readers/Container.h"
#include "media/readers/Stream.h"
#include "util/filetypes/FileType.h"

#include <QString>

#include <memory>
#include <vector>

namespace Bench {

// A local file opened as the program opens a clip: the factory's row for `type`, then
// initialize(). Null when either fails; the factory must have been filled by the caller.
std::unique_ptr<Media::Container> openContainer(const QString &path, const Util::FileType &type);

// The video streams, then the audio streams.
std::vector<Media::Stream *> videoAndAudioStreams(Media::Container &container);

// Every stream to its end, a packet of each in turn as a player takes them; counts packets and
// bytes into the totals.
void readEveryPacket(const std::vector<Media::Stream *> &streams, long long &packets, long long &bytes);

} // namespace Bench
