// The owner of a handle: it closes what it holds exactly once, on every way out, and never what it
// has given up. Shown on the simulated layer's named sections, which count what holds them.
#include "tools/common/unique_any.h"

#include "platform/sim_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The caller owns the returned handle. INVALID_HANDLE_VALUE in place of a file asks for a section
// backed by the paging file, here 16 bytes long.
HANDLE NewSection(const char* name) {
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name);
}

TEST(UniqueAny, ClosesWhatItHoldsOnceAndNothingItGaveUp) {
    struct Case {
        const char* behaviour;
        void (*run)();
    };
    const Case cases[] = {
        {"closes-when-it-goes", [] { UniqueHandle owner(NewSection("a")); }},
        {"reset-closes-the-one-held-and-takes-the-next",
         [] {
             UniqueHandle owner(NewSection("a"));
             owner.Reset(NewSection("b"));
             EXPECT_EQ(sim::LiveSections(), 1u);
         }},
        {"move-hands-it-over-without-closing",
         [] {
             UniqueHandle first(NewSection("a"));
             UniqueHandle second(std::move(first));
             EXPECT_FALSE(first.valid());
             EXPECT_EQ(sim::LiveSections(), 1u);
             UniqueHandle third;
             third = std::move(second);
             EXPECT_EQ(sim::LiveSections(), 1u);
         }},
        {"move-over-one-held-closes-that-one",
         [] {
             UniqueHandle first(NewSection("a"));
             UniqueHandle second(NewSection("b"));
             second = std::move(first);
             EXPECT_EQ(sim::LiveSections(), 1u);
         }},
        {"detach-gives-it-up",
         [] {
             UniqueHandle owner(NewSection("a"));
             HANDLE given = owner.Detach();
             EXPECT_FALSE(owner.valid());
             EXPECT_EQ(sim::LiveSections(), 1u);
             CloseHandle(given);
         }},
        {"put-closes-before-it-is-filled",
         [] {
             UniqueHandle owner(NewSection("a"));
             *owner.Put() = NewSection("b");
             EXPECT_EQ(sim::LiveSections(), 1u);
         }},
        {"nothing-held-closes-nothing",
         [] {
             UniqueHandle none;
             EXPECT_FALSE(none.valid());
             UniqueFile noFile;
             EXPECT_EQ(noFile.get(), INVALID_HANDLE_VALUE);
         }},
        {"null-is-nothing-held-for-a-kind-whose-nothing-is-invalid-handle-value",
         [] {
             sim::StartCallLog();
             {
                 UniqueFile given(nullptr);
                 EXPECT_FALSE(given.valid());
                 UniqueFile put;
                 *put.Put() = nullptr;  // a failed call that hands out null
                 EXPECT_FALSE(put.valid());
                 put.Reset();
             }
             const std::vector<std::string> calls = sim::Calls();
             sim::StopCallLog();
             EXPECT_TRUE(calls.empty()) << "closed: " << calls.front();
         }},
        {"view-is-unmapped-before-its-section-goes",
         [] {
             const UniqueHandle section(NewSection("a"));
             const UniqueView view(MapViewOfFile(section.get(), FILE_MAP_WRITE, 0, 0, 0));
             EXPECT_TRUE(view.valid());
         }},
    };
    for (const Case& c : cases) {
        sim::Reset();
        c.run();
        EXPECT_EQ(sim::LiveSections(), 0u) << c.behaviour;  // every section is closed afterwards
        EXPECT_EQ(sim::OpenFileObjects(), 0) << c.behaviour;
    }
}

}  // namespace
