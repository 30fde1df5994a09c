// Attach-time loading of the binding file: the path beside the module, the one debug line, the
// bindings a host published or else the file itself, and the walk from the document to the table.
#include "bindings/load_bindings.h"

#include "bindings/binding_walk.h"
#include "bindings/live_table.h"
#include "bindings/module_path.h"
#include "bindings/published_bindings.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstring>

namespace {

const char BindingFileName[] = "kbkey.xml";

}  // namespace

void LoadBindings(HINSTANCE moduleInstance) {
    char modulePath[MAX_PATH];
    std::memset(modulePath, 0, sizeof modulePath);
    DWORD length = GetModuleFileNameA(moduleInstance, modulePath, MAX_PATH);
    // A path that does not fit may come back without a NUL. Cut short, it names some other
    // folder, whose files are none of this module's business: it is shown as far as it goes,
    // and nothing is loaded.
    modulePath[MAX_PATH - 1] = '\0';
    // No path at all (the call failed) would leave "kbkey.xml" alone, a path relative to the
    // program's current folder: whatever file lies there is none of this module's either.
    if (length == 0 || length >= MAX_PATH) {
        OutputDebugStringA(modulePath);
        FillKeyNameTable();
        return;
    }
    StripFileName(modulePath);

    char bindingPath[MAX_PATH];
    std::memset(bindingPath, 0, sizeof bindingPath);
    lstrcpyA(bindingPath, modulePath);
    // When the name does not fit, the folder path stays, opening it fails, and nothing is loaded.
    AppendFileName(bindingPath, BindingFileName);

    OutputDebugStringA(bindingPath);
    FillKeyNameTable();

    // While a host runs, it has published the file as it checked it: those bindings, rather than
    // whatever the file holds now, which may have been saved since with mistakes.
    lstrcpyA(LiveBindingPath, bindingPath);
    SeenBindingsHint = SharedBindingsHint;
    DWORD generation = 0;
    if (ReadPublishedBindings(LiveBindingPath, 0, BindingTable, generation, LiveHold) == PublishedRead::Read) {
        TableGeneration = generation;
        return;
    }

    XmlNode* root = LoadXmlFile(bindingPath);
    if (root == nullptr) return;
    ApplyBindingDocument(root, BindingTable);
    delete root;
}
