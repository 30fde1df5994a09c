// Attach-time loading of the binding file: the path beside the module, the one debug line, and
// the walk from the document to the binding table.
#include "bindings/load_bindings.h"

#include "bindings/key_code.h"
#include "bindings/module_path.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstring>
#include <string>

const char KeybindElement[] = "keybind";
const char ModeElement[] = "mode";
const char CommandElement[] = "command";
const char ClsAttribute[] = "cls";
const char ParentclsAttribute[] = "parentcls";
const char TopclsAttribute[] = "topcls";
const char ReplaceAttribute[] = "replace";
const char TypeAttribute[] = "type";
const char TriggerAttribute[] = "trigger";
const char KeySequenceType[] = "keyseq";

namespace {

const char BindingFileName[] = "kbkey.xml";

const char* const NoAttributes[] = {nullptr};
const char* const ModeAttributes[] = {ClsAttribute, ParentclsAttribute, TopclsAttribute, ReplaceAttribute, nullptr};
const char* const CommandAttributes[] = {TypeAttribute, TriggerAttribute, ReplaceAttribute, nullptr};

// Byte for byte, as every name of the file is compared.
template <size_t N>
bool Equals(const char* value, const char (&word)[N]) {
    return std::strlen(value) == N - 1 && std::memcmp(value, word, N - 1) == 0;
}

bool Listed(const char* const* names, const std::string& name) {
    for (; *names != nullptr; ++names)
        if (name == *names) return true;
    return false;
}

// Tells the observer of an element that the walk reads as part: the element, each of its
// attributes, its text where the walk does not read it, and its children that the walk passes
// over: all but the read "keybind" in the document, all but the modes in "keybind", all but the
// commands in a mode, and everything in a command.
void ObserveElement(const BindingObserver& o, const XmlNode* element, BindingPart part, const XmlNode* keybind) {
    if (o.onElement) o.onElement(o.user, element, part);
    if (o.onAttribute)
        for (const auto& attribute : element->Attributes())
            o.onAttribute(o.user, element, part, attribute.first, Listed(BindingAttributes(part), attribute.first));
    if (o.onIgnoredText && part != BindingPart::Command) o.onIgnoredText(o.user, element, part);
    if (!o.onIgnoredElement) return;
    const char* readChild = part == BindingPart::Keybind ? ModeElement : part == BindingPart::Mode ? CommandElement : nullptr;
    for (const XmlNode* child : element->Children()) {
        const bool read = part == BindingPart::Document ? child == keybind
                          : readChild != nullptr        ? child->GetName() == readChild
                                                        : false;
        if (!read) o.onIgnoredElement(o.user, child, element, part);
    }
}

void ObserveReplace(const BindingObserver& o, const XmlNode* element, BindingPart part, ReplaceValue value,
                    bool replaces) {
    if (o.onReplace && element->HasAttribute(ReplaceAttribute)) o.onReplace(o.user, element, part, value, replaces);
}

void ObserveFilters(const BindingObserver& o, const XmlNode* mode, const WindowClasses& filters) {
    if (!o.onFilter) return;
    const char* const names[] = {ClsAttribute, ParentclsAttribute, TopclsAttribute};
    const char* const kept[] = {filters.cls, filters.parentcls, filters.topcls};
    for (int i = 0; i < 3; ++i)
        if (mode->HasAttribute(names[i])) o.onFilter(o.user, mode, names[i], std::strlen(kept[i]));
}

}  // namespace

const char* const* BindingAttributes(BindingPart part) {
    return part == BindingPart::Mode ? ModeAttributes : part == BindingPart::Command ? CommandAttributes : NoAttributes;
}

ReplaceValue ReadReplace(const char* value) {
    if (Equals(value, "yes")) return ReplaceValue::Yes;
    if (Equals(value, "no")) return ReplaceValue::No;
    return ReplaceValue::Absent;
}

namespace {

// The walk, watched or not. Unwatched, as in the module, nothing of the telling is compiled in.
template <bool Watched>
void ApplyDocument(const XmlNode* root, BindingModeList& table, const BindingObserver* observer) {
    if (root == nullptr) return;
    const XmlNode* keybind = root->FindChild(KeybindElement);
    if constexpr (Watched) {
        if (keybind == nullptr && observer->onNoKeybind) observer->onNoKeybind(observer->user, root);
        ObserveElement(*observer, root, BindingPart::Document, keybind);
    }
    if (keybind == nullptr) return;
    if constexpr (Watched) ObserveElement(*observer, keybind, BindingPart::Keybind, nullptr);
    // Room for every mode at once, so that the table does not move its modes as it grows.
    size_t modeCount = 0;
    for (XmlChildCursor modes = keybind->GetChildren(ModeElement); !modes.AtEnd(); modes.Next()) ++modeCount;
    table.reserve(table.size() + modeCount);
    for (XmlChildCursor modes = keybind->GetChildren(ModeElement); !modes.AtEnd();) {
        const XmlNode* modeElement = modes.Next();
        if constexpr (Watched) ObserveElement(*observer, modeElement, BindingPart::Mode, nullptr);
        const char* topcls = modeElement->GetAttributeCStr(TopclsAttribute);
        const char* parentcls = modeElement->GetAttributeCStr(ParentclsAttribute);
        const char* cls = modeElement->GetAttributeCStr(ClsAttribute);
        WindowClasses filters;
        std::memset(&filters, 0, sizeof filters);
        lstrcpynA(filters.cls, cls, sizeof filters.cls);
        lstrcpynA(filters.parentcls, parentcls, sizeof filters.parentcls);
        lstrcpynA(filters.topcls, topcls, sizeof filters.topcls);
        if constexpr (Watched) ObserveFilters(*observer, modeElement, filters);
        // Appended before its commands are read, so that a mode without any still takes its place.
        BindingMode& mode = AppendMode(table, filters);
        // The mode's "replace" is the default of its commands; a command's own value wins.
        const ReplaceValue modeReplace = ReadReplace(modeElement->GetAttributeCStr(ReplaceAttribute));
        const bool modeReplaces = modeReplace == ReplaceValue::Yes;
        if constexpr (Watched) ObserveReplace(*observer, modeElement, BindingPart::Mode, modeReplace, modeReplaces);
        for (XmlChildCursor commands = modeElement->GetChildren(CommandElement); !commands.AtEnd();) {
            const XmlNode* command = commands.Next();
            if constexpr (Watched) ObserveElement(*observer, command, BindingPart::Command, nullptr);
            const std::string type = command->GetAttribute(TypeAttribute);
            if (type.size() != sizeof KeySequenceType - 1 ||
                std::memcmp(type.data(), KeySequenceType, sizeof KeySequenceType - 1) != 0) {
                if constexpr (Watched)
                    if (observer->onSkippedCommand) observer->onSkippedCommand(observer->user, command);
                continue;
            }
            const std::string trigger = command->GetAttribute(TriggerAttribute);
            const KeyCode code = ParseKeySpec(trigger.c_str());
            const ReplaceValue replace = ReadReplace(command->GetAttributeCStr(ReplaceAttribute));
            const bool replaces = replace == ReplaceValue::Absent ? modeReplaces : replace == ReplaceValue::Yes;
            if constexpr (Watched) ObserveReplace(*observer, command, BindingPart::Command, replace, replaces);
            const bool rebinds = Watched && FindBinding(mode, code) != nullptr;
            SetSequence(mode, code, ParseKeySequence(command->GetText()), replaces);
            if constexpr (Watched)
                if (observer->onBinding) observer->onBinding(observer->user, command, code, *FindBinding(mode, code), rebinds);
        }
    }
}

}  // namespace

void ApplyBindingDocument(const XmlNode* root, BindingModeList& table) { ApplyDocument<false>(root, table, nullptr); }

void ApplyBindingDocument(const XmlNode* root, BindingModeList& table, const BindingObserver& observer) {
    ApplyDocument<true>(root, table, &observer);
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
