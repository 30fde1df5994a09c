// A plain transcription of the markup scanner's documented walk, byte by byte, with none of the
// shortcuts that make the real one fast. The scanner fuzz target runs both on every input and
// requires the same events, the same result and the same stop position.
#pragma once

#include "xml/markup_scanner.h"

int ReferenceScanMarkup(const XmlHandlers* handlers, const char* begin, const char* end, const char** next);
