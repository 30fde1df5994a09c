// Reading the bindings that a host published (published_bindings.h).
#include "bindings/published_bindings.h"

#include "bindings/binding_walk.h"
#include "bindings/object_maker.h"
#include "xml/xml_file.h"
#include "xml/xml_node.h"

#include <cstring>
#include <new>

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

void GenerationSectionName(const char* path, DWORD generation, DWORD tag, PublishedName& name) {
    static const char digits[] = "0123456789ABCDEF";
    char number[24];
    char* p = number + sizeof number;
    *--p = '\0';
    for (int i = 0; i < 8; ++i, tag >>= 4) *--p = digits[tag & 0xF];
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + generation % 10);
        generation /= 10;
    } while (generation != 0);
    SectionName(path, p, name);
}

namespace {

// The section under name, opened for reading, when a host that this process trusts made it; else
// null. The token is read once, at the first section there is.
HANDLE OpenTrusted(const char* name, ProcessToken& token, bool& tokenRead) {
    HANDLE section = OpenFileMappingA(FILE_MAP_READ | READ_CONTROL, FALSE, name);
    if (section == nullptr) return nullptr;
    if (!tokenRead) tokenRead = ReadProcessToken(token);
    ObjectMaker maker;
    if (tokenRead && ReadObjectMaker(section, maker) && TrustedMaker(maker, token)) return section;
    CloseHandle(section);
    return nullptr;
}

// How often the record is read again while the host is writing it: a host writes it in a few
// instructions, and a reader gives way between the looks.
const int RecordLooks = 64;

// The newest generation and its tag, read whole; false when the record does not hold.
bool ReadRecord(HANDLE current, DWORD& generation, DWORD& tag) {
    ReadView view(current);
    if (view.size() < sizeof(PublishedCurrent)) return false;
    const PublishedCurrent* record = reinterpret_cast<const PublishedCurrent*>(view.bytes());
    if (std::memcmp(record->magic, PublishedMagic, sizeof PublishedMagic) != 0) return false;
    for (int look = 0; look < RecordLooks; ++look) {
        const LONG before = record->writing;
        generation = static_cast<DWORD>(record->generation);
        tag = static_cast<DWORD>(record->tag);
        if ((before & 1) == 0 && record->writing == before) return true;
        Sleep(0);
    }
    return false;
}

}  // namespace

PublishedRead ReadPublishedBindings(const char* path, DWORD have, BindingModeList& table, DWORD& generation,
                                    PublishedHold& hold) {
    ProcessToken token;
    bool tokenRead = false;
    PublishedName name;
    if (hold.current == nullptr) {
        CurrentSectionName(path, name);
        hold.current = OpenTrusted(name, token, tokenRead);
        if (hold.current == nullptr) return PublishedRead::None;
    }
    DWORD newest = 0;
    DWORD tag = 0;
    if (!ReadRecord(hold.current, newest, tag) || newest == 0) return PublishedRead::None;
    if (newest == have) return PublishedRead::Unchanged;

    GenerationSectionName(path, newest, tag, name);
    HANDLE section = OpenTrusted(name, token, tokenRead);
    if (section == nullptr) return PublishedRead::None;
    // Copied out first: what is checked and read is what this process holds, whatever the section
    // holds meanwhile.
    char* copy = nullptr;
    PublishedHeader header = {};
    {
        ReadView view(section);
        const SIZE_T size = view.size();
        if (size >= sizeof header) {
            std::memcpy(&header, view.bytes(), sizeof header);
            // Checked as a file's size is: whatever the header says, nothing past the view is read.
            if (std::memcmp(header.magic, PublishedMagic, sizeof PublishedMagic) == 0 && header.generation == newest &&
                header.size <= size - sizeof header) {
                copy = new (std::nothrow) char[header.size + 1];
                if (copy != nullptr) std::memcpy(copy, view.bytes() + sizeof header, header.size);
            }
        }
    }
    if (copy == nullptr) {
        CloseHandle(section);
        return PublishedRead::None;
    }
    if (header.size > 0) {
        XmlNode* root = BuildXmlDocument(copy, copy + header.size);
        if (root != nullptr) {
            ApplyBindingDocument(root, table);
            delete root;
        }
    }
    delete[] copy;
    Close(hold.generation);
    hold.generation = section;
    generation = newest;
    return PublishedRead::Read;
}

void ReleasePublishedHold(PublishedHold& hold) {
    Close(hold.current);
    Close(hold.generation);
}
