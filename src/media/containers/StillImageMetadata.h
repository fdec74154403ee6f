#pragma once

#include "media/core/Timecode.h"
#include "media/encodings/VideoEncoding.h"
#include "media/pictures/OwnedPicture.h"
#include "util/filetypes/FileType.h"

#include <QString>

// One still image as read from its file: what kind of file it was, how its pixels are encoded,
// the pixels themselves and what the file says about its place in a clip. Every field is null
// or empty when nothing could be read.
struct StillImageMetadata
{
    Util::FileType fileType;
    Media::VideoEncoding encoding;
    Media::OwnedPicture picture;
    Media::Timecode startTimecode;
    QString clipName;
    QString comments;
    QString scene;
    QString take;
};
