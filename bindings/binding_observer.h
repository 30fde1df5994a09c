// The loader's walk as a tool watches it: the same walk as the module's, telling an observer what
// it reads and what it passes over. kbkey check reports from these events; the module never
// watches its walk, and this code is not part of it.
#pragma once

#include "bindings/binding_table.h"
#include "bindings/binding_walk.h"
#include "bindings/load_bindings.h"

#include <cstddef>
#include <string>

class XmlNode;

// What the walk tells its observer, in the walk's own order. Every element, attribute and text
// that is not named here the walk never looks at. A null handler is not called.
struct BindingObserver {
    void* user;
    // The document has no "keybind" child: the walk reads nothing but the document's children.
    void (*onNoKeybind)(void* user, const XmlNode* root);
    // An element that the walk reads as part, before anything else about it.
    void (*onElement)(void* user, const XmlNode* element, BindingPart part);
    // Each attribute of an element that the walk reads, and whether the walk reads it.
    void (*onAttribute)(void* user, const XmlNode* element, BindingPart part, const std::string& name, bool read);
    // The text of an element that the walk reads, where it does not read texts (all but commands).
    void (*onIgnoredText)(void* user, const XmlNode* element, BindingPart part);
    // A child of an element that the walk reads (parent, as parentPart) that it passes over, with
    // everything inside it: all but the first "keybind" in the document, all but the modes in
    // "keybind", all but the commands in a mode, and everything in a command.
    void (*onIgnoredElement)(void* user, const XmlNode* element, const XmlNode* parent, BindingPart parentPart);
    // A filter attribute that a mode has, and how many bytes of its value the mode keeps.
    void (*onFilter)(void* user, const XmlNode* mode, const char* name, size_t kept);
    // A "replace" attribute that an element has, what it says, and whether the element's commands
    // (for a mode) or the command replace their triggers, the mode's default taken into account.
    void (*onReplace)(void* user, const XmlNode* element, BindingPart part, ReplaceValue value, bool replaces);
    // A command that binds nothing, since its "type" is not "keyseq" (or it has none).
    void (*onSkippedCommand)(void* user, const XmlNode* command);
    // A command that the walk has bound: its trigger's code and the binding the mode now holds for it.
    void (*onBinding)(void* user, const XmlNode* command, KeyCode trigger, const Binding& binding);
};

// ApplyBindingDocument, telling observer what it reads and passes over.
void ApplyBindingDocument(const XmlNode* root, BindingModeList& table, const BindingObserver& observer);
