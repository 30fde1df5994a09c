// Bytes to ScanMarkup with the document builder's handlers, on code page 1252 or 932 (the entity
// decoder asks the code page, the scanner never does). Besides what the sanitizers see, it checks
// what the scanner promises: every reported name, value and text lies inside the scanned range,
// lengths are never negative, attribute names and texts are never empty, the result and the stop
// position are those of the result table; and the tree can be walked and destroyed, however deep.
//
// The events, the result and the stop position must also be those of the plain byte-by-byte walk
// (fuzz/reference_scanner.cpp), whatever shortcuts the scanner takes.
//
// Control byte: bit 0 code page, bit 1 attributes not scanned (onAttribute null), bit 2 a null
// onText, bit 3 no next position asked for.
#include "fuzz/fuzz_support.h"
#include "fuzz/reference_scanner.h"

#include "platform/sim_win32.h"
#include "xml/markup_scanner.h"
#include "xml/xml_builder.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <string>
#include <vector>

namespace {

// Checks each event against the range, counts it and hands it on to the builder.
struct Checker {
    const char* begin;
    const char* end;
    XmlBuilder builder;
    long events = 0;
};

void CheckSpan(const Checker* c, const char* p, int length, bool mayBeEmpty) {
    FUZZ_CHECK(length >= 0);
    FUZZ_CHECK(mayBeEmpty || length > 0);
    FUZZ_CHECK(p >= c->begin && p <= c->end);
    FUZZ_CHECK(length <= c->end - p);
}

void OnStartTag(void* user, const char* name, int length) {
    Checker* c = static_cast<Checker*>(user);
    CheckSpan(c, name, length, true);
    ++c->events;
    BuildStartTag(&c->builder, name, length);
}

void OnAttribute(void* user, const char* name, int nameLength, const char* value, int valueLength) {
    Checker* c = static_cast<Checker*>(user);
    CheckSpan(c, name, nameLength, false);
    CheckSpan(c, value, valueLength, true);
    FUZZ_CHECK(value > name);
    ++c->events;
    BuildAttribute(&c->builder, name, nameLength, value, valueLength);
}

void OnEndTag(void* user, const char* name, int length) {
    Checker* c = static_cast<Checker*>(user);
    CheckSpan(c, name, length, true);
    ++c->events;
    BuildEndTag(&c->builder, name, length);
}

void OnText(void* user, const char* text, int length) {
    Checker* c = static_cast<Checker*>(user);
    CheckSpan(c, text, length, false);
    ++c->events;
    BuildText(&c->builder, text, length);
}

// The events of a scan as offsets into the range, for comparing two scans.
struct Recorded {
    const char* begin;
    std::vector<long> events;  // kind, offset and length of each event (and of the value)
};

void Record(Recorded* r, long kind, const char* p, int length) {
    r->events.push_back(kind);
    r->events.push_back(p - r->begin);
    r->events.push_back(length);
}
void RecordStart(void* u, const char* p, int n) { Record(static_cast<Recorded*>(u), 1, p, n); }
void RecordEnd(void* u, const char* p, int n) { Record(static_cast<Recorded*>(u), 3, p, n); }
void RecordText(void* u, const char* p, int n) { Record(static_cast<Recorded*>(u), 4, p, n); }
void RecordAttribute(void* u, const char* p, int n, const char* v, int m) {
    Record(static_cast<Recorded*>(u), 2, p, n);
    Record(static_cast<Recorded*>(u), 5, v, m);
}

// Every query the loader makes, on every element, without recursion.
void Walk(const XmlNode* root) {
    std::vector<const XmlNode*> pending{root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        FUZZ_CHECK(node->GetText() != nullptr);
        FUZZ_CHECK(node->GetAttributeCStr("cls") != nullptr);
        std::string type = node->GetAttribute("type");
        const XmlNode* first = node->FindChild("mode");
        for (XmlChildCursor modes = node->GetChildren("mode"); !modes.AtEnd();) {
            const XmlNode* mode = modes.Next();
            FUZZ_CHECK(mode->GetName() == "mode");
            if (first) FUZZ_CHECK(first == mode);
            first = nullptr;
        }
        for (const XmlNode* child : node->Children()) pending.push_back(child);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in = SplitControlByte(data, size);
    sim::SetCodePage(CodePageOf(in.control));

    Checker checker;
    checker.begin = in.begin;
    checker.end = in.end;
    XmlNode* root = new XmlNode();
    checker.builder.stack.push_back(root);
    XmlHandlers handlers{&checker, OnStartTag, (in.control & 2) ? nullptr : OnAttribute, OnEndTag,
                         (in.control & 4) ? nullptr : OnText};
    const char* unset = reinterpret_cast<const char*>(&checker);  // a position no scan can give
    const char* next = unset;
    int rc = ScanMarkup(&handlers, in.begin, in.end, (in.control & 8) ? nullptr : &next);

    FUZZ_CHECK(rc == -1 || rc == -2 || rc == 0);
    if (!(in.control & 8)) {
        if (in.begin == in.end) {
            FUZZ_CHECK(rc == -1 && next == unset);
        } else {
            FUZZ_CHECK(next >= in.begin && next <= in.end);
            if (rc == -1) FUZZ_CHECK(next == in.end);
            if (rc == 0) FUZZ_CHECK(next == in.begin);
            // A stop is at an unclosed tag or at a reference that the end of the range cut off.
            if (rc != -1) FUZZ_CHECK(next < in.end && (*next == '<' || *next == '&'));
        }
    }
    if (rc == 0) FUZZ_CHECK(checker.events == 0 && *in.begin == '<');

    Walk(root);
    delete root;

    // The same handlers as above, present or null, on the scanner and on the plain walk.
    Recorded fast{in.begin, {}}, plain{in.begin, {}};
    XmlHandlers fastHandlers{&fast, RecordStart, handlers.onAttribute ? RecordAttribute : nullptr, RecordEnd,
                             handlers.onText ? RecordText : nullptr};
    XmlHandlers plainHandlers = fastHandlers;
    plainHandlers.user = &plain;
    const char* fastNext = unset;
    const char* plainNext = unset;
    int fastRc = ScanMarkup(&fastHandlers, in.begin, in.end, &fastNext);
    int plainRc = ReferenceScanMarkup(&plainHandlers, in.begin, in.end, &plainNext);
    FUZZ_CHECK(fastRc == plainRc);
    FUZZ_CHECK(fastNext == plainNext);
    FUZZ_CHECK(fast.events == plain.events);

    // The same bytes through the document loader's own entry: refused exactly when the scan gives 0.
    XmlNode* document = BuildXmlDocument(in.begin, in.end);
    FUZZ_CHECK((document == nullptr) == (rc == 0));
    delete document;

    // The decoder alone on the whole range, by length and up to a NUL.
    std::string decoded = DecodeEntities(in.begin, static_cast<unsigned>(in.end - in.begin));
    FUZZ_CHECK(decoded.size() <= static_cast<size_t>(in.end - in.begin));
    std::string terminated(in.begin, in.end);
    FUZZ_CHECK(DecodeEntities(terminated.c_str(), static_cast<unsigned>(-1)) == decoded);
    return 0;
}
