// The walk from a binding document to the binding table. The walk is one template over a watch:
// the module walks with NoWatch (ApplyBindingDocument), which compiles to the walk alone, and a
// tool walks with a watch of its own that is told what the walk reads and what it passes over
// (kbkey check's SchemaCheck). Both are the same steps, so a tool sees what the module does.
#pragma once

#include "bindings/binding_names.h"
#include "bindings/binding_table.h"
#include "bindings/key_notation.h"
#include "platform/win32.h"
#include "xml/xml_node.h"

#include <cstddef>
#include <cstring>
#include <string_view>

// The watch of the module's walk: nothing, and nothing of the telling is compiled in.
struct NoWatch {
    static constexpr bool watching = false;
};

// Whether the walk reads the attribute name on an element of part.
inline bool ReadsAttribute(BindingPart part, std::string_view name) {
    for (const char* const* names = BindingAttributes(part); *names != nullptr; ++names)
        if (name == *names) return true;
    return false;
}

// Whether the walk reads child, a child of an element of part, as the next part; keybind is the
// document's "keybind" that the walk reads.
inline bool ReadsChild(BindingPart part, const XmlNode* child, const XmlNode* keybind) {
    if (part == BindingPart::Document) return child == keybind;
    const char* readChild = ReadChildName(part);
    return readChild != nullptr && child->GetName() == readChild;
}

// An element that the walk reads as part, told to watch: the element itself, before anything else
// about it; each of its attributes and whether the walk reads it; its text, where the walk reads
// none (in all but commands); and each of its children that the walk passes over, with everything
// inside it.
template <class Watch>
void TellElement(const XmlNode* element, BindingPart part, const XmlNode* keybind, Watch& watch) {
    watch.Element(element, part);
    for (const XmlAttribute& attribute : element->Attributes())
        watch.Attribute(element, part, attribute.Name(), ReadsAttribute(part, attribute.Name()));
    if (part != BindingPart::Command) watch.IgnoredText(element, part);
    for (const XmlNode* child : element->Children())
        if (!ReadsChild(part, child, keybind)) watch.IgnoredElement(child, element, part);
}

// Appends one mode per "mode" child of the root's first "keybind" element to table, with its
// accepted commands. A command replaces its trigger when its "replace" is "yes", or when it has
// none (or another value) and its mode's is "yes". KeyNameTable must be filled; the document stays
// the caller's.
//
// A Watch whose watching is true is told, in the walk's order, with these members:
//   NoKeybind(root)                        the document has no "keybind" child: nothing but the
//                                          document's children is read
//   Element(element, part)                 an element the walk reads, then (TellElement)
//   Attribute(element, part, name, read)   each of its attributes
//   IgnoredText(element, part)             its text, which is not read (all but commands)
//   IgnoredElement(child, parent, part)    each child passed over: all but the first "keybind" in
//                                          the document, all but the modes in "keybind", all but
//                                          the commands in a mode, everything in a command
//   Filter(mode, name, kept)               a filter attribute a mode has, and how many bytes of
//                                          its value the mode keeps
//   Replace(element, part, value, replaces)  a "replace" attribute that a mode or command has,
//                                          and whether the mode's commands (or the command)
//                                          replace their triggers, the mode's default counted in
//   SkippedCommand(command)                a command whose "type" is not "keyseq" (or that has none)
//   UnboundTrigger(command)                a command whose trigger is a character that no key
//                                          types: it binds nothing
//   Bound(command, code, binding)          a command has bound its trigger's code in the mode
template <class Watch>
void WalkBindingDocument(const XmlNode* root, BindingModeList& table, Watch& watch) {
    if (root == nullptr) return;
    const XmlNode* keybind = root->FindChild(KeybindElement);
    if constexpr (Watch::watching) {
        if (keybind == nullptr) watch.NoKeybind(root);
        TellElement(root, BindingPart::Document, keybind, watch);
    }
    if (keybind == nullptr) return;
    if constexpr (Watch::watching) TellElement(keybind, BindingPart::Keybind, keybind, watch);
    // Room for every mode at once, so that the table does not move its modes as it grows.
    size_t modeCount = 0;
    for (XmlChildCursor modes = keybind->GetChildren(ModeElement); !modes.AtEnd(); modes.Next()) ++modeCount;
    table.reserve(table.size() + modeCount);
    for (XmlChildCursor modes = keybind->GetChildren(ModeElement); !modes.AtEnd();) {
        const XmlNode* modeElement = modes.Next();
        if constexpr (Watch::watching) TellElement(modeElement, BindingPart::Mode, keybind, watch);
        const char* topcls = modeElement->GetAttributeCStr(TopclsAttribute);
        const char* parentcls = modeElement->GetAttributeCStr(ParentclsAttribute);
        const char* cls = modeElement->GetAttributeCStr(ClsAttribute);
        WindowClasses filters;
        std::memset(&filters, 0, sizeof filters);
        lstrcpynA(filters.cls, cls, sizeof filters.cls);
        lstrcpynA(filters.parentcls, parentcls, sizeof filters.parentcls);
        lstrcpynA(filters.topcls, topcls, sizeof filters.topcls);
        if constexpr (Watch::watching) {
            const char* const names[] = {ClsAttribute, ParentclsAttribute, TopclsAttribute};
            const char* const kept[] = {filters.cls, filters.parentcls, filters.topcls};
            for (int i = 0; i < 3; ++i)
                if (modeElement->HasAttribute(names[i])) watch.Filter(modeElement, names[i], std::strlen(kept[i]));
        }
        // Appended before its commands are read, so that a mode without any still takes its place.
        BindingMode& mode = AppendMode(table, filters);
        // The mode's "replace" is the default of its commands; a command's own value wins.
        const ReplaceValue modeReplace = ReadReplace(modeElement->GetAttributeCStr(ReplaceAttribute));
        const bool modeReplaces = modeReplace == ReplaceValue::Yes;
        if constexpr (Watch::watching)
            if (modeElement->HasAttribute(ReplaceAttribute))
                watch.Replace(modeElement, BindingPart::Mode, modeReplace, modeReplaces);
        for (XmlChildCursor commands = modeElement->GetChildren(CommandElement); !commands.AtEnd();) {
            const XmlNode* command = commands.Next();
            if constexpr (Watch::watching) TellElement(command, BindingPart::Command, keybind, watch);
            if (!Equals(command->GetAttributeCStr(TypeAttribute), KeySequenceType)) {
                if constexpr (Watch::watching) watch.SkippedCommand(command);
                continue;
            }
            const KeyCode code = ParseKeySpec(command->GetAttributeCStr(TriggerAttribute));
            if (code == InvalidKeyCode) {  // no key can press it
                if constexpr (Watch::watching) watch.UnboundTrigger(command);
                continue;
            }
            const ReplaceValue replace = ReadReplace(command->GetAttributeCStr(ReplaceAttribute));
            const bool replaces = replace == ReplaceValue::Absent ? modeReplaces : replace == ReplaceValue::Yes;
            if constexpr (Watch::watching)
                if (command->HasAttribute(ReplaceAttribute))
                    watch.Replace(command, BindingPart::Command, replace, replaces);
            const Binding& binding = SetSequence(mode, code, ParseKeySequence(command->GetText()), replaces);
            if constexpr (Watch::watching) watch.Bound(command, code, binding);
        }
    }
}

// The module's walk: WalkBindingDocument with NoWatch.
void ApplyBindingDocument(const XmlNode* root, BindingModeList& table);
