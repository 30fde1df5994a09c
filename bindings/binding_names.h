// The names of the binding file's format, as the walk reads them (binding_walk.h): its elements,
// their attributes, the one type of command that binds a key, and what a "replace" value says.
// Every name of the file is compared byte for byte. And the name of the file itself.
#pragma once

#include <cstddef>
#include <cstring>

// The binding file's name, in the module's folder: where the module reads it, and where the hosts
// and kbkey find the file the module reads. The one place the name is written.
inline constexpr char BindingFileName[] = "kbkey.xml";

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

// What a "replace" attribute says: exactly "yes" or "no"; any other value, or none, is Absent.
enum class ReplaceValue { Absent, Yes, No };
inline ReplaceValue ReadReplace(const char* value) {
    if (Equals(value, "yes")) return ReplaceValue::Yes;
    if (Equals(value, "no")) return ReplaceValue::No;
    return ReplaceValue::Absent;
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
