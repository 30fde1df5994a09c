// Attach-time loading of the binding file: the path beside the module, the one debug line, and
// the walk from the document to the binding table.
#include "bindings/load_bindings.h"

#include "bindings/key_code.h"
#include "bindings/module_path.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstring>
#include <string>

namespace {

const char BindingFileName[] = "kbkey.xml";
const char KeySequenceType[] = "keyseq";  // the one "type" of command that binds a key

// Byte for byte, as every name of the file is compared.
template <size_t N>
bool Equals(const char* value, const char (&word)[N]) {
    return std::strlen(value) == N - 1 && std::memcmp(value, word, N - 1) == 0;
}

}  // namespace

ReplaceValue ReadReplace(const char* value) {
    if (Equals(value, "yes")) return ReplaceValue::Yes;
    if (Equals(value, "no")) return ReplaceValue::No;
    return ReplaceValue::Absent;
}

void ApplyBindingDocument(const XmlNode* root, BindingModeList& table) {
    if (root == nullptr) return;
    const XmlNode* keybind = root->FindChild("keybind");
    if (keybind == nullptr) return;
    // Room for every mode at once, so that the table does not move its modes as it grows.
    size_t modeCount = 0;
    for (XmlChildCursor modes = keybind->GetChildren("mode"); !modes.AtEnd(); modes.Next()) ++modeCount;
    table.reserve(table.size() + modeCount);
    for (XmlChildCursor modes = keybind->GetChildren("mode"); !modes.AtEnd();) {
        const XmlNode* modeElement = modes.Next();
        const char* topcls = modeElement->GetAttributeCStr("topcls");
        const char* parentcls = modeElement->GetAttributeCStr("parentcls");
        const char* cls = modeElement->GetAttributeCStr("cls");
        WindowClasses filters;
        std::memset(&filters, 0, sizeof filters);
        lstrcpynA(filters.cls, cls, sizeof filters.cls);
        lstrcpynA(filters.parentcls, parentcls, sizeof filters.parentcls);
        lstrcpynA(filters.topcls, topcls, sizeof filters.topcls);
        // Appended before its commands are read, so that a mode without any still takes its place.
        BindingMode& mode = AppendMode(table, filters);
        // The mode's "replace" is the default of its commands; a command's own value wins.
        const bool modeReplaces = ReadReplace(modeElement->GetAttributeCStr("replace")) == ReplaceValue::Yes;
        for (XmlChildCursor commands = modeElement->GetChildren("command"); !commands.AtEnd();) {
            const XmlNode* command = commands.Next();
            const std::string type = command->GetAttribute("type");
            if (type.size() != sizeof KeySequenceType - 1 ||
                std::memcmp(type.data(), KeySequenceType, sizeof KeySequenceType - 1) != 0)
                continue;
            const std::string trigger = command->GetAttribute("trigger");
            const KeyCode code = ParseKeySpec(trigger.c_str());
            const ReplaceValue replace = ReadReplace(command->GetAttributeCStr("replace"));
            const bool replaces = replace == ReplaceValue::Absent ? modeReplaces : replace == ReplaceValue::Yes;
            SetSequence(mode, code, ParseKeySequence(command->GetText()), replaces);
        }
    }
}

void LoadBindings(HINSTANCE moduleInstance) {
    char modulePath[MAX_PATH];
    std::memset(modulePath, 0, sizeof modulePath);
    DWORD length = GetModuleFileNameA(moduleInstance, modulePath, MAX_PATH);
    // A path that does not fit may come back without a NUL. Cut short, it names some other
    // folder, whose files are none of this module's business: it is shown as far as it goes,
    // and nothing is loaded.
    modulePath[MAX_PATH - 1] = '\0';
    if (length >= MAX_PATH) {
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

    XmlNode* root = LoadXmlFile(bindingPath);
    if (root == nullptr) return;
    ApplyBindingDocument(root, BindingTable);
    delete root;
}
