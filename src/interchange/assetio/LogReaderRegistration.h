#pragma once

// Fills the reader table of LogReaders.h with every log-entry and marker reader this library
// builds. The start-up calls it once; calling it again sets the same readers.
namespace AssetIO {

void registerLogReaders();

} // namespace AssetIO
