// The text of a binding table as kbkey dump prints it. Apart from RunDump, so that tests can
// call it without the command-line frame.
#include "tools/kbkey/commands.h"

#include "tools/check/quote.h"

#include <cstdio>
#include <string>

namespace {

std::string HexCode(unsigned code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

}  // namespace

std::string FormatBindingTable(const BindingModeList& table) {
    std::string out;
    int number = 0;
    for (const BindingMode& mode : table) {
        out += "mode " + std::to_string(++number);
        out += " cls=" + Quote(mode.filters.cls);
        out += " parentcls=" + Quote(mode.filters.parentcls);
        out += " topcls=" + Quote(mode.filters.topcls);
        out += '\n';
        for (const auto& command : mode.commands) {
            out += "  " + HexCode(command.first) + ":";
            for (int code : command.second.sequence) out += " " + HexCode(static_cast<unsigned>(code));
            if (command.second.replace) out += " replace";
            out += '\n';
        }
    }
    return out;
}
