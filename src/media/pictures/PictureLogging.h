#pragma once

#include <QLoggingCategory>

// "media.picture": the pictures and the picture utilities; debug messages off unless the
// filter rules switch them on.
Q_DECLARE_LOGGING_CATEGORY(lcMediaPicture)
