#pragma once
// Registers the built-in picture formats (format_table.cpp) with the picture-format registry, once.
namespace vx {

void RegisterBuiltinGraphicFormats();

}  // namespace vx
