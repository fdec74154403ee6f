#pragma once

namespace Media {

// Fills the reading framework's tables with every decoder this program holds. Called once at
// start-up, before any clip is opened.
void registerMediaReading();

} // namespace Media
