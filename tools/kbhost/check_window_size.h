// Where kbhostw's check window opens: wide enough for its longest line, each line measured in the
// font it is drawn in, so that nothing is cut off and the list need not wrap; but no wider than
// the screen's work area, and never narrower than the window's minimum. No Windows in it: the
// check window measures, this decides.
#pragma once

#include <functional>
#include <string>

// The widest of the lines of text (broken at "\r\n" or "\n"), each as wide as measure says; 0 for
// an empty text.
int WidestLine(const std::string& text, const std::function<int(const std::string& line)>& measure);

// What the check window's size is made of, in pixels.
struct CheckWindowMeasures {
    int widestText = 0;   // the widest line of the summary and the notes, in their font
    int widestList = 0;   // the widest line of the list, in its font
    int listFrame = 0;    // what the list adds around its lines: border, inner margins, scroll bar
    int margins = 0;      // the client area's margins, left and right together
    int windowFrame = 0;  // the window's width less its client area's
    int minimumWidth = 0;
    int height = 0;  // the height it opens at, unless the work area is lower
    int minimumHeight = 0;
};

// A rectangle of the screen, as Windows gives it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The window's place: its width fits the widest line with everything around it, within the work
// area's width and never under minimumWidth (the minimum wins over a narrower work area); the
// same for its height; centred on the work area, and inside it wherever it fits.
ScreenRect CheckWindowPlace(const CheckWindowMeasures& measures, const ScreenRect& workArea);
