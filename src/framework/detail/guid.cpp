/*
 * Gives new objects their identities through the shared braced GUID generator.
 */
#include "framework/common_strings.h"
#include "framework/om.h"

namespace vx {

std::string NewObjectGuid() {
    return NewGuidString();
}

}  // namespace vx
