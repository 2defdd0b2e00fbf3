// The check the screen-grab tests share: an area that cannot be recorded is
// refused when the source opens, with a message that says why.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/screen_source.h"

// Opening `options` raises EScreenError, and its text holds `says`.
inline void ExpectScreenError(const char* name, const TScreenOptions& options, const char* says) {
  try {
    OpenScreenSource(options);
    ADD_FAILURE() << name << ": no error";
  } catch (const EScreenError& e) {
    EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << name << ": " << e.what();
  }
}
