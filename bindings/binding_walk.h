// The walk from a binding document to the binding table, and the names it reads. The walk is one
// template over a watch: the module's loader (load_bindings.cpp) walks with NoWatch, which
// compiles to the walk alone, and tools walk with a watch that tells an observer what is read and
// passed over (binding_observer.cpp). Both are the same steps, so a tool sees what the module does.
#pragma once

#include "bindings/binding_table.h"
#include "bindings/key_code.h"
#include "bindings/load_bindings.h"
#include "platform/win32.h"
#include "xml/xml_node.h"

#include <cstddef>
#include <cstring>

// The names that the walk reads: its elements, their attributes, and the one type of command
// that binds a key.
inline constexpr const char* KeybindElement = "keybind";
inline constexpr const char* ModeElement = "mode";
inline constexpr const char* CommandElement = "command";
inline constexpr const char* ClsAttribute = "cls";
inline constexpr const char* ParentclsAttribute = "parentcls";
inline constexpr const char* TopclsAttribute = "topcls";
inline constexpr const char* ReplaceAttribute = "replace";
inline constexpr const char* TypeAttribute = "type";
inline constexpr const char* TriggerAttribute = "trigger";
inline constexpr char KeySequenceType[] = "keyseq";

// Byte for byte, as every name of the file is compared.
template <size_t N>
bool Equals(const char* value, const char (&word)[N]) {
    return std::strlen(value) == N - 1 && std::memcmp(value, word, N - 1) == 0;
}

// The elements that the walk reads, by depth: the document root, its first "keybind" child, each
// "mode" directly inside that, each "command" directly inside a mode.
enum class BindingPart { Document, Keybind, Mode, Command };

// The attributes that the walk reads on the elements of a part, in the file format's order,
// ending with null (the document and "keybind" have none).
inline constexpr const char* NoAttributes[] = {nullptr};
inline constexpr const char* ModeAttributes[] = {ClsAttribute, ParentclsAttribute, TopclsAttribute,
                                                 ReplaceAttribute, nullptr};
inline constexpr const char* CommandAttributes[] = {TypeAttribute, TriggerAttribute, ReplaceAttribute, nullptr};
inline const char* const* BindingAttributes(BindingPart part) {
    return part == BindingPart::Mode ? ModeAttributes : part == BindingPart::Command ? CommandAttributes : NoAttributes;
}

// The child of an element of part that the walk reads as the next part, by name: "mode" in
// "keybind", "command" in a mode; null for the others (the document's is its first "keybind").
inline const char* ReadChildName(BindingPart part) {
    return part == BindingPart::Keybind ? ModeElement : part == BindingPart::Mode ? CommandElement : nullptr;
}

// The watch of the module's walk: nothing, and nothing of the telling is compiled in.
struct NoWatch {
    static constexpr bool watching = false;
};

// Appends one mode per "mode" child of the root's first "keybind" element to table, with its
// accepted commands (ApplyBindingDocument says how). A Watch whose watching is true is told, in
// this order: NoKeybind(root) when there is no "keybind"; Element(element, part, keybind) for each
// element the walk reads, before anything else about it; Filters(mode, filters) with what a mode
// keeps of its filters; Replace(element, part, value, replaces) for a mode and each command;
// SkippedCommand(command) for one whose type is not "keyseq"; Bound(command, code, binding) after a
// command has bound its trigger's code in mode.
template <class Watch>
void WalkBindingDocument(const XmlNode* root, BindingModeList& table, Watch& watch) {
    if (root == nullptr) return;
    const XmlNode* keybind = root->FindChild(KeybindElement);
    if constexpr (Watch::watching) {
        if (keybind == nullptr) watch.NoKeybind(root);
        watch.Element(root, BindingPart::Document, keybind);
    }
    if (keybind == nullptr) return;
    if constexpr (Watch::watching) watch.Element(keybind, BindingPart::Keybind, keybind);
    // Room for every mode at once, so that the table does not move its modes as it grows.
    size_t modeCount = 0;
    for (XmlChildCursor modes = keybind->GetChildren(ModeElement); !modes.AtEnd(); modes.Next()) ++modeCount;
    table.reserve(table.size() + modeCount);
    for (XmlChildCursor modes = keybind->GetChildren(ModeElement); !modes.AtEnd();) {
        const XmlNode* modeElement = modes.Next();
        if constexpr (Watch::watching) watch.Element(modeElement, BindingPart::Mode, keybind);
        const char* topcls = modeElement->GetAttributeCStr(TopclsAttribute);
        const char* parentcls = modeElement->GetAttributeCStr(ParentclsAttribute);
        const char* cls = modeElement->GetAttributeCStr(ClsAttribute);
        WindowClasses filters;
        std::memset(&filters, 0, sizeof filters);
        lstrcpynA(filters.cls, cls, sizeof filters.cls);
        lstrcpynA(filters.parentcls, parentcls, sizeof filters.parentcls);
        lstrcpynA(filters.topcls, topcls, sizeof filters.topcls);
        if constexpr (Watch::watching) watch.Filters(modeElement, filters);
        // Appended before its commands are read, so that a mode without any still takes its place.
        BindingMode& mode = AppendMode(table, filters);
        // The mode's "replace" is the default of its commands; a command's own value wins.
        const ReplaceValue modeReplace = ReadReplace(modeElement->GetAttributeCStr(ReplaceAttribute));
        const bool modeReplaces = modeReplace == ReplaceValue::Yes;
        if constexpr (Watch::watching) watch.Replace(modeElement, BindingPart::Mode, modeReplace, modeReplaces);
        for (XmlChildCursor commands = modeElement->GetChildren(CommandElement); !commands.AtEnd();) {
            const XmlNode* command = commands.Next();
            if constexpr (Watch::watching) watch.Element(command, BindingPart::Command, keybind);
            if (!Equals(command->GetAttributeCStr(TypeAttribute), KeySequenceType)) {
                if constexpr (Watch::watching) watch.SkippedCommand(command);
                continue;
            }
            const KeyCode code = ParseKeySpec(command->GetAttributeCStr(TriggerAttribute));
            if (code == InvalidKeyCode) continue;  // no key can press it
            const ReplaceValue replace = ReadReplace(command->GetAttributeCStr(ReplaceAttribute));
            const bool replaces = replace == ReplaceValue::Absent ? modeReplaces : replace == ReplaceValue::Yes;
            if constexpr (Watch::watching) watch.Replace(command, BindingPart::Command, replace, replaces);
            const Binding& binding = SetSequence(mode, code, ParseKeySequence(command->GetText()), replaces);
            if constexpr (Watch::watching) watch.Bound(command, code, binding);
        }
    }
}
