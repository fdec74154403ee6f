#include "media/pictures/PictureLogging.h"

Q_LOGGING_CATEGORY(lcMediaPicture, "media.picture", QtInfoMsg)
