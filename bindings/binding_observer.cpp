// The watched walk: WalkBindingDocument with a watch that passes what the walk reads, and what it
// passes over in the elements it reads, to a BindingObserver.
#include "bindings/binding_observer.h"

#include "xml/xml_node.h"

#include <cstring>

namespace {

bool Listed(const char* const* names, const std::string& name) {
    for (; *names != nullptr; ++names)
        if (name == *names) return true;
    return false;
}

struct ObserverWatch {
    static constexpr bool watching = true;
    const BindingObserver& o;

    void NoKeybind(const XmlNode* root) {
        if (o.onNoKeybind) o.onNoKeybind(o.user, root);
    }

    // The element, each of its attributes, its text where the walk does not read it, and its
    // children that the walk passes over.
    void Element(const XmlNode* element, BindingPart part, const XmlNode* keybind) {
        if (o.onElement) o.onElement(o.user, element, part);
        if (o.onAttribute)
            for (const auto& attribute : element->Attributes())
                o.onAttribute(o.user, element, part, attribute.first, Listed(BindingAttributes(part), attribute.first));
        if (o.onIgnoredText && part != BindingPart::Command) o.onIgnoredText(o.user, element, part);
        if (!o.onIgnoredElement) return;
        const char* readChild = ReadChildName(part);
        for (const XmlNode* child : element->Children()) {
            const bool read = part == BindingPart::Document ? child == keybind
                              : readChild != nullptr        ? child->GetName() == readChild
                                                            : false;
            if (!read) o.onIgnoredElement(o.user, child, element, part);
        }
    }

    void Filters(const XmlNode* mode, const WindowClasses& filters) {
        if (!o.onFilter) return;
        const char* const names[] = {ClsAttribute, ParentclsAttribute, TopclsAttribute};
        const char* const kept[] = {filters.cls, filters.parentcls, filters.topcls};
        for (int i = 0; i < 3; ++i)
            if (mode->HasAttribute(names[i])) o.onFilter(o.user, mode, names[i], std::strlen(kept[i]));
    }

    void Replace(const XmlNode* element, BindingPart part, ReplaceValue value, bool replaces) {
        if (o.onReplace && element->HasAttribute(ReplaceAttribute)) o.onReplace(o.user, element, part, value, replaces);
    }

    void SkippedCommand(const XmlNode* command) {
        if (o.onSkippedCommand) o.onSkippedCommand(o.user, command);
    }

    void Bound(const XmlNode* command, KeyCode code, const Binding& binding) {
        if (o.onBinding) o.onBinding(o.user, command, code, binding);
    }
};

}  // namespace

void ApplyBindingDocument(const XmlNode* root, BindingModeList& table, const BindingObserver& observer) {
    ObserverWatch watch{observer};
    WalkBindingDocument(root, table, watch);
}
