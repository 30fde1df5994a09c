// Bytes in the sections that a host publishes, to the module's reading of them: whatever the
// section that names the newest generation and that generation's section hold (a misbehaving
// writer, a short or wrong header, a size past the view), ReadPublishedBindings reads the
// section's view and nothing past it, and either passes them over or builds a table.
//
// The first byte is the control byte (bit 0 the code page; bit 1: the bytes are the generation's
// section whole, header included, rather than a file published by the host's own writer).
#include "fuzz/fuzz_support.h"

#include "bindings/binding_publisher.h"
#include "bindings/key_notation.h"
#include "bindings/published_bindings.h"
#include "platform/sim_win32.h"
#include "tools/common/unique_any.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FuzzInput input = SplitControlByte(data, size);
    const size_t length = static_cast<size_t>(input.end - input.begin);
    sim::Reset();
    sim::SetCodePage(CodePageOf(input.control));
    KeyNameTable.clear();
    FillKeyNameTable();
    const char path[] = "C:\\keybind\\kbkey.xml";

    BindingPublisher publisher;
    DWORD error = 0;
    FUZZ_CHECK(OpenPublisher(publisher, path, error));
    if ((input.control & 2) == 0) {
        FUZZ_CHECK(PublishBindings(publisher, input.begin, length, error));
    } else {
        // The generation's section exactly as the bytes say, and named as the newest.
        PublishedName name;
        GenerationSectionName(path, 1, 0, name);
        HANDLE section = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            static_cast<DWORD>(length > 0 ? length : 1), name);
        FUZZ_CHECK(section != nullptr);
        {
            const UniqueView view(MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 0));
            if (length > 0) std::memcpy(view.get(), input.begin, length);
        }
        CurrentSectionName(path, name);
        const UniqueHandle current(OpenFileMappingA(FILE_MAP_WRITE, FALSE, name));
        const UniqueView record(MapViewOfFile(current.get(), FILE_MAP_WRITE, 0, 0, 0));
        static_cast<PublishedCurrent*>(record.get())->generation = 1;
        publisher.sections.generation = section;
    }

    BindingModeList table;
    DWORD generation = 0;
    PublishedHold hold = {nullptr, nullptr};
    const PublishedRead read = ReadPublishedBindings(path, 0, table, generation, hold);
    if ((input.control & 2) == 0) FUZZ_CHECK(read == PublishedRead::Read && generation == 1);
    if (read != PublishedRead::Read) FUZZ_CHECK(table.empty());
    ReleasePublishedHold(hold);
    ClosePublisher(publisher);
    FUZZ_CHECK(sim::LiveSections() == 0);
    return 0;
}
