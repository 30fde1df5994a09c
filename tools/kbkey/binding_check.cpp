// The check of a binding file: reading it as the module does, the walk over the elements that the
// module reads (in the order and by the rules of ApplyBindingDocument), and the elements that it
// passes over.
#include "tools/kbkey/binding_check.h"

#include "bindings/key_code.h"
#include "bindings/load_bindings.h"
#include "platform/win32.h"
#include "tools/kbkey/check_parts.h"
#include "tools/kbkey/commands.h"
#include "xml/markup_scanner.h"
#include "xml/xml_file.h"

#include <algorithm>
#include <memory>

namespace {

// CheckFilters loops over these names, while ModeAttributes repeats them for CheckAttributes. A
// filter added here must be added there too, or it would be reported as an ignored attribute.
const char* const FilterAttributes[] = {"cls", "parentcls", "topcls"};
const char* const ModeAttributes[] = {"cls", "parentcls", "topcls", "replace"};
const char* const CommandAttributes[] = {"type", "trigger", "replace"};
// Counted in bytes of the decoded value: 255 bytes pass, 256 bring the warning. The warning spells
// the number out in its text, so the two have to change together.
const size_t FilterLimit = 255;

// N comes from the array itself, so a name added to a list needs no count changed. The comparison
// is exact: "Type" is not found in CommandAttributes.
template <size_t N>
bool OneOf(const std::string& name, const char* const (&names)[N]) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// Changes A to Z and leaves other bytes alone, whatever the locale. The result serves for choosing
// hints; the messages quote the user's own spelling.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// For " yes\r\n" first is 1 and the last byte that is no whitespace is at 3, so 3 - 1 + 1 = 3
// bytes are kept. Whitespace alone gives an empty string.
std::string Trimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// A name without the slash that a tag closing itself leaves on it ("mode/" for "<mode/>").
std::string Unslashed(const std::string& name) {
    return !name.empty() && name.back() == '/' ? name.substr(0, name.size() - 1) : name;
}

bool IsWhitespaceByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Holds references, so the document, the line map and the findings must outlive it. Its methods
// add findings in whatever order they come upon them; Diagnostics sorts them by position
// afterwards.
struct Walk {
    const ScannedDocument& document;
    const LineMap& lines;
    Findings& findings;

    size_t TagOf(const XmlNode* node) const { return document.At(node).tag; }

    // Attributes that the module does not read, and attributes given twice.
    void CheckAttributes(const XmlNode* node, const char* element, const std::string& expected,
                         bool (*known)(const std::string&)) {
        // An unknown name gets the first warning alone, even when it is given twice, since neither
        // of its values is read.
        for (const auto& a : document.At(node).attributes) {
            if (!known(a.first))
                findings.Warning(a.second.name, "the attribute " + Quote(a.first) + " of " + Quote(element) +
                                                    " is ignored: " + expected);
            else if (a.second.earlier != NoOffset)
                findings.Warning(a.second.name, Quote(a.first) + " is given a second time in this tag: the module "
                                                    "keeps this value and ignores the one at column " +
                                                    std::to_string(lines.Column(a.second.earlier)));
        }
    }

    // An attribute's value as the tree holds it, with positions, references reported.
    DecodedText Value(const XmlNode* node, const char* name) {
        // A missing attribute gives the same empty text as an empty value, so a caller that must
        // tell them apart asks Has. Decoding can add findings, so callers decode an attribute once
        // and keep the result.
        const ScannedElement& element = document.At(node);
        auto it = element.attributes.find(name);
        if (it == element.attributes.end()) return DecodedText();
        return DecodeAt(document, it->second.value, it->second.valueLength, &findings);
    }

    // Falls back to the element's tag when the attribute is absent, so a finding has a position in
    // either case.
    size_t ValueOffset(const XmlNode* node, const char* name) const {
        const ScannedElement& element = document.At(node);
        auto it = element.attributes.find(name);
        return it == element.attributes.end() ? TagOf(node) : it->second.value;
    }

    // True for an attribute with an empty value too: trigger="" passes here and is reported as
    // empty, while a missing trigger has a message of its own.
    bool Has(const XmlNode* node, const char* name) const {
        return document.At(node).attributes.count(name) != 0;
    }

    void CheckFilters(const XmlNode* modeElement) {
        for (const char* name : FilterAttributes) {
            if (!Has(modeElement, name)) continue;
            const DecodedText value = Value(modeElement, name);
            const size_t at = ValueOffset(modeElement, name);
            // The length is tested first and hides the test for spaces, so a value that is too
            // long gets one warning, not two. An empty value gets none.
            if (value.text.size() > FilterLimit) {
                findings.Warning(at, "the " + std::string(name) + " value is " + std::to_string(value.text.size()) +
                                         " bytes long: the module keeps only its first 255 bytes");
            } else if (!value.text.empty() &&
                       (IsWhitespaceByte(value.text.front()) || IsWhitespaceByte(value.text.back()))) {
                findings.Warning(at, "the " + std::string(name) + " value " + Quote(value.text) +
                                         " has spaces around it: class names are compared exactly, so it "
                                         "accepts no window of class " + Quote(Trimmed(value.text)));
            }
        }
        if (document.At(modeElement).text != NoOffset)
            findings.Warning(SkipText(modeElement), "text inside \"mode\" is ignored: keys go inside its \"command\" elements");
    }

    // A "replace" that is neither "yes" nor "no" counts as absent. Returns whether the element's
    // commands replace their triggers: its own valid value, or else fallback (the mode's, for a
    // command).
    bool CheckReplace(const XmlNode* node, bool isMode, bool fallback) {
        // For a command, fallback is what this method returned for its mode. So replace="yes" on a
        // mode reaches a command without the attribute, and replace="no" on the command overrides
        // it.
        if (!Has(node, "replace")) return fallback;
        const DecodedText value = Value(node, "replace");
        const ReplaceValue replace = ReadReplace(value.text.c_str());
        // The attribute is known to be there, so Absent here means a value that ReadReplace does
        // not accept, not a missing one.
        if (replace != ReplaceValue::Absent) return replace == ReplaceValue::Yes;
        const std::string what = isMode ? ": its commands pass their triggers on unless they say replace=\"yes\""
                                 : fallback ? " and takes its mode's replace=\"yes\""
                                            : " and passes the trigger on to the program";
        // Used for the hint alone: " YES " becomes "yes" and brings the advice on case and spaces,
        // but the value is still refused and fallback is returned.
        const std::string lowered = Lower(Trimmed(value.text));
        findings.Error(ValueOffset(node, "replace"),
                       "the replace value is " + Quote(value.text) + ", not \"yes\" or \"no\", so the module ignores it" +
                           what + "; it must be exactly \"yes\" or \"no\"" +
                           (lowered == "yes" || lowered == "no" ? ", in lower case and without spaces" : ""));
        return fallback;
    }

    // Needs an element that has text (its text is not NoOffset), which the callers test first.
    // Steps over leading whitespace, so that the finding points at the text itself and not at the
    // line break after the tag.
    size_t SkipText(const XmlNode* node) const {
        const ScannedElement& element = document.At(node);
        const char* text = document.begin + element.text;
        return static_cast<size_t>(SkipWhitespace(text, text + element.textLength) - document.begin);
    }

    // One command of a mode that the module reads; notes it in checked when the module binds it.
    void CheckCommand(const XmlNode* command, CheckedMode& checked, bool modeReplaces) {
        CheckAttributes(command, "command", "a command reads \"type\", \"trigger\" and \"replace\"",
                        [](const std::string& n) { return OneOf(n, CommandAttributes); });
        // Done before the type is looked at, so a bad replace value is reported even for a command
        // that is then ignored.
        const bool replaces = CheckReplace(command, false, modeReplaces);
        const size_t tag = TagOf(command);
        if (!Has(command, "type")) {
            findings.Error(tag, "this command has no \"type\", so the module ignores it: add type=\"keyseq\"");
            return;
        }
        const DecodedText type = Value(command, "type");
        // A command of another type is left here, before its trigger and keys are looked at. It
        // gets no entry in checked.bindings, so it cannot count as an earlier binding or replace
        // one.
        if (type.text != "keyseq") {
            const bool close = Lower(Trimmed(type.text)) == "keyseq";
            findings.Error(ValueOffset(command, "type"),
                           "the type is " + Quote(type.text) + ", not \"keyseq\", so the module ignores this command" +
                               (close ? ": it must be exactly \"keyseq\", in lower case and without spaces" : ""));
            return;
        }

        const DecodedText trigger = Value(command, "trigger");
        const size_t triggerAt = ValueOffset(command, "trigger");  // the tag when there is none
        if (!Has(command, "trigger"))
            findings.Error(tag, "this command has no \"trigger\": it binds no key, and no key press matches it");
        else if (trigger.text.empty())
            findings.Error(triggerAt, "the trigger is empty: it binds no key, and no key press matches it");
        else
            CheckKeySpec(trigger.text, KeyRole::Trigger, triggerAt, findings);
        // Parsed even when the trigger has been reported, because the code is the key of
        // checked.bindings below. The low byte is the virtual key, and 0 there means that no key
        // was found.
        const KeyCode code = ParseKeySpec(trigger.text.c_str());

        const ScannedElement& element = document.At(command);
        DecodedText keys;
        if (element.text != NoOffset) keys = DecodeAt(document, element.text, element.textLength, &findings);
        size_t tokens = 0;
        // Splits at spaces alone: a tab or line break stays inside its token, where CheckKeySpec
        // reports it. With two spaces between them, C-x and C-s give tokens at 0 and 5.
        for (size_t i = 0; i < keys.text.size();) {
            while (i < keys.text.size() && keys.text[i] == ' ') ++i;
            // Trailing spaces end here; without this test they would count as one more, empty
            // token.
            if (i == keys.text.size()) break;
            const size_t start = i;
            while (i < keys.text.size() && keys.text[i] != ' ') ++i;
            // start is an index into the decoded text, where "&amp;" is one byte but five in the
            // file; keys.At turns it into a place in the document.
            CheckKeySpec(keys.text.substr(start, i - start), KeyRole::SequenceKey, keys.At(start), findings);
            ++tokens;
        }
        // A replacing binding without keys is how a key is turned off in a mode's windows.
        if (tokens == 0 && (code & 0xFF) != 0 && !replaces)
            findings.Warning(tag, Quote(trigger.text) + " is bound to no keys: pressing it only releases its modifiers");

        // Codes whose virtual key is 0 are reported above; they cannot be told apart as triggers.
        auto earlier = checked.bindings.find(code);
        // Two spellings that parse to the same code are one trigger, so the message adds the
        // earlier spelling when it differs. This test has to come before the entry is written, or
        // a command would find itself.
        if ((code & 0xFF) != 0 && earlier != checked.bindings.end())
            findings.Warning(triggerAt, Quote(trigger.text) + " is already bound in this mode at " +
                                 LineOf(lines, earlier->second.offset) +
                                 (earlier->second.trigger != trigger.text ? " (as " + Quote(earlier->second.trigger) + ")"
                                                                          : std::string()) +
                                 ": this later binding, at " + LineOf(lines, triggerAt) + ", replaces it");
        // Overwrites an earlier entry, so a third binding of a trigger is compared with the
        // second, the one it really replaces.
        checked.bindings[code] = {trigger.text, triggerAt};
    }

    // The modes and commands that ApplyBindingDocument reads, in its order.
    std::vector<CheckedMode> CheckRead(const XmlNode* keybind) {
        // Gets one entry for each "mode" element in reading order, even for a mode without
        // commands. CheckModeOrder and CheckFeedback take this list together with the table.
        std::vector<CheckedMode> modes;
        if (document.At(keybind).text != NoOffset)
            findings.Warning(SkipText(keybind), "text inside \"keybind\" is ignored: keys go inside \"command\" elements");
        for (XmlChildCursor cursor = keybind->GetChildren("mode"); !cursor.AtEnd();) {
            const XmlNode* modeElement = cursor.Next();
            // Pushed before the commands are walked, because CheckCommand fills modes.back().
            // Nothing is added to modes in the inner loop, so that reference stays valid.
            modes.push_back(CheckedMode{TagOf(modeElement), {}});
            CheckAttributes(modeElement, "mode", "a mode reads \"cls\", \"parentcls\", \"topcls\" and \"replace\"",
                            [](const std::string& n) { return OneOf(n, ModeAttributes); });
            CheckFilters(modeElement);
            const bool modeReplaces = CheckReplace(modeElement, true, false);
            for (XmlChildCursor commands = modeElement->GetChildren("command"); !commands.AtEnd();)
                CheckCommand(commands.Next(), modes.back(), modeReplaces);
        }
        return modes;
    }

    // Where an element stands among those the module reads.
    enum class Place { Root, Keybind, Mode, Command, Elsewhere };

    // An element whose children are still to be looked at. It carries its own place because
    // PlaceOf and ReportIgnored judge a child by where its parent stands.
    struct Item {
        const XmlNode* node;
        Place place;
    };
    // Null when the root has no "keybind". ReportIgnored reads it, so CheckIgnored sets it before
    // the walk starts.
    const XmlNode* readKeybind = nullptr;

    // Everything else: "mode" and "command" elements at a depth where they are ignored, other
    // elements inside "keybind", "mode" and "command", a second "keybind". Each ignored subtree is
    // reported once, at its top.
    void CheckIgnored(const XmlNode* root, const XmlNode* keybind) {
        readKeybind = keybind;
        // A stack in place of recursion, so deep nesting in the file does not use up the call
        // stack. An element that is not pushed is done with, its whole subtree included.
        std::vector<Item> pending{{root, Place::Root}};
        while (!pending.empty()) {
            const Item item = pending.back();
            pending.pop_back();
            const std::vector<XmlNode*>& children = item.node->Children();
            // Last child first, so that the first child ends on top of the stack and elements are
            // opened in file order.
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                const XmlNode* child = *it;
                const Place place = PlaceOf(child, item, keybind);
                // An element in its right place is pushed without a report. One that is Elsewhere
                // is pushed when ReportIgnored returns false, so a "mode" deep inside an unrelated
                // element is still found.
                if (place != Place::Elsewhere || !ReportIgnored(child, item))
                    pending.push_back({child, place});
            }
        }
    }

    Place PlaceOf(const XmlNode* child, const Item& parent, const XmlNode* keybind) const {
        const std::string& name = child->GetName();
        switch (parent.place) {
        // Compared by pointer, not by name: a second top-level "keybind" has the right name but
        // counts as Elsewhere, and is reported whole.
        case Place::Root: return child == keybind ? Place::Keybind : Place::Elsewhere;
        case Place::Keybind: return name == "mode" ? Place::Mode : Place::Elsewhere;
        case Place::Mode: return name == "command" ? Place::Command : Place::Elsewhere;
        // Nothing inside a command or an ignored element is read, whatever its name.
        default: return Place::Elsewhere;
        }
    }

    // Reports an element that the module passes over, if it is worth a word; true when it was
    // reported (its subtree is then not looked at any further).
    bool ReportIgnored(const XmlNode* child, const Item& parent) {
        const std::string& name = child->GetName();
        const std::string& parentName = parent.node->GetName();
        const size_t at = TagOf(child);
        std::string unclosed;
        // A misplaced element can come from a missing end tag: when </mode> is forgotten, the next
        // <mode> becomes a child of the open one. The question points the user to that parent.
        if (parent.place != Place::Root && !document.At(parent.node).closed)
            unclosed = " (is the " + Quote(parentName) + " at " + LineOf(lines, TagOf(parent.node)) + " closed?)";
        // "mode/" gives "mode"; a name without a slash at its end gives an empty string, which
        // matches none of the three names below.
        const std::string slashless = !name.empty() && name.back() == '/' ? name.substr(0, name.size() - 1) : "";
        // Without any "keybind", "<keybind/>" has been reported as the reason.
        if (slashless == "keybind" && parent.place == Place::Root && readKeybind == nullptr) return true;
        if (slashless == "keybind" || slashless == "mode" || slashless == "command") {
            findings.Warning(at, Quote("<" + name + ">") + " is read as an element named " + Quote(name) +
                                     ", which is ignored: write " + Quote("<" + slashless + " />") +
                                     " with a space before the slash");
            return true;
        }
        switch (parent.place) {
        case Place::Root:
            if (name == "keybind") {
                // CheckBindingDocument picks the "keybind" to read with the same FindChild call on
                // the root, so this gives the line of that very element.
                findings.Warning(at, "a second top-level \"keybind\" is ignored: only the first one, at " +
                                         LineOf(lines, TagOf(parent.node->FindChild("keybind"))) + ", is read");
                return true;
            }
            if (name == "mode" || name == "command") {
                findings.Warning(at, Quote(name) + " outside \"keybind\" is ignored");
                return true;
            }
            return false;  // other top-level elements are no business of the module's; look inside
        // Each child that gets here is reported, so nothing beneath it is looked at. Unslashed
        // lets "Mode/" have the hint about case; "mode/" itself has been dealt with above.
        case Place::Keybind:
            if (name == "command")
                findings.Warning(at, "\"command\" directly inside \"keybind\" is ignored: commands go inside a \"mode\"");
            else if (name == "keybind")
                findings.Warning(at, "\"keybind\" inside \"keybind\" is ignored" + unclosed);
            else
                findings.Warning(at, "the element " + Quote(name) + " inside \"keybind\" is ignored: only \"mode\" "
                                                                    "elements are read" +
                                         (Lower(Unslashed(name)) == "mode" ? " (names are case-sensitive)" : ""));
            return true;
        case Place::Mode:
            if (name == "mode")
                findings.Warning(at, "\"mode\" inside a \"mode\" is ignored: modes go directly inside \"keybind\"" + unclosed);
            else
                findings.Warning(at, "the element " + Quote(name) + " inside \"mode\" is ignored: only \"command\" "
                                                                    "elements are read" +
                                         (Lower(Unslashed(name)) == "command" ? " (names are case-sensitive)" : ""));
            return true;
        case Place::Command:
            findings.Warning(at, Quote(name) + " inside a \"command\" is ignored" + unclosed);
            return true;
        case Place::Elsewhere:
            if (name == "mode" || name == "command" || name == "keybind") {
                findings.Warning(at, Quote(name) + " inside " + Quote(parentName) +
                                         " is ignored: the module reads \"keybind\" at the top level, \"mode\" "
                                         "directly inside it and \"command\" directly inside \"mode\"" + unclosed);
                return true;
            }
            // Makes CheckIgnored look inside the element, as one of the three names may still turn
            // up further down.
            return false;
        }
        return false;
    }

    // The root has no "keybind" child: say what there is instead.
    void ReportNoKeybind(const XmlNode* root) {
        const std::vector<XmlNode*>& top = root->Children();
        if (top.empty()) {
            // Offset 0 and not NoOffset, so the error carries a line and a column.
            findings.Error(0, "the file holds no elements: the module binds no keys");
            return;
        }
        std::string hint;
        // Runs to the end of the list: "keybind/" wins over a name that differs in case, wherever
        // it stands, and among names that differ in case the first is kept.
        for (const XmlNode* child : top) {
            const std::string& name = child->GetName();
            if (name == "keybind/")
                hint = ": \"<keybind/>\" is an element named \"keybind/\"; write <keybind> ... </keybind>";
            else if (Lower(name) == "keybind" && hint.empty())
                hint = ": names are case-sensitive, and this one is " + Quote(name);
        }
        if (hint.empty()) {
            // A "keybind" further down, inside some other element?
            std::vector<const XmlNode*> pending(top.begin(), top.end());
            // Ends with the first node found to have a "keybind" child, since one such place is
            // enough to explain the error.
            while (!pending.empty() && hint.empty()) {
                const XmlNode* node = pending.back();
                pending.pop_back();
                for (const XmlNode* child : node->Children()) {
                    if (child->GetName() == "keybind")
                        hint = ": the \"keybind\" at " + LineOf(lines, TagOf(child)) + " is not at the top level";
                    pending.push_back(child);
                }
            }
        }
        // top is not empty here, because of the return above, so front() is valid.
        findings.Error(TagOf(top.front()), "no top-level \"keybind\" element, so the module binds no keys" + hint);
    }
};

// The sort is stable: findings at the same offset stay in the order in which they were added.
void Sort(std::vector<Finding>& all) {
    // Findings about the whole file (NoOffset) go first, the rest by position.
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) {
        // Moves real offsets up by one to leave 0 for NoOffset: the offsets NoOffset, 0 and 7
        // compare as 0, 1 and 8.
        const size_t x = a.offset == NoOffset ? 0 : a.offset + 1;
        const size_t y = b.offset == NoOffset ? 0 : b.offset + 1;
        return x < y;
    });
}

// Uses up its argument: it sorts the list in place and moves the messages out, so the caller must
// be finished with them.
std::vector<CheckDiagnostic> Diagnostics(std::vector<Finding>& all, const LineMap* lines) {
    Sort(all);
    std::vector<CheckDiagnostic> out;
    for (Finding& f : all) {
        // Without an offset or a line map, line and column become 0, which FormatDiagnostic takes
        // as having no position.
        const bool placed = f.offset != NoOffset && lines != nullptr;
        out.push_back({placed ? lines->Line(f.offset) : 0, placed ? lines->Column(f.offset) : 0, f.severity,
                       std::move(f.message)});
    }
    return out;
}

// A file's bytes, mapped as LoadXmlFile maps them, released with the object.
class MappedFile {
public:
    // Stops at the first step that fails, leaving a text in failure_ and the later handles at
    // their initial values. Callers ask failure() before begin() and end(), because view_ is null
    // after a failure.
    explicit MappedFile(const char* path) {
        // Shares the file for reading but not for writing, so the open fails while another program
        // holds the file open for writing.
        file_ = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file_ == INVALID_HANDLE_VALUE) {
            failure_ = "the file cannot be opened: " + OpenFailureText(path);
            return;
        }
        DWORD high = 0;
        size_ = GetFileSize(file_, &high);
        if (size_ == 0) {
            failure_ = "the file is empty, so the module binds no keys";
            return;
        }
        if (size_ == INVALID_FILE_SIZE || high != 0) {
            failure_ = "the file is 4 GiB or larger, which the module does not read";
            return;
        }
        // Sizes of 0 mean the whole file. Windows refuses to map a file of length 0, so an empty
        // file must have been turned away before this call.
        mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
        if (mapping_) view_ = static_cast<const char*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
        if (!view_) failure_ = "the file cannot be mapped into memory, so the module does not read it";
    }
    // Releases in the reverse order of creation. The tests differ because CreateFileA reports
    // failure with INVALID_HANDLE_VALUE and CreateFileMappingA with null.
    ~MappedFile() {
        if (view_) UnmapViewOfFile(view_);
        if (mapping_) CloseHandle(mapping_);
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    // A copy would unmap the view and close both handles a second time.
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const char* begin() const { return view_; }
    // One past the last byte. No null byte is guaranteed after the view, so readers must stop at
    // this pointer.
    const char* end() const { return view_ + size_; }
    const std::string& failure() const { return failure_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    const char* view_ = nullptr;
    DWORD size_ = 0;
    std::string failure_;
};

// Makes a result of one error and, unlike CheckBindingDocument for a document it has read, does
// not set check.read.
BindingCheck Unread(const std::string& message, size_t offset, const LineMap* lines) {
    BindingCheck check;
    std::vector<Finding> all{{offset, CheckSeverity::Error, message}};
    check.diagnostics = Diagnostics(all, lines);
    return check;
}

}  // namespace

// The key name table is filled before anything is parsed, because the key checks further down look
// names up in it.
BindingCheck CheckBindingDocument(const char* begin, const char* end) {
    FillKeyNameTable();
    const LineMap lines(begin, end);
    Findings findings;
    ScannedDocument document = ScanDocument(begin, end, lines, findings);
    if (!document.root)
        return Unread("the file begins with a \"<\" that no \">\" follows, so the module reads nothing from it", 0, &lines);

    BindingCheck check;
    check.read = true;
    // The table has to be built before the checks of mode order and feedback, which take it
    // together with the modes that CheckRead notes.
    ApplyBindingDocument(document.root.get(), check.table);
    Walk walk{document, lines, findings};
    const XmlNode* keybind = document.root->FindChild("keybind");
    if (keybind == nullptr) {
        walk.ReportNoKeybind(document.root.get());
    } else {
        const std::vector<CheckedMode> modes = walk.CheckRead(keybind);
        CheckModeOrder(check.table, modes, lines, findings);
        check.feedback = CheckFeedback(check.table, modes, lines, findings);
    }
    // Runs without a "keybind" too: PlaceOf then finds no child to call Keybind, and stray "mode"
    // and "command" elements are still reported.
    walk.CheckIgnored(document.root.get(), keybind);
    check.diagnostics = Diagnostics(findings.all, &lines);
    return check;
}

BindingCheck CheckBindingFile(const char* path) {
    FillKeyNameTable();
    // The module's own verdict first: what LoadXmlFile refuses, the module never reads.
    std::unique_ptr<XmlNode> loaded(LoadXmlFile(path));
    MappedFile file(path);
    // Asked before loaded is tested, so a file that cannot be opened or mapped gets its own
    // reason. There is no text to point into, hence NoOffset and no line map.
    if (!file.failure().empty()) return Unread(file.failure(), NoOffset, nullptr);
    if (!loaded) {
        const LineMap lines(file.begin(), file.end());
        return Unread("the file begins with a \"<\" that no \">\" follows, so the module reads nothing from it", 0, &lines);
    }
    BindingCheck check = CheckBindingDocument(file.begin(), file.end());
    // The table as the module builds it from its own load of the file.
    check.table.clear();
    ApplyBindingDocument(loaded.get(), check.table);
    return check;
}

// Gives "keys.xml:3:7: error: ..." for a finding with a position and "keys.xml: error: ..." for
// one whose line is 0.
std::string FormatDiagnostic(const std::string& path, const CheckDiagnostic& d) {
    std::string out = path;
    if (d.line > 0) out += ":" + std::to_string(d.line) + ":" + std::to_string(d.column);
    out += d.severity == CheckSeverity::Error ? ": error: " : ": warning: ";
    out += d.message;
    return out;
}

int CountDiagnostics(const BindingCheck& check, CheckSeverity severity) {
    return static_cast<int>(std::count_if(check.diagnostics.begin(), check.diagnostics.end(),
                                          [severity](const CheckDiagnostic& d) { return d.severity == severity; }));
}
