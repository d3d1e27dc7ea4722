#pragma once

#include "core/frameWrapper.h"

// Logs a host frame's bytes at debug level on the default logger, 16 to a
// row: " 0x<row number>: " followed by " xx" per byte.
void dumpHostFrame(const _stFrameWrapper& frame);
