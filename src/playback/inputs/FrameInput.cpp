/*
 * Gives the interface its one out-of-line definition, the defaulted virtual destructor.
 */
#include "playback/inputs/FrameInput.h"

FrameInput::~FrameInput() = default;
