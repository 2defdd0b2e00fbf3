// Choosing a window to record by clicking on it.
#pragma once

#include <cstdint>
#include <optional>

// Waits until the user clicks on a window of the X display named by DISPLAY
// (the pointer becomes a cross meanwhile) and gives that top-level window.
// Nothing when the click lands on the bare screen, when another program holds
// the pointer or when there is no X display.
std::optional<uint64_t> PickWindow();
