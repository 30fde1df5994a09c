// Builds binding files mode by mode from a fixed pseudo-random stream, then pads the last bytes
// with commands and whitespace so that the file has exactly the size asked for.
#include "bench/binding_file_generator.h"

#include <cstdint>

namespace {

// xorshift32: small, fast and the same on every machine.
class Stream {
public:
    // The three shifts turn one nonzero state into another, and zero would stay zero for ever.
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // 0 .. n-1
    size_t Below(size_t n) { return Next() % n; }
    // true with a chance of one in n
    bool OneIn(size_t n) { return Below(n) == 0; }
    template <size_t N>
    const char* Pick(const char* const (&list)[N]) { return list[Below(N)]; }

private:
    // The seed must not be zero. As it is fixed, each new Stream starts the same sequence, which
    // makes the generated files repeatable.
    uint32_t state_ = 0x2545F491u;
};

const char* const FocusClasses[] = {
    "Edit", "RichEdit20W", "RICHEDIT50W", "Scintilla", "ConsoleWindowClass", "Chrome_RenderWidgetHostHWND",
    "MozillaWindowClass", "SysListView32", "SysTreeView32", "ComboBox", "TMemo", "TEdit",
    "Internet Explorer_Server", "_WwG", "EXCEL7", "PuTTY", "VirtualConsoleClass", "Vim",
    "SWT_Window0", "SunAwtCanvas"};
const char* const ParentClasses[] = {"#32770", "ComboBox", "ToolbarWindow32", "ReBarWindow32",
                                     "MDIClient", "Afx:00400000:8", "TPanel", "ATL:00B8C9F0"};
// These go into the file as they stand, so markup characters are already escaped. The apostrophe
// must be too, since ModeStart puts topcls in single quotes.
const char* const TopClasses[] = {"Notepad", "OpusApp", "XLMAIN", "Chrome_WidgetWin_1",
                                  "MozillaWindowClass", "CabinetWClass", "TFormMain", "SunAwtFrame",
                                  "Tom &amp; Jerry&apos;s Editor", "&lt;untitled&gt;"};
// Repeats are weights: of the 12 entries three are empty and three are "C-", so each of these two
// comes up one time in four.
const char* const Prefixes[] = {"", "", "", "C-", "C-", "C-", "M-", "S-", "C-S-", "M-S-", "C-M-", "W-"};
const char* const Keys[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "k", "n", "p", "q", "s", "v", "w", "x", "y", "z",
    "0", "1", "7", "/", "[", ";", "&amp;", "&lt;", "F1", "F2", "F3", "F4", "F5", "F10", "F12",
    "HOME", "END", "PAGEUP", "PAGEDOWN", "LEFT", "RIGHT", "UP", "DOWN", "DELETE", "INSERT", "BS",
    "TAB", "RETURN", "ESCAPE", "SPACE"};
// Used only inside XML comments, where a bare & is allowed but two hyphens in a row are not.
const char* const Comments[] = {
    "Emacs-style cursor movement",
    "Editing keys for this program; Ctrl+F is forward, Ctrl+B is back",
    "Word and line deletion as in the shell",
    "Keep this mode above the general one: only the first accepting mode counts",
    "Function keys for the console",
    "Tabs & windows",
};

// Appends lines to a string that it does not own, and draws its choices from a Stream that it
// shares by reference, so every draw shifts what comes after it.
class Writer {
public:
    Writer(std::string& out, Stream& random) : out_(out), random_(random) {}

    void Line(const std::string& indent, const std::string& text, bool crlf) {
        out_ += indent;
        out_ += text;
        out_ += crlf ? "\r\n" : "\n";
    }

    std::string KeySpec() { return std::string(random_.Pick(Prefixes)) + random_.Pick(Keys); }

    std::string Command() {
        std::string sequence = KeySpec();
        // Up to three more keys after the first, so a sequence has one to four, separated by
        // single spaces.
        for (size_t n = random_.Below(4); n > 0; --n) sequence += " " + KeySpec();
        const char* quote = random_.OneIn(5) ? "'" : "\"";
        // About one command in twelve is a "macro", which the loader's walk passes over without
        // binding anything.
        std::string type = random_.OneIn(12) ? "macro" : "keyseq";
        std::string text = "<command type=" + std::string(quote) + type + quote + " trigger=" + quote +
                           KeySpec() + quote + ">" + sequence + "</command>";
        if (random_.OneIn(15)) text += "  <!-- " + std::string(random_.Pick(Comments)) + " -->";
        return text;
    }

    std::string ModeStart() {
        std::string text = "<mode";
        text += " cls=\"" + std::string(random_.Pick(FocusClasses)) + "\"";
        if (random_.OneIn(3)) text += " parentcls=\"" + std::string(random_.Pick(ParentClasses)) + "\"";
        if (random_.OneIn(2)) text += " topcls='" + std::string(random_.Pick(TopClasses)) + "'";
        return text + ">";
    }

    // One mode element with its comment and 4 to 19 commands.
    std::string Mode() {
        // The mode is built in a string of its own, so that the caller can measure it and drop it
        // whole. The inner Writer shares the Stream and so carries on the same sequence.
        std::string mode;
        Writer w(mode, random_);
        // Line end and indentation are drawn once and hold for the whole mode, so a file mixes
        // styles between modes but not within one.
        bool crlf = random_.OneIn(4);
        std::string indent = random_.OneIn(5) ? "\t" : "  ";
        if (random_.OneIn(2)) w.Line(indent, "<!-- " + std::string(random_.Pick(Comments)) + " -->", crlf);
        w.Line(indent, ModeStart(), crlf);
        for (size_t n = 4 + random_.Below(16); n > 0; --n) w.Line(indent + indent, Command(), crlf);
        w.Line(indent, "</mode>", crlf);
        if (random_.OneIn(3)) w.Line("", "", crlf);
        return mode;
    }

private:
    std::string& out_;
    Stream& random_;
};

}  // namespace

// Keeps out.size() + tail.size() <= bytes from the opening lines to the end: each piece is
// measured before it is appended, and the rest becomes spaces.
std::string GenerateBindingFile(size_t bytes) {
    // The opening lines take 138 bytes and the tail 11, so 256 leaves room for both; a much
    // smaller size would make the unsigned subtraction at the end wrap round.
    if (bytes < 256) bytes = 256;
    Stream random;
    std::string out;
    out.reserve(bytes);
    Writer w(out, random);
    w.Line("", "<?xml version=\"1.0\" encoding=\"us-ascii\"?>", false);
    w.Line("", "<!-- Key bindings, one mode per kind of window. The first mode that accepts wins. -->", false);
    w.Line("", "<keybind>", false);

    const std::string tail = "</keybind>\n";
    for (;;) {
        std::string mode = w.Mode();
        // The first mode that does not fit ends the loop and is thrown away, even if a shorter one
        // might still have fitted.
        if (out.size() + mode.size() + tail.size() > bytes) break;
        out += mode;
    }

    // Fill what is left with one last mode of as many commands as fit, then whitespace.
    const std::string open = "  <mode cls=\"Edit\">\n";
    const std::string close = "  </mode>\n";
    // With fewer than 30 bytes to spare, even an empty last mode does not fit, and only spaces are
    // added.
    if (out.size() + open.size() + close.size() + tail.size() <= bytes) {
        out += open;
        for (;;) {
            std::string command = "    " + w.Command() + "\n";
            // Room for the closing tags is counted in before each command, so the mode can always
            // be closed. It may end up with no command at all.
            if (out.size() + command.size() + close.size() + tail.size() > bytes) break;
            out += command;
        }
        out += close;
    }
    // The spaces stand inside "keybind", before its end tag. At 256 bytes the opening lines and an
    // empty last mode make 168, so commands and spaces share the 77 bytes before the tail.
    out.append(bytes - out.size() - tail.size(), ' ');
    out += tail;
    return out;
}
