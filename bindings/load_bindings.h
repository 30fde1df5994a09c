// Attach-time loading of the binding file "kbkey.xml" beside the module into BindingTable.
#pragma once

#include "bindings/binding_table.h"
#include "platform/win32.h"

#include <string>

class XmlNode;

// Composes the path of "kbkey.xml" in the module's folder, writes it as the one debug line,
// fills KeyNameTable, loads the document and applies it to BindingTable.
void LoadBindings(HINSTANCE moduleInstance);

// What a "replace" attribute says: exactly "yes" or "no"; any other value, or none, is Absent.
enum class ReplaceValue { Absent, Yes, No };
ReplaceValue ReadReplace(const char* value);

// The names that the walk reads: its elements, their attributes, and the one type of command
// that binds a key.
extern const char KeybindElement[];
extern const char ModeElement[];
extern const char CommandElement[];
extern const char ClsAttribute[];
extern const char ParentclsAttribute[];
extern const char TopclsAttribute[];
extern const char ReplaceAttribute[];
extern const char TypeAttribute[];
extern const char TriggerAttribute[];
extern const char KeySequenceType[];

// The elements that the walk reads, by depth: the document root, its first "keybind" child, each
// "mode" directly inside that, each "command" directly inside a mode.
enum class BindingPart { Document, Keybind, Mode, Command };

// The attributes that the walk reads on the elements of a part, in the file format's order,
// ending with null (the document and "keybind" have none).
const char* const* BindingAttributes(BindingPart part);

// What the walk tells a tool that watches it (the module passes none): what it reads, in its own
// order, and what it passes over. Every element, attribute and text that the walk does not name
// here it never looks at. A null handler is not called.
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
    // everything inside it.
    void (*onIgnoredElement)(void* user, const XmlNode* element, const XmlNode* parent, BindingPart parentPart);
    // A filter attribute that a mode has, and how many bytes of its value the mode keeps.
    void (*onFilter)(void* user, const XmlNode* mode, const char* name, size_t kept);
    // A "replace" attribute that an element has, what it says, and whether the element's commands
    // (for a mode) or the command replace their triggers, the mode's default taken into account.
    void (*onReplace)(void* user, const XmlNode* element, BindingPart part, ReplaceValue value, bool replaces);
    // A command that binds nothing, since its "type" is not "keyseq" (or it has none).
    void (*onSkippedCommand)(void* user, const XmlNode* command);
    // A command that the walk binds: its trigger, the binding it made of it, and whether that
    // takes the place of an earlier binding of the same trigger in the same mode.
    void (*onBinding)(void* user, const XmlNode* command, KeyCode trigger, const Binding& binding, bool rebinds);
};

// The schema walk: appends one mode per "mode" child of the root's first "keybind" element to
// table, with its accepted commands. A command replaces its trigger when its "replace" is "yes", or
// when it has none (or another value) and its mode's is "yes". KeyNameTable must be filled. The
// document stays the caller's.
void ApplyBindingDocument(const XmlNode* root, BindingModeList& table);
// The same walk, telling observer what it reads and passes over.
void ApplyBindingDocument(const XmlNode* root, BindingModeList& table, const BindingObserver& observer);
