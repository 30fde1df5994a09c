// A value or text as the reader decoded it, with the offset in the checked bytes of each of its
// bytes, and the references in it that the reader takes otherwise than XML would.
#pragma once

#include "tools/check/findings.h"
#include "xml/xml_build_observer.h"

#include <string>
#include <vector>

struct DecodedText {
    std::string text;
    std::vector<size_t> from;  // the offset of the source byte that each byte of text came from
    // The offset of byte index; past the end, that of the last byte; NoOffset for an empty text.
    size_t At(size_t index) const {
        return index < from.size() ? from[index] : (from.empty() ? NoOffset : from.back());
    }
};

// The text that the decoder made of the bytes at offset in [begin, ...), with the spans it gave,
// and a warning for each reference that it does not decode but XML would ("&#60;"), and for each
// that it decodes from bytes that are not the reference's name ("&gtx" read as ">").
DecodedText CheckDecoded(const char* begin, size_t offset, const std::string& text,
                         const std::vector<XmlSourceSpan>& spans, Findings& findings);
