#pragma once

namespace Media {

// Puts the uncompressed audio and video decoders and the JFIF decoder into their rows of the
// decoder selection.
void registerUncompressedDecoders();

} // namespace Media
