#pragma once

#include "media/codeckit/BufStream.h"
#include "media/codeckit/ExternalIo.h"
#include "media/codeckit/KitCallbacks.h"

#include <cstdint>

namespace Media {
namespace CodecKit {

// The MPEG-2 program and transport stream demultiplexer (also raw MPEG video): it reads its file
// through the external I/O of the settings and writes every whole unit of a registered stream
// into that stream's bufstream (copyBytes, then AuxSampleInfo with the size, key flag and time
// stamp). Times count 27 MHz ticks.
struct Mp2Demux;

// Media types of the stream formats.
enum mcmediatypes : int32_t {
    mctMinVideoType = 1,
    mctMPEG1V = 2,
    mctMPEG2V = 3,
    mctMPEG4V = 4,
    mctH263 = 5,
    mctH264 = 10,
    mctMVCSub = 11,
    mctMVCMux = 12,
    mctHEVC = 13,
    mctVC1 = 15,
    mctDV = 20,
    mctJ2K = 25,
    mctVC3 = 30,
    mctDIV3 = 35,
    mctDIV4 = 36,
    mctMaxVideoType = 128,
    mctMinAudioType = 130,
    mctMPEG1A = 131,
    mctMPEG2A = 132,
    mctAAC_Generic = 140,
    mctAAC_RAW = 141,
    mctAAC_LATM = 142,
    mctAAC_ADTS = 143,
    mctAC3 = 150,
    mctAC3_DDPlus = 151,
    mctAMR = 160,
    mctWMA = 165,
    mctSDDS = 170,
    mctDTS = 172,
    mctMaxAudioType = 199,
    mctMinPCMType = 200,
    mctPCM = 201,
    mctDVD_LPCM = 202,
    mctHDMV_LPCM = 203,
    mctAES3_302M = 210,
    mctAES3_332M = 211,
    mctAES3_382M = 212,
    mctAES3_331M = 213,
    mctBWF = 214,
    mctTWOS_LPCM = 230,
    mctQT_PCM = 231,
    mctAIFF = 240,
    mctALAW = 241,
    mctMaxPCMType = 259,
    mctMinPrivateType = 260,
    mctDVB_Teletext = 269,
    mctPrivateBinary = 270,
    mctDVD_Subtitles = 280,
    mctDXSB_Subtitles = 281,
    mctUTF8_Subtitles = 282,
    mctSSA_Subtitles = 283,
    mctASS_Subtitles = 284,
    mctUSF_Subtitles = 285,
    mctBMP_Subtitles = 286,
    mctVSUB_Subtitles = 287,
    mctVBI_Data = 300,
    mctANC_Data = 301,
    mctMaxPrivateType = 512
};

struct mp2dmux_settings_s
{
    int32_t reserved = 0;
    int32_t useExternalIo = 0; // 1: read through externalIo (the only way this kit reads)
    ExternalIo *externalIo = nullptr;
};

struct mp2dmux_file_info_s
{
    int32_t programCount = 0;
};

struct mp2dmux_program_info_s
{
    int32_t programNumber = 0;
    int32_t streamCount = 0;
};

struct mp2dmux_parser_settings_s
{
    int32_t reserved = 0;
};

struct mp2dmux_video_format_s
{
    int64_t frameTime = 0; // units of 100 ns
    int32_t width = 0;
    int32_t height = 0;
};

struct mp2dmux_audio_format_s
{
    int16_t layer = 0; // MPEG audio only
    int16_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 0;
};

struct mp2dmux_stream_format_s
{
    mcmediatypes mediaType = mcmediatypes(0);
    // An mp2dmux_video_format_s or mp2dmux_audio_format_s by the type, null for other types; it
    // lives as long as the demultiplexer.
    void *format = nullptr;
    int64_t startTime = 0;
    int64_t duration = 0;
};

struct mp2dmux_add_stream_s
{
    int32_t programIndex = 0;
    int32_t streamIndex = 0;
    bufstream *stream = nullptr;
};

struct mp2dmux_seek_settings_s
{
    int32_t parser = 0;
    int32_t programIndex = 0;
    int32_t streamIndex = 0; // a video stream of the program
    // In: the time asked for. Out: the time of the key unit the kit landed on when it landed within
    // SeekTolerance of the request, else the request unchanged.
    int64_t time = 0;
    // Out: the time of the first unit of the stream delivered after the seek.
    int64_t reached = 0;
    int32_t flags = 0;
};

// How far from the request a key unit may lie to count as landing exactly.
constexpr int64_t Mp2DemuxSeekTolerance = 10000;

// Null without a record or settings; reserved is 0.
Mp2Demux *mp2DemuxNew(const CallbackRecord *callbacks, int reserved, const mp2dmux_settings_s *settings);
// 0 once the file is open and its streams known; the name is for messages only.
int mp2DemuxOpen(Mp2Demux *demux, int reserved, const char *name);
void mp2DemuxClose(Mp2Demux *demux);
void mp2DemuxFree(Mp2Demux *demux);
int mp2DemuxGetFileInfo(Mp2Demux *demux, mp2dmux_file_info_s *info);
int mp2DemuxGetProgramInfo(Mp2Demux *demux, mp2dmux_program_info_s *info, int programIndex);
int mp2DemuxGetStreamFormat(Mp2Demux *demux, mp2dmux_stream_format_s *format, int programIndex, int streamIndex);
// A parser number above 0, or 0 on failure.
int mp2DemuxNewParser(Mp2Demux *demux, const mp2dmux_parser_settings_s *settings);
void mp2DemuxFreeParser(Mp2Demux *demux, int parser);
int mp2DemuxAddStream(Mp2Demux *demux, int parser, const mp2dmux_add_stream_s *stream);
// Delivers the next unit of a registered stream: its size (above 0), 0 at the end of the data,
// negative on an error.
int mp2DemuxPush(Mp2Demux *demux, int parser);
// Seeks backward to a key unit of the settings' stream at or before the time; 0 on success.
int mp2DemuxSeekTime(Mp2Demux *demux, mp2dmux_seek_settings_s *settings);

// The type's name, "Unknown" for a value without one.
const char *mediaTypeName(int32_t type);

} // namespace CodecKit
} // namespace Media
