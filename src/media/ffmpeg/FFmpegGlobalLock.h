#pragma once

class QMutex;

// The one process-wide, non-recursive mutex that serialises FFmpeg's set-up and the opening and
// closing of its format and codec objects; reading, seeking and decoding run without it. It lives
// until the program exits. Logs a debug line with its address on every call.
QMutex *ffmpeg_global_init_lock();
