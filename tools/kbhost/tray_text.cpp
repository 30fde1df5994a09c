// Texts fitted into fixed fields (tray_text.h).
#include "tools/kbhost/tray_text.h"

#include "platform/win32.h"
#include "tools/check/letter_case.h"

namespace {

const char Ellipsis[] = "...";
const size_t EllipsisLength = sizeof Ellipsis - 1;

// Where the character after the one at p begins (double-byte characters on the ANSI code page).
const char* NextChar(const char* p) { return *p == '\0' ? p : CharNextA(p); }

}  // namespace

std::string FitPathEnd(const std::string& path, size_t room) {
    if (path.size() <= room) return path;
    const char* begin = path.c_str();
    const char* end = begin + path.size();
    const char* start = begin;
    while (*start != '\0' && static_cast<size_t>(end - start) + EllipsisLength > room) start = NextChar(start);
    return Ellipsis + std::string(start, end);
}

std::string FitText(const std::string& text, size_t limit) {
    if (text.size() < limit) return text;
    const size_t room = limit - 1 - EllipsisLength;
    const char* begin = text.c_str();
    const char* end = begin;
    for (const char* next = NextChar(end); next != end && static_cast<size_t>(next - begin) <= room;
         next = NextChar(end))
        end = next;
    return std::string(begin, end) + Ellipsis;
}

std::string TraySentence(const std::string& line) {
    std::string sentence = line;
    if (!sentence.empty() && sentence.compare(0, 2, "kb") != 0) sentence[0] = InCase(sentence[0], LetterCase::Upper);
    if (!sentence.empty() && sentence.back() != '.') sentence += '.';
    return sentence;
}
