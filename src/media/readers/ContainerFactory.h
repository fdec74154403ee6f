#pragma once

#include "media/clipfiles/ClipFiles.h"

#include <functional>

namespace Media {

class Container;
class UrlOpener;

using ContainerMaker = std::function<Container *(const ClipFiles &)>;

// Binds file types to container classes. The table and its order are fixed here; each row's
// maker is registered by the library that holds its container (registerMediaReading() does it
// for this program's own), so this library links none of them. Container::create() reads it.
namespace ContainerFactory {

// One row per container class. FFmpeg serves two places of the table: the Sony custom MXF
// files, ahead of the MXF row, and the AVI, DV, WMV and FLV files.
enum Row { AvFormatRow, MxfRow, MovRow, Mpeg2Row, WavRow, AiffRow, RawRow, R3dRow, ImageSequenceRow, RowCount };

// An empty maker clears the row. A maker gets a copy of the clip files and may answer null.
void setMaker(Row row, const ContainerMaker &maker);
// Empties every row and the opener hand-off (tests).
void clear();

// The row that serves the type, or -1 when no container does.
int rowOfType(const Util::FileType &type);
// The class a row makes, for messages.
const char *rowContainerName(Row row);

// FFmpeg opens its files through a protocol handler of its own; the library that holds it
// registers here how the process-wide opener reaches it.
void setOpenerHandOff(const std::function<void(UrlOpener *)> &handOff);
void handOffOpener(UrlOpener *opener);

} // namespace ContainerFactory

} // namespace Media
