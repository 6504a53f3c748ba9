#pragma once
// The project's exception base. Every failure the Parts raise is one of these, under its Part's class name.
#include <stdexcept>
#include <string>

namespace vx {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

#define VX_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base {                                             \
    public:                                                                \
        explicit Name(const std::string& message) : Base(message) {}       \
    }

VX_DECLARE_EXCEPTION(EStreamError, Exception);
VX_DECLARE_EXCEPTION(EReadError, EStreamError);
VX_DECLARE_EXCEPTION(EWriteError, EStreamError);
VX_DECLARE_EXCEPTION(EFOpenError, EStreamError);
VX_DECLARE_EXCEPTION(EFCreateError, EStreamError);
VX_DECLARE_EXCEPTION(EConvertError, Exception);
VX_DECLARE_EXCEPTION(EVariantError, Exception);
VX_DECLARE_EXCEPTION(EVariantTypeCast, EVariantError);
VX_DECLARE_EXCEPTION(EOutOfResources, Exception);
VX_DECLARE_EXCEPTION(EAbort, Exception);  // a silent cancel: the UI guard shows no box for it

}  // namespace vx
