// Bindings that a host publishes, on the simulated machine: a process that attaches while a host
// publishes takes the published bindings rather than the file (at its first key-down, where the
// table is built); a running process takes up a newer
// generation at its next key-down, without a lock and without freeing a table that another thread
// still reads; what is published is read as a file is, so that no bytes make it fail; and a host
// that goes leaves the last bindings to the processes that start after it.
#include "bindings/binding_publisher.h"
#include "bindings/live_table.h"
#include "bindings/published_bindings.h"
#include "hook/hook_proc.h"
#include "hook/type_ahead.h"
#include "module/module.h"

#include "platform/sim_win32.h"
#include "tests/support/binding_rows.h"
#include "tests/support/key_names.h"
#include "tests/support/sim_vocabulary.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_support.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

HINSTANCE const Instance = reinterpret_cast<HINSTANCE>(0x10000000);

// A binding file of one mode for Edit controls binding Ctrl+F to the keys given.
std::string CtrlF(const char* keys) {
    return std::string("<keybind><mode cls=\"Edit\"><command type=\"keyseq\" trigger=\"C-f\">") + keys +
           "</command></mode></keybind>";
}

// A folder with keybind.dll's path and a kbkey.xml, and a host's publisher for that file.
class Published : public testing::Test {
protected:
    void SetUp() override {
        sim::SetModuleFileName(WindowsPath(folder_.PathOf("keybind.dll")));
        path_ = WindowsPath(folder_.PathOf("kbkey.xml"));
        folder_.Write("kbkey.xml", CtrlF("HOME"));
    }
    void TearDown() override { ClosePublisher(publisher_); }

    void OpenHost() {
        DWORD error = 0;
        ASSERT_TRUE(OpenPublisher(publisher_, path_.c_str(), error)) << error;
    }
    // Publishes a file, as a host that checked it does, and tells the processes.
    void Publish(const std::string& file) {
        DWORD error = 0;
        ASSERT_TRUE(PublishBindings(publisher_, file.data(), file.size(), error)) << error;
        Keybind_NotifyBindings();
    }
    // A process starting: the module attaches in it, on the desktop of an Edit control.
    void StartProcess() {
        ResetModuleGlobals();
        DllMain(Instance, DLL_PROCESS_ATTACH, nullptr);
        Arrange(InEdit);
        sim::SetKeyDown(VK_LCONTROL);
    }
    // A host starting and publishing its first file.
    void HostPublishes(const std::string& file) {
        OpenHost();
        Publish(file);
    }
    // A host that has published END for C-f, and a process started after it.
    void StartProcessAfterEndIsPublished() {
        HostPublishes(CtrlF("END"));
        StartProcess();
    }
    // Each case of a table afresh: a new machine, then as StartProcessAfterEndIsPublished.
    void StartWithEndPublished() {
        StartFreshProcess();
        sim::SetModuleFileName(WindowsPath(folder_.PathOf("keybind.dll")));
        ClosePublisher(publisher_);
        StartProcessAfterEndIsPublished();
    }
    // The process ending: the module detaches and lets go of what it holds.
    void EndProcess() { DllMain(Instance, DLL_PROCESS_DETACH, nullptr); }
    // Ctrl+F pressed: what the module typed for it.
    std::string PressCtrlF() {
        sim::ClearKeyEvents();
        Keybind_HookProc(HC_ACTION, 'F', KeyDownLParam);
        std::string typed;
        for (const sim::KeyEvent& e : sim::KeyEvents())
            if ((e.flags & KEYEVENTF_KEYUP) == 0 && e.vk != VK_LCONTROL) typed += (typed.empty() ? "" : " ") + KeystrokeText(e);
        sim::ProgramTakesKeys();
        return typed;
    }

    TempFolder folder_;
    std::string path_;
    BindingPublisher publisher_ = {};
};

TEST_F(Published, WithoutAHostTheFileIsRead) {
    StartProcess();
    EXPECT_EQ(PressCtrlF(), "HOME down");
    EXPECT_EQ(LiveReload.generation(), 0u);
}

// The file on disk may have been saved since with mistakes: a process that starts while a host runs
// takes what the host checked and published.
TEST_F(Published, AProcessThatStartsTakesThePublishedBindings) {
    HostPublishes(CtrlF("END"));
    folder_.Write("kbkey.xml", CtrlF("C-e"));  // a save that the host did not publish
    StartProcess();
    EXPECT_EQ(PressCtrlF(), "END down");
    EXPECT_EQ(LiveReload.generation(), 1u);
}

// The attach reads nothing: the first key-down builds the table from what is published then, so
// a generation published between the two is the one in use, as the key-down's take-up of it made
// it when the attach read the older one.
TEST_F(Published, AGenerationPublishedBeforeTheFirstKeyDownIsTheOneInUse) {
    HostPublishes(CtrlF("END"));
    const size_t before = sim::User32Calls();
    StartProcess();
    EXPECT_EQ(sim::User32Calls(), before) << "the attach called USER32";
    Publish(CtrlF("RIGHT"));
    EXPECT_EQ(PressCtrlF(), "RIGHT down");
    EXPECT_EQ(LiveReload.generation(), 2u);
    EXPECT_EQ(PressCtrlF(), "RIGHT down");
}

TEST_F(Published, ARunningProcessTakesUpTheNewGenerationAtItsNextKeyDown) {
    StartProcessAfterEndIsPublished();
    EXPECT_EQ(PressCtrlF(), "END down");
    Publish(CtrlF("RIGHT"));
    EXPECT_EQ(PressCtrlF(), "RIGHT down");
    EXPECT_EQ(LiveReload.generation(), 2u);
    // A hint with nothing new behind it reads the name of the newest generation and changes nothing.
    Keybind_NotifyBindings();
    EXPECT_EQ(PressCtrlF(), "RIGHT down");
    EXPECT_EQ(LiveReload.generation(), 2u);
}

// A host that has gone (crashed or ended) leaves the last generation in every process that holds
// it, new ones included; a new host takes over and counts on from there.
TEST_F(Published, TheLastBindingsOutliveTheirHostAndANewHostTakesOver) {
    StartProcessAfterEndIsPublished();
    EXPECT_EQ(PressCtrlF(), "END down");
    ClosePublisher(publisher_);
    // The process goes on running with what it holds; another one starts beside it.
    PublishedHold running = LiveReload.GiveUpHold();
    StartProcess();
    EXPECT_EQ(PressCtrlF(), "END down") << "the process started after the host takes the last generation";
    ReleasePublishedHold(running);
    OpenHost();
    EXPECT_EQ(publisher_.published, 1u);
    Publish(CtrlF("LEFT"));
    EXPECT_EQ(publisher_.published, 2u);
    EXPECT_EQ(PressCtrlF(), "LEFT down");
    EndProcess();
}

// What a module reads is checked as a file is: a section whose record or header does not hold, or
// whose size runs past its view, is passed over, and the table in use stays.
TEST_F(Published, PublishedBytesThatDoNotHoldAreIgnored) {
    struct Case {
        const char* behaviour;
        void (*spoil)(PublishedHeader& header);
    };
    const Case cases[] = {
        {"wrong-magic", [](PublishedHeader& h) { h.magic[0] = 'x'; }},
        {"other-generation", [](PublishedHeader& h) { h.generation = 7; }},
        {"size-past-the-view", [](PublishedHeader& h) { h.size = 0x7FFFFFF0u; }},
    };
    for (const Case& c : cases) {
        StartWithEndPublished();
        ASSERT_EQ(PressCtrlF(), "END down") << c.behaviour;
        // Generation 2 as a misbehaving writer would leave it.
        PublishedName name;
        const DWORD tag = 0x1234ABCD;
        GenerationSectionName(path_.c_str(), 2, tag, name);
        HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
        auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
        const std::string file = CtrlF("LEFT");
        PublishedHeader header{{}, 2, static_cast<DWORD>(file.size())};
        std::memcpy(header.magic, PublishedMagic, sizeof PublishedMagic);
        c.spoil(header);
        std::memcpy(view, &header, sizeof header);
        std::memcpy(view + sizeof header, file.data(), file.size());
        UnmapViewOfFile(view);
        CurrentSectionName(path_.c_str(), name);
        HANDLE current = OpenFileMappingA(FILE_MAP_WRITE, FALSE, name);
        auto* record = static_cast<PublishedCurrent*>(MapViewOfFile(current, FILE_MAP_WRITE, 0, 0, 0));
        record->tag = static_cast<LONG>(tag);
        record->generation = 2;
        UnmapViewOfFile(record);
        Keybind_NotifyBindings();
        EXPECT_EQ(PressCtrlF(), "END down") << c.behaviour;
        EXPECT_EQ(LiveReload.generation(), 1u) << c.behaviour;
        CloseHandle(current);
        CloseHandle(section);
        EndProcess();
    }
}

// A key-down on another thread holds the table it reads: a newer table is handed over beside it,
// and the one after that waits until the reader has let go, since it would free the held one.
TEST_F(Published, ATableHeldByAnotherThreadIsFreedOnlyOnceItLetsGo) {
    StartProcessAfterEndIsPublished();
    ASSERT_EQ(PressCtrlF(), "END down") << "the first key-down builds the table that the reader holds";
    std::atomic<int> step{0};
    std::string seenWhileHeld;
    std::thread reader([&] {
        const TableReader held;
        step = 1;
        while (step.load() != 2) std::this_thread::yield();
        // Handed over twice meanwhile, the table is still there to read.
        seenWhileHeld = KeySequenceText(held.table()[0].commands.begin()->second.sequence);
        step = 3;
        while (step.load() != 4) std::this_thread::yield();
    });
    while (step.load() != 1) std::this_thread::yield();
    Publish(CtrlF("RIGHT"));
    EXPECT_EQ(PressCtrlF(), "RIGHT down") << "the hand-over beside the held table";
    Publish(CtrlF("LEFT"));
    EXPECT_EQ(PressCtrlF(), "RIGHT down") << "the next one waits: the held table is the one it would free";
    EXPECT_EQ(LiveReload.generation(), 2u);
    step = 2;
    while (step.load() != 3) std::this_thread::yield();
    EXPECT_EQ(seenWhileHeld, "END");
    step = 4;
    reader.join();
    EXPECT_EQ(PressCtrlF(), "LEFT down") << "taken up once the reader let go";
    EXPECT_EQ(LiveReload.generation(), 3u);
    EndProcess();
}

// At FreeLibrary the module gives back what it holds: the sections, the thread-local slot, the
// tables. When the process ends (DllMain's reserved not null) its other threads were ended
// wherever they stood, perhaps holding a table or inside the heap, and nothing is freed or
// closed: the table taken up last is still the one in use, and still reads.
TEST_F(Published, TheEndOfTheProcessFreesAndClosesNothing) {
    struct Case {
        const char* behaviour;
        LPVOID reserved;
        bool released;
    };
    const Case cases[] = {
        {"free-library-gives-everything-back", nullptr, true},
        {"process-end-leaves-everything-as-it-is", reinterpret_cast<LPVOID>(1), false},
    };
    for (const Case& c : cases) {
        StartWithEndPublished();
        ASSERT_EQ(PressCtrlF(), "END down") << c.behaviour;
        Publish(CtrlF("RIGHT"));
        ASSERT_EQ(PressCtrlF(), "RIGHT down") << c.behaviour << ": a second table, taken up";
        const int held = sim::OpenFileObjects();
        const DWORD firstFreeSlot = TlsAlloc();
        TlsFree(firstFreeSlot);

        EXPECT_EQ(DllMain(Instance, DLL_PROCESS_DETACH, c.reserved), TRUE) << c.behaviour;
        EXPECT_EQ(sim::OpenFileObjects(), c.released ? held - 2 : held)
            << c.behaviour << ": the two sections the module held";
        const DWORD slot = TlsAlloc();
        EXPECT_EQ(slot < firstFreeSlot, c.released) << c.behaviour << ": the module's thread-local slot";
        TlsFree(slot);
        EXPECT_EQ(LiveReload.generation(), c.released ? 0u : 2u) << c.behaviour;
        const TableReader reader;
        const bool rightInUse = !reader.table().empty() &&
                                KeySequenceText(reader.table()[0].commands.begin()->second.sequence) == "RIGHT";
        EXPECT_EQ(rightInUse, !c.released) << c.behaviour << ": the table taken up last";
    }
}

// Programs that would supply the bindings: each runs as another user, or as this user at a lower
// integrity level, and makes its objects without a security descriptor of its own.
struct Squatter {
    const char* name;
    DWORD user;
    DWORD level;
};
const Squatter Squatters[] = {
    {"another-user", sim::FirstUser + 1, sim::MediumLevel},
    {"a-lower-label", sim::FirstUser, sim::LowLevel},
};

// The calls of act made as squatter, then as the host and its programs again.
void AsSquatter(const Squatter& squatter, const std::function<void()>& act) {
    sim::SetProcessToken(squatter.user, squatter.level);
    act();
    sim::SetProcessToken(sim::FirstUser, sim::MediumLevel);
}

// A generation of a squatter's own, C-f bound to keys, named as the newest in the section that
// names it, as far as the squatter may write that section. Its handles stay open in held.
void SquatGeneration(const std::string& path, DWORD generation, const char* keys, std::vector<HANDLE>& held) {
    PublishedName name;
    const DWORD tag = 0x5EED0000u + generation;
    GenerationSectionName(path.c_str(), generation, tag, name);
    HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
    ASSERT_NE(section, nullptr);
    held.push_back(section);
    const std::string file = CtrlF(keys);
    PublishedHeader header{{}, generation, static_cast<DWORD>(file.size())};
    std::memcpy(header.magic, PublishedMagic, sizeof PublishedMagic);
    auto* view = static_cast<char*>(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
    std::memcpy(view, &header, sizeof header);
    std::memcpy(view + sizeof header, file.data(), file.size());
    UnmapViewOfFile(view);
    CurrentSectionName(path.c_str(), name);
    HANDLE current =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(PublishedCurrent), name);
    if (current == nullptr) return;  // the host's, labelled above the squatter: no write up
    held.push_back(current);
    auto* record = static_cast<PublishedCurrent*>(MapViewOfFile(current, FILE_MAP_WRITE, 0, 0, 0));
    std::memcpy(record->magic, PublishedMagic, sizeof PublishedMagic);
    record->tag = static_cast<LONG>(tag);
    record->generation = static_cast<LONG>(generation);
    UnmapViewOfFile(record);
}

void CloseAll(std::vector<HANDLE>& held) {
    for (HANDLE h : held) CloseHandle(h);
    held.clear();
}

// What a host makes carries its owner and its own level, which is what lets the modules tell it
// from anything else under its names.
TEST_F(Published, WhatTheHostMakesCarriesItsOwnerAndItsLevel) {
    sim::SetProcessToken(sim::FirstUser, sim::HighLevel, true);
    sim::SetNextRandom({0xABCD0123u});
    HostPublishes(CtrlF("END"));
    PublishedName current;
    CurrentSectionName(path_.c_str(), current);
    PublishedName generation;
    GenerationSectionName(path_.c_str(), 1, 0xABCD0123u, generation);
    for (const char* name : {static_cast<const char*>(current), static_cast<const char*>(generation)}) {
        std::string owner;
        DWORD label = 0;
        ASSERT_TRUE(sim::SectionSecurity(name, owner, label)) << name;
        EXPECT_EQ(owner, sim::AdministratorsSid()) << name << ": an elevated host's default owner";
        EXPECT_EQ(label, sim::HighLevel) << name;
    }
    sim::SetProcessToken(sim::FirstUser, sim::MediumLevel);
}

// Names taken before the host starts: the host takes over nothing it did not make, says whose it
// found, and the programs read the binding file, not what the squatter names there.
TEST_F(Published, AHostTakesOverNoNameThatAnotherProgramMadeFirst) {
    for (const Squatter& squatter : Squatters) {
        StartFreshProcess();
        sim::SetModuleFileName(WindowsPath(folder_.PathOf("keybind.dll")));
        ClosePublisher(publisher_);
        std::vector<HANDLE> held;
        AsSquatter(squatter, [&] { SquatGeneration(path_, 1, "x C-f", held); });
        DWORD error = 0;
        EXPECT_FALSE(OpenPublisher(publisher_, path_.c_str(), error)) << squatter.name;
        EXPECT_EQ(error, static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << squatter.name;
        EXPECT_TRUE(publisher_.foundOther) << squatter.name;
        PublishedName current;
        CurrentSectionName(path_.c_str(), current);
        EXPECT_STREQ(publisher_.refusedName, current) << squatter.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(publisher_.maker.owner), 28), sim::UserSid(squatter.user))
            << squatter.name;
        EXPECT_EQ(publisher_.maker.level, squatter.level) << squatter.name;
        StartProcess();
        EXPECT_EQ(PressCtrlF(), "HOME down") << squatter.name << ": the binding file, not the squatter's";
        EXPECT_EQ(LiveReload.generation(), 0u) << squatter.name;
        EndProcess();
        CloseAll(held);
    }
}

// A newer generation of a squatter's own, named as the newest after the host published (where
// the squatter may write that name at all): no program takes it up, running or new.
TEST_F(Published, NoProgramTakesUpAGenerationThatAnotherProgramMade) {
    for (const Squatter& squatter : Squatters) {
        StartWithEndPublished();
        ASSERT_EQ(PressCtrlF(), "END down") << squatter.name;
        std::vector<HANDLE> held;
        AsSquatter(squatter, [&] { SquatGeneration(path_, 2, "x C-f", held); });
        Keybind_NotifyBindings();
        EXPECT_EQ(PressCtrlF(), "END down") << squatter.name << ": the running program keeps the host's";
        EXPECT_EQ(LiveReload.generation(), 1u) << squatter.name;
        PublishedHold running = LiveReload.GiveUpHold();
        StartProcess();
        const std::string typed = PressCtrlF();
        EXPECT_TRUE(typed == "END down" || typed == "HOME down")
            << squatter.name << ": a new program takes the host's bindings or the file, never the squatter's: "
            << typed;
        ReleasePublishedHold(running);
        EndProcess();
        CloseAll(held);
    }
}

// A program above the host (an elevated one beside a normal host) reads its binding file rather
// than bindings that a program of lower integrity published; one below takes an elevated host's.
TEST_F(Published, AProgramTakesOnlyBindingsPublishedAtItsLevelOrAbove) {
    struct Case {
        const char* behaviour;
        DWORD hostLevel;
        bool hostElevated;
        DWORD programLevel;
        const char* typed;
    };
    const Case cases[] = {
        {"an-elevated-program-beside-a-normal-host-reads-the-file", sim::MediumLevel, false, sim::HighLevel,
         "HOME down"},
        {"a-normal-program-takes-an-elevated-hosts-bindings", sim::HighLevel, true, sim::MediumLevel, "END down"},
        {"a-program-at-the-hosts-level-takes-its-bindings", sim::MediumLevel, false, sim::MediumLevel, "END down"},
    };
    for (const Case& c : cases) {
        StartFreshProcess();
        sim::SetModuleFileName(WindowsPath(folder_.PathOf("keybind.dll")));
        ClosePublisher(publisher_);
        sim::SetProcessToken(sim::FirstUser, c.hostLevel, c.hostElevated);
        HostPublishes(CtrlF("END"));
        sim::SetProcessToken(sim::FirstUser, c.programLevel, c.programLevel == sim::HighLevel);
        StartProcess();
        EXPECT_EQ(PressCtrlF(), c.typed) << c.behaviour;
        EndProcess();
        sim::SetProcessToken(sim::FirstUser, sim::MediumLevel);
    }
}

// The next generation's names taken in advance block no save: a squatter cannot foresee the tag,
// and a name that is taken all the same (here the test tells the host its draws) makes the host
// draw another.
TEST_F(Published, TakenGenerationNamesBlockNoSave) {
    HostPublishes(CtrlF("END"));
    std::vector<HANDLE> held;
    const Squatter& squatter = Squatters[0];
    AsSquatter(squatter, [&] {
        PublishedName name;
        for (DWORD generation = 2; generation < 2 + 16; ++generation) {
            for (DWORD tag : {0u, generation, 0x5EED0000u}) {
                GenerationSectionName(path_.c_str(), generation, tag, name);
                held.push_back(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name));
            }
        }
    });
    sim::SetNextRandom({0x5EED0000u});
    StartProcess();
    Publish(CtrlF("RIGHT"));
    EXPECT_EQ(publisher_.published, 2u);
    EXPECT_EQ(PressCtrlF(), "RIGHT down");
    Publish(CtrlF("LEFT"));
    EXPECT_EQ(PressCtrlF(), "LEFT down");
    EXPECT_EQ(LiveReload.generation(), 3u);
    EndProcess();
    CloseAll(held);
}

}  // namespace
