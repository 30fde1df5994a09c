/*
 * Turns key codes into readable text for test messages, from two fixed tables and plain
 * arithmetic. A sequence is printed code by code, each code as its modifier prefixes followed by
 * the name of its virtual key, and hex stands in wherever no name applies. No module state is
 * read, so the text is the same whether or not KeyNameTable is filled.
 */
#include "tests/support/key_names.h"

#include "bindings/key_code.h"

#include <cstdio>

// From Microsoft's "Virtual-Key Codes" list (winuser.h); the names are those of the notation.
const PublishedKey PublishedKeys[49] = {
    {"BS", "VK_BACK", 0x08},          {"TAB", "VK_TAB", 0x09},          {"CLEAR", "VK_CLEAR", 0x0C},
    {"RETURN", "VK_RETURN", 0x0D},    {"PAUSE", "VK_PAUSE", 0x13},      {"CAPS", "VK_CAPITAL", 0x14},
    {"ESCAPE", "VK_ESCAPE", 0x1B},    {"SPACE", "VK_SPACE", 0x20},      {"PAGEUP", "VK_PRIOR", 0x21},
    {"PAGEDOWN", "VK_NEXT", 0x22},    {"END", "VK_END", 0x23},          {"HOME", "VK_HOME", 0x24},
    {"LEFT", "VK_LEFT", 0x25},        {"UP", "VK_UP", 0x26},            {"RIGHT", "VK_RIGHT", 0x27},
    {"DOWN", "VK_DOWN", 0x28},        {"SELECT", "VK_SELECT", 0x29},    {"EXECUTE", "VK_EXECUTE", 0x2B},
    {"PRNTSCRN", "VK_SNAPSHOT", 0x2C}, {"INSERT", "VK_INSERT", 0x2D},   {"DELETE", "VK_DELETE", 0x2E},
    {"HELP", "VK_HELP", 0x2F},        {"APPS", "VK_APPS", 0x5D},        {"F1", "VK_F1", 0x70},
    {"F2", "VK_F2", 0x71},            {"F3", "VK_F3", 0x72},            {"F4", "VK_F4", 0x73},
    {"F5", "VK_F5", 0x74},            {"F6", "VK_F6", 0x75},            {"F7", "VK_F7", 0x76},
    {"F8", "VK_F8", 0x77},            {"F9", "VK_F9", 0x78},            {"F10", "VK_F10", 0x79},
    {"F11", "VK_F11", 0x7A},          {"F12", "VK_F12", 0x7B},          {"F13", "VK_F13", 0x7C},
    {"F14", "VK_F14", 0x7D},          {"F15", "VK_F15", 0x7E},          {"F16", "VK_F16", 0x7F},
    {"F17", "VK_F17", 0x80},          {"F18", "VK_F18", 0x81},          {"F19", "VK_F19", 0x82},
    {"F20", "VK_F20", 0x83},          {"F21", "VK_F21", 0x84},          {"F22", "VK_F22", 0x85},
    {"F23", "VK_F23", 0x86},          {"F24", "VK_F24", 0x87},          {"NUMLOCK", "VK_NUMLOCK", 0x90},
    {"SCROLL", "VK_SCROLL", 0x91},
};

namespace {

// The keys that the hook and the synthesis name by their sides, and the unassigned key that the
// module taps to mask a release of Alt or Windows.
struct OtherKey {
    int code;
    const char* name;
};
const OtherKey OtherKeys[] = {
    {0x10, "Shift"}, {0x11, "Ctrl"},   {0x12, "Alt"},   {0x5B, "LWin"},  {0x5C, "RWin"},   {0xA0, "LShift"},
    {0xA1, "RShift"}, {0xA2, "LCtrl"}, {0xA3, "RCtrl"}, {0xA4, "LAlt"},  {0xA5, "RAlt"},   {0xE8, "mask"},
};

}  // namespace

// digits is a minimum width, passed through the * in the format: Hex(0xE8, 4) gives 0x00E8, while
// Hex(0x1234, 2) still gives 0x1234 whole.
std::string Hex(int value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%0*X", digits, static_cast<unsigned>(value));
    return buf;
}

std::string VirtualKeyText(int vk) {
    for (const PublishedKey& k : PublishedKeys)
        if (k.code == vk) return k.name;
    for (const OtherKey& k : OtherKeys)
        if (k.code == vk) return k.name;
    // The virtual-key codes of digits and letters equal their ASCII capitals, so 0x46 becomes "F"
    // by a plain cast.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::string(1, static_cast<char>(vk));
    return Hex(vk, 2);
}

std::string KeyCodeText(int code) {
    // Checked first, since the prefixes and the key name cover only the low twelve bits and would
    // hide the rest. A negative code lands here too: -1 shows as 0xFFFFFFFF.
    if ((code & ~0x0FFF) != 0) return Hex(code, 4);
    std::string out;
    // The tests follow the notation's order, not the order of the bits: 0x0573 has 0x0400 and
    // 0x0100 set over key 0x73, and gives "M-S-F4".
    if (code & 0x0200) out += "C-";
    if (code & 0x0400) out += "M-";
    if (code & 0x0100) out += "S-";
    if (code & 0x0800) out += "W-";
    return out + VirtualKeyText(VirtualKeyOf(code));
}

std::string KeySequenceText(const std::vector<int>& sequence) {
    std::string out;
    // An empty out marks the first key, which holds because KeyCodeText never returns an empty
    // text: even code 0 shows, as "0x00".
    for (int code : sequence) out += (out.empty() ? "" : " ") + KeyCodeText(code);
    return out;
}
