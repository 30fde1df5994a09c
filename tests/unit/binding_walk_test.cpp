// The loader's walk as a watch sees it: what it reads, in its own order, and what it passes over;
// kbkey check reports from these events alone.
#include "bindings/binding_walk.h"

#include "bindings/key_notation.h"
#include "tests/support/binding_rows.h"
#include "tests/support/key_names.h"
#include "tests/support/side_by_side.h"
#include "tests/support/test_support.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <memory>
#include <string>
#include <vector>

namespace {

const char* PartName(BindingPart part) {
    switch (part) {
    case BindingPart::Document: return "document";
    case BindingPart::Keybind: return "keybind";
    case BindingPart::Mode: return "mode";
    case BindingPart::Command: return "command";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new part is not handled.
    return "?";
}

const char* ReplaceName(ReplaceValue value) {
    return value == ReplaceValue::Yes ? "yes" : value == ReplaceValue::No ? "no" : "absent";
}

// An element by its name, and a command by its trigger too, so that the log tells them apart.
std::string Shown(const XmlNode* element) {
    std::string out = "<" + std::string(element->GetName());
    if (element->HasAttribute(TriggerAttribute)) out += std::string(" ") + element->GetAttributeCStr(TriggerAttribute);
    return out + ">";
}

// A watch that writes down what the walk tells it, one line an event.
struct LogWatch {
    // There is no base class: the walk accepts a watch by its members, so their names and
    // parameters have to fit its calls. This one is a compile-time constant.
    static constexpr bool watching = true;
    std::vector<std::string> log;

    void NoKeybind(const XmlNode*) { log.push_back("no keybind"); }
    void Element(const XmlNode* element, BindingPart part) {
        log.push_back(std::string("read ") + PartName(part) + " " + Shown(element));
    }
    void Attribute(const XmlNode* element, BindingPart, std::string_view name, bool read) {
        log.push_back("  attribute " + std::string(name) + " of " + Shown(element) + (read ? " read" : " ignored"));
    }
    void IgnoredText(const XmlNode* element, BindingPart) { log.push_back("  text of " + Shown(element) + " ignored"); }
    void IgnoredElement(const XmlNode* element, const XmlNode* parent, BindingPart parentPart) {
        log.push_back("  " + Shown(element) + " in " + PartName(parentPart) + " " + Shown(parent) + " ignored");
    }
    void Filter(const XmlNode*, const char* name, size_t kept) {
        log.push_back(std::string("  filter ") + name + " keeps " + std::to_string(kept));
    }
    void Replace(const XmlNode* element, BindingPart, ReplaceValue value, bool replaces) {
        log.push_back("  replace of " + Shown(element) + " is " + ReplaceName(value) +
                      (replaces ? ", replaces" : ", passes on"));
    }
    void SkippedCommand(const XmlNode* command) { log.push_back("  " + Shown(command) + " skipped"); }
    void UnboundTrigger(const XmlNode* command) { log.push_back("  " + Shown(command) + " binds nothing"); }
    void Bound(const XmlNode* command, KeyCode trigger, const Binding& binding) {
        log.push_back("  " + Shown(command) + " binds " + KeyCodeText(trigger) + " to " +
                      KeySequenceText(binding.sequence) + (binding.replace ? " replacing" : ""));
    }
};

std::vector<std::string> WalkLog(const std::string& bytes, BindingModeList& table) {
    LogWatch watch;
    // Owns the tree until the walk is over. The log may outlive it because the watch writes
    // strings and keeps no node pointers.
    std::unique_ptr<XmlNode> root(BuildXmlDocument(bytes.data(), bytes.data() + bytes.size()));
    WalkBindingDocument(root.get(), table, watch);
    return watch.log;
}

class BindingWalk : public testing::Test {
protected:
    // Each test starts with the key names in place; the walk needs them for triggers and
    // sequences.
    void SetUp() override { FillKeyNameTable(); }
};

TEST_F(BindingWalk, WatchIsToldWhatIsReadAndWhatIsPassedOver) {
    // The four commands each end differently: bound and replacing, skipped for their type, left
    // unbound by their trigger, and bound over the first one. The quote after \xA7 also ends the
    // hex escape, which would otherwise swallow a following hex digit.
    const std::string file =
        "<keybind note='x'>top\n"
        "  <mode cls='Edit' class='y' replace='maybe'>keys?\n"
        "    <command type='keyseq' trigger='C-f' replace='yes' extra='1'>RIGHT</command>\n"
        "    <command type='text' trigger='C-b'>LEFT</command>\n"
        "    <command type='keyseq' trigger='C-\xA7'>x</command>\n"
        "    <command type='keyseq' trigger='C-f'>END<sub /></command>\n"
        "    <other />\n"
        "  </mode>\n"
        "  <misc />\n"
        "</keybind>\n"
        "<keybind></keybind>\n";
    // An element is reported in full before the walk goes down into its children: first the read,
    // then attributes, text and unknown children, then what was made of them. So misc, which
    // follows the mode in the file, is logged before the mode is read, and the second keybind
    // before the first. Commands come in file order, both C-f ones included, although only the
    // later stays in the table.
    const std::vector<std::string> expected = {
        "read document <>",
        "  text of <> ignored",
        "  <keybind> in document <> ignored",
        "read keybind <keybind>",
        "  attribute note of <keybind> ignored",
        "  text of <keybind> ignored",
        "  <misc> in keybind <keybind> ignored",
        "read mode <mode>",
        "  attribute class of <mode> ignored",
        "  attribute cls of <mode> read",
        "  attribute replace of <mode> read",
        "  text of <mode> ignored",
        "  <other> in mode <mode> ignored",
        "  filter cls keeps 4",
        "  replace of <mode> is absent, passes on",
        "read command <command C-f>",
        "  attribute extra of <command C-f> ignored",
        "  attribute replace of <command C-f> read",
        "  attribute trigger of <command C-f> read",
        "  attribute type of <command C-f> read",
        "  replace of <command C-f> is yes, replaces",
        "  <command C-f> binds C-F to RIGHT replacing",
        "read command <command C-b>",
        "  attribute trigger of <command C-b> read",
        "  attribute type of <command C-b> read",
        "  <command C-b> skipped",
        "read command <command C-\xA7>",
        "  attribute trigger of <command C-\xA7> read",
        "  attribute type of <command C-\xA7> read",
        "  <command C-\xA7> binds nothing",
        "read command <command C-f>",
        "  attribute trigger of <command C-f> read",
        "  attribute type of <command C-f> read",
        "  <sub> in command <command C-f> ignored",
        "  <command C-f> binds C-F to END",
    };
    BindingModeList watched;
    EXPECT_TRUE(SameLines("the walk's events", expected, WalkLog(file, watched)));
    // Watched or not, the walk builds the same table.
    const std::vector<ModeRow> rows = {{"Edit", "", "", {{"C-f", "END"}}}};
    EXPECT_BINDING_TABLE(watched, rows);
    BindingModeList plain;
    std::unique_ptr<XmlNode> root(BuildXmlDocument(file.data(), file.data() + file.size()));
    ApplyBindingDocument(root.get(), plain);
    EXPECT_BINDING_TABLE(plain, rows);
}

TEST_F(BindingWalk, WithoutKeybindOnlyTheTopLevelIsPassedOver) {
    BindingModeList table;
    // The missing keybind is announced before the document itself is read. The mode inside config
    // gets no event, since the walk does not go down into elements it passes over.
    EXPECT_TRUE(SameLines("the walk's events",
                          {"no keybind", "read document <>", "  text of <> ignored", "  <config> in document <> ignored"},
                          WalkLog("<config><mode /></config>", table)));
    EXPECT_TRUE(table.empty());
}

}  // namespace
