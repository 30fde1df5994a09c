// Reading the bindings that a host published (published_bindings.h).
#include "bindings/published_bindings.h"

#include "bindings/binding_walk.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstring>

namespace {

// FNV-1a over the path with ASCII letters in upper case: Windows paths are compared without case.
DWORD PathHash(const char* path) {
    // Takes the bytes as unsigned, so those above 0x7F enter the hash without sign extension. The
    // product wraps at 32 bits, as FNV-1a needs, and "C:\a" and "c:\A" give one hash.
    DWORD hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p != '\0'; ++p) {
        const unsigned char c = *p >= 'a' && *p <= 'z' ? static_cast<unsigned char>(*p - 'a' + 'A') : *p;
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// "Local\keybind.bindings.HHHHHHHH." for path, then suffix, written into name.
void SectionName(const char* path, const char* suffix, PublishedName& name) {
    static const char prefix[] = "Local\\keybind.bindings.";
    static const char digits[] = "0123456789ABCDEF";
    char* p = name;
    std::memcpy(p, prefix, sizeof prefix - 1);
    p += sizeof prefix - 1;
    const DWORD hash = PathHash(path);
    // Highest nibble first and always eight digits, so a hash of 0x2A becomes "0000002A" and every
    // name has the same length up to the suffix.
    for (int shift = 28; shift >= 0; shift -= 4) *p++ = digits[(hash >> shift) & 0xF];
    *p++ = '.';
    // The fixed part takes 23 + 8 + 1 = 32 of the 64 bytes; less the NUL, 31 remain for the
    // suffix. The longest suffix passed here, a ten-digit generation, fits uncut.
    const size_t room = static_cast<size_t>(name + sizeof name - 1 - p);
    size_t length = std::strlen(suffix);
    if (length > room) length = room;
    std::memcpy(p, suffix, length);
    p[length] = '\0';
}

// A mapped view for reading, released when it goes.
class ReadView {
public:
    // A length of 0 maps the whole section. If mapping fails, view_ is null and size() gives 0, so
    // callers must test size() before they use bytes().
    explicit ReadView(HANDLE section) : view_(MapViewOfFile(section, FILE_MAP_READ, 0, 0, 0)) {}
    ~ReadView() {
        if (view_ != nullptr) UnmapViewOfFile(view_);
    }
    ReadView(const ReadView&) = delete;
    ReadView& operator=(const ReadView&) = delete;
    const char* bytes() const { return static_cast<const char*>(view_); }
    // How many bytes the view may be read for.
    SIZE_T size() const {
        // RegionSize counts whole pages, so it bounds what can be read but may exceed the length
        // the section was created with.
        MEMORY_BASIC_INFORMATION info;
        if (view_ == nullptr || VirtualQuery(view_, &info, sizeof info) != sizeof info) return 0;
        return info.RegionSize;
    }

private:
    LPVOID view_;
};

// Clearing the handle makes a second call harmless.
void Close(HANDLE& handle) {
    if (handle != nullptr) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

void CurrentSectionName(const char* path, PublishedName& name) { SectionName(path, "current", name); }

void PublishedEventName(const char* path, PublishedName& name) { SectionName(path, "published", name); }

void GenerationSectionName(const char* path, DWORD generation, PublishedName& name) {
    // Filled from the end backwards: ten digits for the largest DWORD, 4294967295, and the NUL fit
    // in 12. The do loop gives "0" for generation 0.
    char number[12];
    char* p = number + sizeof number;
    *--p = '\0';
    do {
        *--p = static_cast<char>('0' + generation % 10);
        generation /= 10;
    } while (generation != 0);
    SectionName(path, p, name);
}

PublishedRead ReadPublishedBindings(const char* path, DWORD have, BindingModeList& table, DWORD& generation,
                                    PublishedHold& hold) {
    PublishedName name;
    // Opened once and then kept, even when a later step returns None, so later calls skip the
    // open.
    if (hold.current == nullptr) {
        CurrentSectionName(path, name);
        hold.current = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
        if (hold.current == nullptr) return PublishedRead::None;
    }
    DWORD newest = 0;
    {
        ReadView current(hold.current);
        if (current.size() < sizeof(PublishedCurrent)) return PublishedRead::None;
        const PublishedCurrent* record = reinterpret_cast<const PublishedCurrent*>(current.bytes());
        if (std::memcmp(record->magic, PublishedMagic, sizeof PublishedMagic) != 0) return PublishedRead::None;
        // Read once into a local: the section's name, the header check and the generation reported
        // all use this one value, even if the host publishes again meanwhile.
        newest = static_cast<DWORD>(record->generation);
    }
    if (newest == 0) return PublishedRead::None;
    if (newest == have) return PublishedRead::Unchanged;

    GenerationSectionName(path, newest, name);
    HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (section == nullptr) return PublishedRead::None;
    bool read = false;
    {
        ReadView view(section);
        const SIZE_T size = view.size();
        const PublishedHeader* header = reinterpret_cast<const PublishedHeader*>(view.bytes());
        // Checked as a file's size is: whatever the header says, nothing past the view is read.
        if (size >= sizeof(PublishedHeader) && std::memcmp(header->magic, PublishedMagic, sizeof PublishedMagic) == 0 &&
            header->generation == newest && header->size <= size - sizeof(PublishedHeader)) {
            const char* bytes = view.bytes() + sizeof(PublishedHeader);
            if (header->size > 0) {
                XmlNode* root = BuildXmlDocument(bytes, bytes + header->size);
                if (root != nullptr) {
                    ApplyBindingDocument(root, table);
                    delete root;
                }
            }
            // Set even when there are no bytes or no document results: the generation then counts
            // as read and adds nothing to table.
            read = true;
        }
    }
    if (!read) {
        CloseHandle(section);
        return PublishedRead::None;
    }
    // The older generation is let go only now that the newer one has been read; on every earlier
    // return, hold.generation and generation keep their values.
    Close(hold.generation);
    hold.generation = section;
    generation = newest;
    return PublishedRead::Read;
}

void ReleasePublishedHold(PublishedHold& hold) {
    Close(hold.current);
    Close(hold.generation);
}
