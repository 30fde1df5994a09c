// The check window's place on the screen (check_window_size.h).
#include "tools/kbhost/check_window_size.h"

#include <algorithm>

namespace {

// length, no shorter than minimum, and no longer than available unless minimum is.
int Fitted(int length, int minimum, int available) { return std::max(minimum, std::min(length, available)); }

// Where a window of length starts on a stretch from low to high: centred, or at low when longer.
int Centred(int low, int high, int length) { return low + std::max(0, (high - low - length) / 2); }

}  // namespace

int WidestLine(const std::string& text, const std::function<int(const std::string& line)>& measure) {
    int widest = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        if (stop > start) widest = std::max(widest, measure(text.substr(start, stop - start)));
        start = end + 1;
    }
    return widest;
}

ScreenRect CheckWindowPlace(const CheckWindowMeasures& measures, const ScreenRect& workArea) {
    const int content = std::max(measures.widestText, measures.widestList + measures.listFrame);
    const int width = Fitted(content + measures.margins + measures.windowFrame, measures.minimumWidth,
                             workArea.right - workArea.left);
    const int height = Fitted(measures.height, measures.minimumHeight, workArea.bottom - workArea.top);
    ScreenRect place;
    place.left = Centred(workArea.left, workArea.right, width);
    place.top = Centred(workArea.top, workArea.bottom, height);
    place.right = place.left + width;
    place.bottom = place.top + height;
    return place;
}
