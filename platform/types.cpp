/*
 * Implements TObject's class name through the C++ ABI demangler and resolves system colours to
 * fixed RGB values.
 */
#include "platform/types.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>

std::string TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // When demangling fails, the mangled name is used as it is.
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Drop namespaces: messages show the bare class name.
  auto colon = name.rfind("::");
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

TColor ColorToRGB(TColor Color) {
  // High bit clear: a plain colour, clNone included. Otherwise the low byte picks the colour:
  // 0x8000000D gives 13, which is 0xD77800, and unknown indexes give white.
  if ((Color & 0x80000000u) == 0) return Color;
  switch (Color & 0xFF) {
    case 5: return 0xFFFFFF;   // window
    case 8: return 0x000000;   // window text
    case 13: return 0xD77800;  // highlight
    case 15: return 0xF0F0F0;  // button face
    default: return 0xFFFFFF;
  }
}
