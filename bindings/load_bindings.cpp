// Loading the binding file: at attach the path beside the module, the one debug line and the note
// that the table is to be built from it at the first key-down.
#include "bindings/load_bindings.h"

#include "bindings/binding_names.h"
#include "bindings/key_notation.h"
#include "bindings/live_table.h"
#include "bindings/module_path.h"

#include <cstring>

void AttachBindings(HINSTANCE moduleInstance) {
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
    LiveReload.NoteTableToBuild(bindingPath);
}

void LoadBindings(HINSTANCE moduleInstance) {
    AttachBindings(moduleInstance);
    if (BindingsMayHaveChanged()) TakeUpPublishedBindings();
}
