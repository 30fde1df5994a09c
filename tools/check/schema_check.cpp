// The watch of the module's walk: each of its members turns what the walk reads or passes over into
// findings, with the positions that the markup check noted.
#include "tools/check/schema_check.h"

#include "bindings/binding_walk.h"
#include "bindings/key_code.h"
#include "bindings/key_spec_parts.h"
#include "tools/check/key_check.h"
#include "tools/check/letter_case.h"
#include "tools/check/near_name.h"
#include "tools/check/quote.h"

namespace {

// The set stripped is space, tab, carriage return and newline. " yes " has first = 1 and its last
// kept byte at 3, so substr takes 3 - 1 + 1 = 3 bytes, "yes". A string of whitespace alone has no
// first byte to keep and must return early: substr throws when its start is npos.
std::string Trimmed(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(ws) - first + 1);
}

// A name without the slash that a tag closing itself leaves on it ("mode/" for "<mode/>").
std::string Unslashed(const std::string& name) {
    // The test for an empty name comes first because back() needs at least one byte. One slash is
    // taken off, so "mode//" becomes "mode/".
    return !name.empty() && name.back() == '/' ? name.substr(0, name.size() - 1) : name;
}

// The same four bytes that Trimmed strips, so a value that Filter reports for its spaces is one
// that Trimmed changes.
bool IsWhitespaceByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Compares exactly, case and slash included: "Mode" and "mode/" are both refused, which is why
// ReportSlashed takes the slash off before asking.
bool IsBindingElement(const std::string& name) {
    return name == KeybindElement || name == ModeElement || name == CommandElement;
}

// "a mode reads "cls", "parentcls", "topcls" and "replace"", from the walk's own list;
// ""keybind" reads no attributes" for an element that reads none.
std::string AttributesRead(const char* element, BindingPart part) {
    std::string list;
    // The list ends with a null pointer. Looking at names[i + 1] below stays inside it, because
    // names[i] was just found not to be null, so the terminator comes at i + 1 at the earliest.
    const char* const* names = BindingAttributes(part);
    if (names[0] == nullptr) return Quote(element) + " reads no attributes";
    for (size_t i = 0; names[i] != nullptr; ++i)
        list += (i == 0 ? "" : names[i + 1] == nullptr ? " and " : ", ") + Quote(names[i]);
    return std::string("a ") + element + " reads " + list;
}

// The check in progress, as the walk's watch (binding_walk.h): what the walk has told so far, and
// where things stand in the file.
struct SchemaCheck {
    static constexpr bool watching = true;
    // These references are borrowed, so what they refer to must outlive the check. CheckSchema
    // fills the fields by position, so their order here must match its braces.
    const DocumentSource& document;
    const LineMap& lines;
    Findings& findings;
    // One entry for each mode that the walk announces, in that order. Element appends it, and
    // Bound writes into the last one.
    std::vector<CheckedMode> modes;

    size_t TagOf(const XmlNode* node) const { return document.At(node).tag; }

    // " (is the "mode" at line 3 closed?)" when parent was never closed, which may be why an
    // element ended up inside it.
    std::string UnclosedHint(const XmlNode* parent) const {
        if (document.At(parent).closed || TagOf(parent) == NoOffset) return "";
        return " (is the " + Quote(std::string(parent->GetName())) + " at " + LineOf(lines, TagOf(parent)) + " closed?)";
    }

    // "<mode/>" is an element named "mode/": true when child is one of those and was reported.
    bool ReportSlashed(const XmlNode* child) {
        const std::string name(child->GetName());
        if (name.empty() || name.back() != '/' || !IsBindingElement(Unslashed(name))) return false;
        const std::string slashless = Unslashed(name);
        findings.Warning(TagOf(child), Quote("<" + name + ">") + " is read as an element named " + Quote(name) +
                                           ", which is ignored: write " + Quote("<" + slashless + " />") +
                                           " with a space before the slash");
        return true;
    }

    void NoKeybind(const XmlNode* root) {
        const XmlSpan<XmlNode*> top = root->Children();
        if (top.empty()) {
            findings.Error(0, "the file holds no elements: the module binds no keys");
            return;
        }
        std::string hint;
        size_t at = TagOf(top.front());
        for (const XmlNode* child : top) {
            const std::string name(child->GetName());
            if (name == std::string(KeybindElement) + "/") {
                hint = ": \"<keybind/>\" is an element named \"keybind/\"; write <keybind> ... </keybind>";
                at = TagOf(top.front());
            } else if (hint.empty()) {
                const std::string meant = MeantHint(name, {KeybindElement});
                if (!meant.empty()) {
                    hint = ": this element is " + Quote(name) + meant;
                    at = TagOf(child);
                }
            }
        }
        if (hint.empty()) {
            // A "keybind" further down, inside some other element?
            std::vector<const XmlNode*> pending(top.begin(), top.end());
            while (!pending.empty() && hint.empty()) {
                const XmlNode* node = pending.back();
                pending.pop_back();
                for (const XmlNode* child : node->Children()) {
                    if (child->GetName() == KeybindElement)
                        hint = ": the \"keybind\" at " + LineOf(lines, TagOf(child)) + " is not at the top level";
                    pending.push_back(child);
                }
            }
        }
        findings.Error(at, "no top-level \"keybind\" element, so the module binds no keys" + hint);
    }

    // Must be told of a mode before any of that mode's bindings, because Bound takes modes.back()
    // as the mode it is in.
    void Element(const XmlNode* element, BindingPart part) {
        if (part == BindingPart::Mode) modes.push_back(CheckedMode{TagOf(element), {}, {}});
    }

    void Attribute(const XmlNode* element, BindingPart part, std::string_view attributeName, bool read) {
        if (part == BindingPart::Document) return;
        const std::string name(attributeName);
        const char* what = part == BindingPart::Keybind ? KeybindElement
                           : part == BindingPart::Mode  ? ModeElement
                                                        : CommandElement;
        const auto& sources = document.At(element).attributes;
        const auto it = sources.find(name);
        if (it == sources.end()) return;
        const AttributeSource& source = it->second;
        if (!read)
            findings.Warning(source.name, "the attribute " + Quote(name) + " of " + Quote(what) +
                                              " is ignored: " + AttributesRead(what, part) +
                                              MeantHint(name, NameList(BindingAttributes(part))));
        else if (source.earlier != NoOffset)
            findings.Warning(source.name, Quote(name) + " is given a second time in this tag: the module keeps this "
                                                        "value and ignores the one at column " +
                                              std::to_string(lines.Column(source.earlier)));
    }

    // A command's text gets no warning here because it is the key sequence, which Bound checks.
    void IgnoredText(const XmlNode* element, BindingPart part) {
        if (document.At(element).text == NoOffset) return;
        if (part == BindingPart::Keybind)
            findings.Warning(document.TextOffset(element),
                             "text inside \"keybind\" is ignored: keys go inside \"command\" elements");
        else if (part == BindingPart::Mode)
            findings.Warning(document.TextOffset(element),
                             "text inside \"mode\" is ignored: keys go inside its \"command\" elements");
    }

    // An element of another name than read in an element of the name parent, which reads only
    // those of the name read.
    void ReportOther(const XmlNode* child, const char* parent, const char* read) {
        const std::string name(child->GetName());
        findings.Warning(TagOf(child), "the element " + Quote(name) + " inside " + Quote(parent) + " is ignored: only " +
                                           Quote(read) + " elements are read" + MeantHint(Unslashed(name), {read}));
    }

    // An element that the walk passes over, directly inside one it reads.
    void IgnoredElement(const XmlNode* child, const XmlNode* parent, BindingPart parentPart) {
        const std::string name(child->GetName());
        const size_t at = TagOf(child);
        // Without any "keybind", "<keybind/>" has been reported as the reason.
        if (parentPart == BindingPart::Document && name == std::string(KeybindElement) + "/" &&
            parent->FindChild(KeybindElement) == nullptr)
            return;
        if (ReportSlashed(child)) return;
        switch (parentPart) {
        case BindingPart::Document:
            if (name == KeybindElement)
                findings.Warning(at, "a second top-level \"keybind\" is ignored: only the first one, at " +
                                         LineOf(lines, TagOf(parent->FindChild(KeybindElement))) + ", is read");
            else if (name == ModeElement || name == CommandElement)
                findings.Warning(at, Quote(name) + " outside \"keybind\" is ignored");
            else
                CheckInsideIgnored(child);  // other top-level elements are no business of the module's
            return;
        case BindingPart::Keybind:
            if (name == CommandElement)
                findings.Warning(at, "\"command\" directly inside \"keybind\" is ignored: commands go inside a \"mode\"");
            else if (name == KeybindElement)
                findings.Warning(at, "\"keybind\" inside \"keybind\" is ignored" + UnclosedHint(parent));
            else
                ReportOther(child, KeybindElement, ModeElement);
            return;
        case BindingPart::Mode:
            if (name == ModeElement)
                findings.Warning(at, "\"mode\" inside a \"mode\" is ignored: modes go directly inside \"keybind\"" +
                                         UnclosedHint(parent));
            else
                ReportOther(child, ModeElement, CommandElement);
            return;
        case BindingPart::Command:
            findings.Warning(at, Quote(name) + " inside a \"command\" is ignored" + UnclosedHint(parent));
            return;
        }
    }

    // Inside a top-level element that the walk never enters: the elements of the binding file's
    // own names, each reported once, at the top of what is ignored with it.
    void CheckInsideIgnored(const XmlNode* top) {
        std::vector<const XmlNode*> pending{top};
        while (!pending.empty()) {
            const XmlNode* node = pending.back();
            pending.pop_back();
            const XmlSpan<XmlNode*> children = node->Children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                const XmlNode* child = *it;
                const std::string name(child->GetName());
                if (ReportSlashed(child)) continue;
                if (IsBindingElement(name)) {
                    findings.Warning(TagOf(child), Quote(name) + " inside " + Quote(std::string(node->GetName())) +
                                                       " is ignored: the module reads \"keybind\" at the top level, "
                                                       "\"mode\" directly inside it and \"command\" directly inside "
                                                       "\"mode\"" + UnclosedHint(node));
                    continue;
                }
                pending.push_back(child);
            }
        }
    }

    // Here kept is the number of bytes of the value that the module keeps. A value gets at most
    // one of the two warnings, and the one about length comes first.
    void Filter(const XmlNode* mode, const char* name, size_t kept) {
        const DecodedText value = document.Value(mode, name, findings);
        const size_t at = document.ValueOffset(mode, name);
        // A value of exactly kept bytes fits: with kept at 4, "abcd" passes and "abcde" is
        // reported. The size is that of the decoded text, so a reference counts as what it stands
        // for.
        if (value.text.size() > kept) {
            findings.Warning(at, "the " + std::string(name) + " value is " + std::to_string(value.text.size()) +
                                     " bytes long: the module keeps only its first " + std::to_string(kept) + " bytes");
        } else if (!value.text.empty() && (IsWhitespaceByte(value.text.front()) || IsWhitespaceByte(value.text.back()))) {
            findings.Warning(at, "the " + std::string(name) + " value " + Quote(value.text) +
                                     " has spaces around it: class names are compared exactly, so it "
                                     "accepts no window of class " + Quote(Trimmed(value.text)));
        }
    }

    void Replace(const XmlNode* element, BindingPart part, ReplaceValue replace, bool replaces) {
        // Read before the return below, because Value also reports references that the reader
        // takes otherwise than XML, and those matter in an accepted value too.
        const DecodedText value = document.Value(element, ReplaceAttribute, findings);
        if (replace != ReplaceValue::Absent) return;
        // Says what happens in place of the ignored value. For a command that depends on replaces,
        // the outcome after its mode's setting is taken into account.
        const std::string what = part == BindingPart::Mode
                                     ? ": its commands pass their triggers on unless they say replace=\"yes\""
                                 : replaces ? " and takes its mode's replace=\"yes\""
                                            : " and passes the trigger on to the program";
        // Used to choose the last part of the message: " Yes " becomes "yes", so case and spaces
        // are named as the trouble, while "true" gets no such addition.
        const std::string lowered = InCase(Trimmed(value.text), LetterCase::Lower);
        findings.Error(document.ValueOffset(element, ReplaceAttribute),
                       "the replace value is " + Quote(value.text) + ", not \"yes\" or \"no\", so the module ignores it" +
                           what + "; it must be exactly \"yes\" or \"no\"" +
                           (lowered == "yes" || lowered == "no" ? ", in lower case and without spaces" : ""));
    }

    void SkippedCommand(const XmlNode* command) {
        // A missing type is told apart from a wrong one, since it has no value to quote or point
        // at; the finding then goes to the tag.
        if (!command->HasAttribute(TypeAttribute)) {
            findings.Error(TagOf(command), "this command has no \"type\", so the module ignores it: add type=\"keyseq\"");
            return;
        }
        const DecodedText type = document.Value(command, TypeAttribute, findings);
        // The value is quoted with its spaces but trimmed for the hint, so " keyseq " still leads
        // to "keyseq".
        findings.Error(document.ValueOffset(command, TypeAttribute),
                       "the type is " + Quote(type.text) + ", not \"keyseq\", so the module ignores this command" +
                           MeantHint(Trimmed(type.text), {KeySequenceType}));
    }

    // Checks the trigger as Bound does but records nothing in modes, as there is no binding to
    // list.
    void UnboundTrigger(const XmlNode* command) {
        const DecodedText trigger = document.Value(command, TriggerAttribute, findings);
        CheckKeySpec(trigger.text, KeyRole::Trigger, document.ValueOffset(command, TriggerAttribute), findings);
    }

    // Checks the trigger, then each key of the sequence, and then records the binding in the
    // current mode, where a later one with the same code will find it.
    void Bound(const XmlNode* command, KeyCode code, const Binding& binding) {
        const size_t tag = TagOf(command);
        const DecodedText trigger = document.Value(command, TriggerAttribute, findings);
        const size_t triggerAt = document.ValueOffset(command, TriggerAttribute);  // the tag when there is none
        if (!command->HasAttribute(TriggerAttribute))
            findings.Error(tag, "this command has no \"trigger\": it binds no key, and no key press matches it");
        else if (trigger.text.empty())
            findings.Error(triggerAt, "the trigger is empty: it binds no key, and no key press matches it");
        else
            CheckKeySpec(trigger.text, KeyRole::Trigger, triggerAt, findings);

        const DecodedText keys = document.Text(command, findings);
        // A token's offset counts decoded bytes, and keys.At turns it into a place in the file. In
        // "a &amp; b" the b is byte 4 of the text but byte 8 of the source.
        for (const KeyToken& token : KeySequenceTokens(keys.text.data(), keys.text.size()))
            CheckKeySpec(keys.text.substr(token.offset, token.length), KeyRole::SequenceKey, keys.At(token.offset),
                         findings);
        // A replacing binding without keys is how a key is turned off in a mode's windows.
        if (binding.sequence.empty() && VirtualKeyOf(code) != 0 && !binding.replace)
            findings.Warning(tag, Quote(trigger.text) + " is bound to no keys: pressing it only releases its modifiers");

        // Codes whose virtual key is 0 are reported above; they cannot be told apart as triggers.
        CheckedMode& mode = modes.back();
        // Looked up by code, not by spelling, so two ways of writing the same key meet here. It
        // must come before the assignment below, which overwrites the earlier trigger and offset
        // that the warning shows.
        auto earlier = mode.bindings.find(code);
        if (earlier != mode.bindings.end()) {
            if (VirtualKeyOf(code) != 0)
                findings.Warning(triggerAt, Quote(trigger.text) + " is already bound in this mode at " +
                                                LineOf(lines, earlier->second.offset) +
                                                (earlier->second.trigger != trigger.text
                                                     ? " (as " + Quote(earlier->second.trigger) + ")"
                                                     : std::string()) +
                                                ": this later binding, at " + LineOf(lines, triggerAt) +
                                                ", replaces it");
            // Marks the earlier entry in the list as replaced and leaves it there. This is done
            // for a virtual key of 0 too, although that gets no warning.
            mode.listed[earlier->second.listed].replacedAt = lines.Line(triggerAt);
        }
        // The size is taken before the push below, so it is the index of the entry about to be
        // added. For a key bound twice in a new mode, the first gets 0 and the second 1, and
        // listed[0] is marked as replaced. Pushing first would make the index one too high.
        mode.bindings[code] = {trigger.text, triggerAt, mode.listed.size()};
        mode.listed.push_back({code, binding, lines.Line(triggerAt), 0});
    }
};

}  // namespace

// The walk drives the check by calling its members as it goes through the document. CheckModeOrder
// matches the returned modes with table by index, so Element has to add one entry for each mode of
// the table, in the same order.
std::vector<CheckedMode> CheckSchema(const DocumentSource& document, BindingModeList& table, const LineMap& lines,
                                     Findings& findings) {
    SchemaCheck check{document, lines, findings, {}};
    WalkBindingDocument(document.root.get(), table, check);
    return check.modes;
}
