#pragma once

class QByteArray;

namespace Media {

// True when the H.264 Annex B byte stream holds both a sequence and a picture parameter set.
bool sps_pps_present(const QByteArray &stream);

} // namespace Media
