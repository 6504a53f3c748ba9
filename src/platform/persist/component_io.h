#pragma once
// Objects through the component stream: a component's published stored properties (owned sub-objects by
// value with dotted names, collections as items, references by component name) followed by the binary
// properties its DefineProperties hook names. Reading checks the whole tree against the objects before it
// changes any of them, so a file naming an unknown property or holding a value of the wrong type changes
// nothing and raises EReadError.
#include <string>
#include <vector>

#include "platform/persist/component_stream.h"
#include "platform/persist/object.h"

namespace vx {

std::vector<TStreamProp> CollectProperties(const TObject& obj);
TStreamComponent ComponentToTree(const TComponent& root);
void TreeToComponent(const TStreamComponent& tree, TComponent& root);

void WriteComponent(TStream& out, const TComponent& root);  // binary, at the stream's position
void ReadComponent(TStream& in, TComponent& root);          // binary, from the stream's position
std::string ComponentToText(const TComponent& root);
void ComponentFromText(const std::string& text, TComponent& root);

}  // namespace vx
