// The platform's error classes. Every error the system raises derives from
// Exception, which carries a fixed English message.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

#define VAGLO_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {                \
   public:                                  \
    using Base::Base;                       \
  };

// Silent exception used to abandon an operation without an error box.
VAGLO_DECLARE_EXCEPTION(EAbort, Exception)
VAGLO_DECLARE_EXCEPTION(EOutOfMemory, Exception)
// A system resource (handle, device context, palette) could not be had.
VAGLO_DECLARE_EXCEPTION(EOutOfResources, Exception)
VAGLO_DECLARE_EXCEPTION(EConvertError, Exception)
VAGLO_DECLARE_EXCEPTION(EInvalidOperation, Exception)
VAGLO_DECLARE_EXCEPTION(EInvalidPointer, Exception)
VAGLO_DECLARE_EXCEPTION(EListError, Exception)
VAGLO_DECLARE_EXCEPTION(EThread, Exception)
VAGLO_DECLARE_EXCEPTION(EStreamError, Exception)
VAGLO_DECLARE_EXCEPTION(EReadError, EStreamError)
VAGLO_DECLARE_EXCEPTION(EWriteError, EStreamError)
VAGLO_DECLARE_EXCEPTION(EFCreateError, EStreamError)
VAGLO_DECLARE_EXCEPTION(EFOpenError, EStreamError)
// Picture data that cannot be read or an operation a picture class refuses.
VAGLO_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
VAGLO_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)

#undef VAGLO_DECLARE_EXCEPTION

// The platform's fixed messages, shared so that tests and callers can compare.
namespace platform_messages {
inline constexpr const char* kReadError = "Stream read error";
inline constexpr const char* kWriteError = "Stream write error";
inline constexpr const char* kInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* kInvalidIcon = "Icon image is not valid";
inline constexpr const char* kInvalidMetafile = "Metafile is not valid";
inline constexpr const char* kOutOfResources = "Out of system resources";
inline constexpr const char* kUnsupportedClipboard = "Unsupported clipboard format";
inline constexpr const char* kCannotChangeIconSize = "Cannot change the size of an icon";
}  // namespace platform_messages
