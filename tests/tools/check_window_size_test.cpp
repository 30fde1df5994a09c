// Where the check window opens: the widest line of a text, and the window's place from the widths
// measured and the screen's work area, one row a case named by the rule it shows.
#include "tools/kbhost/check_window_size.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Seven pixels a byte: a line is as wide as it is long, and a stray "\r" would show.
int SevenEach(const std::string& line) { return static_cast<int>(line.size()) * 7; }

TEST(CheckWindowSize, WidestLine) {
    struct Case {
        const char* behaviour;
        const char* text;
        int widest;
    };
    const Case cases[] = {
        {"an-empty-text-is-no-width", "", 0},
        {"one-line-without-a-break", "abcd", 28},
        {"the-longest-of-lines-broken-at-crlf", "ab\r\nabcdef\r\nabc", 42},
        {"a-bare-newline-breaks-too", "abcdef\nab", 42},
        {"the-carriage-return-is-not-measured", "abc\r\n", 21},
        {"blank-lines-between-paragraphs-count-nothing", "\r\n\r\nab\r\n\r\n", 14},
        {"the-last-line-counts-without-a-break", "a\r\nabcdefgh", 56},
    };
    for (const Case& c : cases) EXPECT_EQ(c.widest, WidestLine(c.text, SevenEach)) << c.behaviour;
}

TEST(CheckWindowSize, Place) {
    // A window with a 16-pixel frame, 20 pixels of margins and a list that adds 30 to its lines.
    CheckWindowMeasures base;
    base.listFrame = 30;
    base.margins = 20;
    base.windowFrame = 16;
    base.minimumWidth = 480;
    base.height = 420;
    base.minimumHeight = 260;
    const ScreenRect screen = {0, 0, 1920, 1040};
    struct Case {
        const char* behaviour;
        int widestText;
        int widestList;
        ScreenRect workArea;
        ScreenRect place;
    };
    const Case cases[] = {
        {"a-long-list-line-widens-it-with-the-list-frame", 300, 1000, screen, {427, 310, 1493, 730}},
        {"a-long-summary-line-widens-it-without-the-list-frame", 1000, 300, screen, {442, 310, 1478, 730}},
        {"short-lines-leave-it-at-its-minimum", 100, 200, screen, {720, 310, 1200, 730}},
        {"a-line-wider-than-the-screen-gives-the-work-area-width", 300, 5000, screen, {0, 310, 1920, 730}},
        {"it-stays-in-a-work-area-that-does-not-start-at-zero", 300, 5000, {100, 40, 1380, 1000},
         {100, 310, 1380, 730}},
        {"it-is-centred-on-a-second-monitor", 100, 200, {1920, 0, 3200, 1024}, {2320, 302, 2800, 722}},
        {"a-low-work-area-lowers-it", 100, 200, {0, 0, 800, 300}, {160, 0, 640, 300}},
        {"the-minimum-wins-over-a-smaller-work-area", 100, 200, {0, 0, 400, 200}, {0, 0, 480, 260}},
    };
    for (const Case& c : cases) {
        CheckWindowMeasures measures = base;
        measures.widestText = c.widestText;
        measures.widestList = c.widestList;
        const ScreenRect place = CheckWindowPlace(measures, c.workArea);
        EXPECT_EQ(c.place.left, place.left) << c.behaviour;
        EXPECT_EQ(c.place.top, place.top) << c.behaviour;
        EXPECT_EQ(c.place.right, place.right) << c.behaviour;
        EXPECT_EQ(c.place.bottom, place.bottom) << c.behaviour;
    }
}

}  // namespace
