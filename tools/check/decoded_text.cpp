// The references of a decoded value or text, looked at through the decoder's spans: an ampersand
// that stands for itself alone was kept as it is, one that stands for more was decoded.
#include "tools/check/decoded_text.h"

#include "tools/check/quote.h"
#include "xml/entity_decoder.h"

namespace {

// The references as the messages list them.
std::string KnownReferences() {
    std::string list;
    for (const XmlReference& r : XmlReferences) list += (list.empty() ? "" : " ") + std::string(r.written);
    return list;
}

bool IsAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The length of what looks like a reference at raw[i], an ampersand, in the n bytes at raw:
// "&#60;", "&nbsp;"; 0 when it does not look like one.
size_t LooksLikeReference(const char* raw, size_t i, size_t n) {
    size_t j = i + 1;
    if (j < n && raw[j] == '#') ++j;
    const size_t nameStart = j;
    while (j < n && j - i <= 12 && IsAsciiAlnum(raw[j])) ++j;
    return j > nameStart && j < n && raw[j] == ';' ? j + 1 - i : 0;
}

// The reference that the decoder chose for the span of a decoded reference at raw[offset]: by the
// bytes after the ampersand, as it does (a span of two bytes ends the input, the decoder then
// takes a NUL for the second byte).
const XmlReference* ChosenReference(const char* raw, const XmlSourceSpan& span) {
    return entity_decoder::ChooseReference(raw[span.offset + 1], span.length > 2 ? raw[span.offset + 2] : '\0');
}

}  // namespace

DecodedText CheckDecoded(const char* begin, size_t offset, const std::string& text,
                         const std::vector<XmlSourceSpan>& spans, Findings& findings) {
    DecodedText d;
    d.text = text;
    const char* raw = begin + offset;
    const size_t decoded = spans.empty() ? 0 : spans.back().offset + spans.back().length;
    for (size_t k = 0; k < spans.size() && k < text.size(); ++k) {
        const XmlSourceSpan& span = spans[k];
        d.from.push_back(offset + span.offset);
        if (raw[span.offset] != '&') continue;
        const std::string written(raw + span.offset, span.length);
        if (span.length == 1) {
            const size_t looksLike = LooksLikeReference(raw, span.offset, decoded);
            if (looksLike)
                findings.Warning(offset + span.offset, Quote(std::string(raw + span.offset, looksLike)) +
                                                           " is not decoded: the module decodes only " +
                                                           KnownReferences() + " and keeps this as written");
            continue;
        }
        const XmlReference* reference = ChosenReference(raw, span);
        if (reference != nullptr && written != reference->written)
            findings.Warning(offset + span.offset, "the module reads " + Quote(written) + " as " +
                                                       Quote(std::string(1, text[k])) + ": it decodes only " +
                                                       KnownReferences() + ", by their first letters");
    }
    return d;
}
