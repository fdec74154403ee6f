#pragma once

namespace Media {

// Puts the kit's audio decoders into their rows of the decoder selection: AAC, MPEG audio
// (layers 1 to 3), WMA (with the stream's codec context) and Dolby (AC-3 and E-AC-3, with the
// configuration the selection gives).
void registerMainConceptAudioDecoders();

} // namespace Media
