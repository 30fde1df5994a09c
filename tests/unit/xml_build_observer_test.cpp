// The observed build and the file mapping that kbkey check reads a file through: the events the
// builder reports, with what it did with each, and the bytes and reasons MapXmlFile hands over.
#include "xml/xml_build_observer.h"

#include "tests/support/side_by_side.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_support.h"
#include "tests/support/xml_tree_text.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what an observed XML build reports and compares it with expected lines; a second test
// covers MapXmlFile. The Log functions are the observer's callbacks: each turns its arguments into
// one line and appends it through Add to the EventLog that user points to. The same bytes are also
// built without an observer, and both trees must print alike, so that watching does not change the
// result. For MapXmlFile the status, the number of callback calls and the bytes handed over are
// checked.
const char* EffectName(XmlEndTagEffect effect) {
    switch (effect) {
    case XmlEndTagEffect::ClosedElement: return "closed";
    case XmlEndTagEffect::ClosedDocument: return "closed-document";
    case XmlEndTagEffect::NotCurrent: return "not-current";
    case XmlEndTagEffect::NoneOpen: return "none-open";
    case XmlEndTagEffect::AfterDocument: return "after-document";
    }
    return "?";
}

// Null and an element without a name must stay apart: no element prints none, while the unnamed
// root prints <>.
std::string NameOf(const XmlNode* element) { return element ? "<" + ShowBytes(element->GetName()) + ">" : "none"; }

std::string SpansText(const std::vector<XmlSourceSpan>& spans) {
    std::string out;
    for (const XmlSourceSpan& s : spans) out += (out.empty() ? "" : " ") + std::to_string(s.offset) + ":" + std::to_string(s.length);
    return out;
}

// The events of one build, one per entry: what was scanned, and the element it went to.
struct EventLog {
    // Value and next pointers are logged as their distance from here, so this has to be the start
    // of the very buffer that is built.
    const char* begin;
    std::vector<std::string> events;
};

void Add(void* user, const std::string& event) { static_cast<EventLog*>(user)->events.push_back(event); }

void LogStartTag(void* user, const char* name, int nameLength, XmlNode* element) {
    Add(user, "start " + ShowBytes(std::string(name, nameLength)) + " -> " + NameOf(element));
}

void LogAttribute(void* user, const char* name, int nameLength, const char* value, int valueLength, XmlNode* element,
                  const XmlAttribute* attribute, const std::vector<XmlSourceSpan>& spans) {
    const EventLog* log = static_cast<EventLog*>(user);
    Add(user, "attribute " + ShowBytes(std::string(name, nameLength)) + "=" + std::string(value, valueLength) +
                  " at " + std::to_string(value - log->begin) + " -> " + NameOf(element) + " as " +
                  (attribute ? ShowBytes(attribute->Name()) : "none") + " [" + SpansText(spans) + "]");
}

void LogEndTag(void* user, const char* name, int nameLength, XmlNode* element, XmlEndTagEffect effect) {
    // The empty name of </ > leaves two spaces between end and the arrow.
    Add(user, "end " + std::string(name, nameLength) + " -> " + NameOf(element) + " " + EffectName(effect));
}

void LogText(void* user, const char* text, int textLength, XmlNode* element, const std::vector<XmlSourceSpan>& spans) {
    Add(user, "text " + std::string(text, textLength) + " -> " + NameOf(element) + " [" + SpansText(spans) + "]");
}

void LogEnd(void* user, int result, const char* next) {
    const EventLog* log = static_cast<EventLog*>(user);
    Add(user, "end of scan " + std::to_string(result) + (next ? " at " + std::to_string(next - log->begin) : ""));
}

TEST(XmlBuildObserver, TellsWhatTheBuilderDidWithEachEvent) {
    struct Case {
        const char* behaviour;
        std::string bytes;
        std::vector<std::string> events;
    };
    // A scan that reaches the end gives -1, one cut off inside a later tag -2, and a refused text
    // 0. In the second text </ > closes the document, so b and u find no element; the value v lies
    // at offset 22. <a>x<b stops at 4, where the unfinished tag begins. The third text contains a
    // NUL, so its length of 17 has to be given.
    const Case cases[] = {
        {"end-tags-close-or-are-ignored",
         "<a><b /></c></a>",
         {"start a -> <a>", "start b -> <b>", "end b -> <b> closed", "end c -> <a> not-current", "end a -> <a> closed",
          "end of scan -1 at 16"}},
        {"empty-end-tag-closes-the-document-and-the-rest-is-ignored",
         "</x><a>t</a></ ><b k='v'/>u",
         {"end x -> <> none-open", "start a -> <a>", "text t -> <a> [0:1]", "end a -> <a> closed",
          "end  -> <> closed-document", "start b -> none", "attribute k=v at 22 -> none as none []",
          "end b -> none after-document", "text u -> none []", "end of scan -1 at 27"}},
        {"attribute-as-the-element-keeps-it", std::string("<a n\0m='&lt;x' />", 17),
         {"start a -> <a>", "attribute n\\x00m=&lt;x at 8 -> <a> as n [0:4 4:1]", "end a -> <a> closed",
          "end of scan -1 at 17"}},
        {"cut-off-tag", "<a>x<b", {"start a -> <a>", "text x -> <a> [0:1]", "end of scan -2 at 4"}},
        {"refused", "<a", {"end of scan 0 at 0"}},
    };
    for (const Case& c : cases) {
        EventLog log{c.bytes.data(), {}};
        // The members are filled by position. The log's address comes first because the callbacks
        // cast user back to EventLog.
        const XmlBuildObserver observer = {&log, LogStartTag, LogAttribute, LogEndTag, LogText, LogEnd, nullptr, nullptr};
        const char* begin = c.bytes.data();
        const char* end = begin + c.bytes.size();
        std::unique_ptr<XmlNode> watched(BuildXmlDocument(begin, end, observer));
        std::unique_ptr<XmlNode> plain(BuildXmlDocument(begin, end));
        EXPECT_TRUE(SameLines("the build's events", c.events, log.events)) << c.behaviour;
        // Both builds must agree on whether there is a document. After this check a non-null plain
        // also means that watched can be dereferenced.
        ASSERT_EQ(watched == nullptr, plain == nullptr) << c.behaviour;
        if (plain) {
            EXPECT_EQ(TreeText(*watched), TreeText(*plain)) << c.behaviour;
        }
    }
}

struct Mapped {
    int calls = 0;
    std::string bytes;
};

TEST(MapXmlFile, HandsOverTheBytesOrSaysWhyNot) {
    TempFolder folder;
    struct Case {
        const char* behaviour;
        const char* bytes;  // null: no file
        XmlFileStatus status;
        int calls;
    };
    const Case cases[] = {
        {"file-is-mapped-whole", "<keybind/>\n", XmlFileStatus::Mapped, 1},
        {"missing-file-cannot-be-opened", nullptr, XmlFileStatus::CannotOpen, 0},
        {"empty-file-is-not-mapped", "", XmlFileStatus::Empty, 0},
    };
    for (const Case& c : cases) {
        const std::string path = c.bytes ? folder.Write("kbkey.xml", c.bytes) : folder.PathOf("missing.xml");
        Mapped mapped;
        const XmlFileStatus status = MapXmlFile(path.c_str(), [&mapped](const char* begin, const char* end) {
            ++mapped.calls;
            // The bytes are copied during the call, so the check below does not depend on begin
            // and end staying valid afterwards.
            mapped.bytes.assign(begin, end);
        });
        EXPECT_EQ(static_cast<int>(status), static_cast<int>(c.status))
            << c.behaviour;
        EXPECT_EQ(mapped.calls, c.calls) << c.behaviour;
        // Without a call there is nothing to compare, and c.bytes may be null, which a std::string
        // must not be compared with.
        if (c.calls) {
            EXPECT_EQ(mapped.bytes, c.bytes) << c.behaviour;
        }
    }
}

}  // namespace
