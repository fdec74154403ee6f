#pragma once

// Controls of the fake R3D decoder library, for the tests that link it. Its clips are text
// files of "key=value" lines:
//   status, width, height, tracks, frames, channels, samples (sample sets), blocks (audio block
//   count; by default 1 when there are channels), timecode, failframes (comma-separated frames
//   whose decoding fails), failaudio (1: audio decoding fails), and meta.<key>=<i|s|f|x>:<value>
//   for a metadata item of type integer, string, float or an unknown type.
// Frames are colour bars over a grey ramp; the first pixel carries the frame number (blue low
// byte, green high byte). Audio sample s of channel c is the 32-bit big-endian value s * 256 + c.

extern "C" {
void fake_r3d_reset();
// What the library's initialize answers (0 for success).
void fake_r3d_set_initialize_result(int result);
void fake_r3d_set_interface_version(int version);
int fake_r3d_initialize_count();
int fake_r3d_finalize_count();
int fake_r3d_open_clip_count();
unsigned int fake_r3d_last_decode_mode();
}

namespace FakeR3d {

// The 75 % colour bars, as blue, green, red.
constexpr unsigned char bars[8][3]
    = {{191, 191, 191}, {0, 191, 191}, {191, 191, 0}, {0, 191, 0}, {191, 0, 191}, {0, 0, 191}, {191, 0, 0}, {0, 0, 0}};

} // namespace FakeR3d
