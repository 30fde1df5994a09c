// The module's walk from a binding document to the binding table (binding_walk.h).
#include "bindings/binding_walk.h"

void ApplyBindingDocument(const XmlNode* root, BindingModeList& table) {
    NoWatch none;
    WalkBindingDocument(root, table, none);
}
