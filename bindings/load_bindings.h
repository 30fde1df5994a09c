// Attach-time loading of the binding file "kbkey.xml" beside the module into BindingTable.
#pragma once

#include "bindings/binding_table.h"
#include "platform/win32.h"

class XmlNode;

// Composes the path of "kbkey.xml" in the module's folder, writes it as the one debug line,
// fills KeyNameTable, and fills BindingTable: with the bindings a host has published for the file
// when there are any, else from the file itself.
void LoadBindings(HINSTANCE moduleInstance);

// What a "replace" attribute says: exactly "yes" or "no"; any other value, or none, is Absent.
enum class ReplaceValue { Absent, Yes, No };
ReplaceValue ReadReplace(const char* value);

// The schema walk: appends one mode per "mode" child of the root's first "keybind" element to
// table, with its accepted commands. A command replaces its trigger when its "replace" is "yes", or
// when it has none (or another value) and its mode's is "yes". KeyNameTable must be filled. The
// document stays the caller's.
void ApplyBindingDocument(const XmlNode* root, BindingModeList& table);
