#include "platform/screen/capture_devices.h"

#include <dlfcn.h>

#include <mutex>

extern "C" {
#include <libavdevice/version_major.h>
#include <libavutil/macros.h>
}

namespace {

// The library of the major version the headers describe: the one whose
// device tables match this build's libavformat.
constexpr const char* kLibraryName = "libavdevice.so." AV_STRINGIFY(LIBAVDEVICE_VERSION_MAJOR);

std::string LoadAndRegister() {
  // Never closed: libavformat keeps pointers into the library's device tables.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    return std::string("cannot load FFmpeg's capture devices (") + (why ? why : kLibraryName) + ")";
  }
  using TRegisterAll = void (*)();
  auto register_all = reinterpret_cast<TRegisterAll>(dlsym(library, "avdevice_register_all"));
  if (register_all == nullptr) return std::string(kLibraryName) + " has no avdevice_register_all";
  register_all();
  return {};
}

}  // namespace

std::string RegisterCaptureDevices() {
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] { failure = LoadAndRegister(); });
  return failure;
}
