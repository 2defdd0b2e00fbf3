/*
 * Recognises the convert edit options one argument at a time, parses each option's value and
 * stores it in a TEditArgs, and throws TUsageError naming the bad value and what is accepted. Two
 * local helpers parse the frame order words and hexadecimal colours. The usage text beside it is
 * plain text only, so the checks and defaults live elsewhere.
 */
#include "cli/edit_options.h"

#include "cli/cli_values.h"

// The ranges and defaults here are only words: the checks use the limit constants in
// TakeEditOption and the defaults come from TEditArgs, so a change to either must be repeated here
// by hand.
const char kEditOptionsUsage[] =
    "  --speed PCT            playback speed in percent, 25..400 (default 100):\n"
    "                         200 plays twice as fast\n"
    "  --order forward|reverse|ping-pong\n"
    "                         the order the frames play in (ping-pong: forward,\n"
    "                         then back; default forward)\n"
    "  --caption TEXT         text drawn on every frame, outlined\n"
    "  --caption-size PX      height of the caption line, 8..160 (default 16)\n"
    "  --caption-position top|bottom  where the caption goes (default bottom)\n"
    "  --caption-color RRGGBB colour of the caption (default FFFFFF, white)\n";

namespace {

// Text for error messages: Range(8, 160) gives "8 to 160".
std::string Range(int low, int high) { return std::to_string(low) + " to " + std::to_string(high); }

// "forward", "reverse" or "ping-pong".
bool ParseFrameOrder(const std::string& text, TFrameOrder& order) {
  // On an unknown word `order` is left untouched and false is returned, so the value it held
  // before survives.
  if (text == "forward") order = TFrameOrder::Forward;
  else if (text == "reverse") order = TFrameOrder::Reverse;
  else if (text == "ping-pong") order = TFrameOrder::PingPong;
  else return false;
  return true;
}

// "RRGGBB" or "#RRGGBB" in hexadecimal.
bool ParseColour(std::string text, uint32_t& colour) {
  // Only one leading '#' is dropped: "##FF0000" leaves "#FF0000", which then fails the digit
  // check.
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  // Exactly six digits must remain, so an empty string or a three-digit short form is refused.
  if (text.size() != 6) return false;
  uint32_t value = 0;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    // Each digit shifts the value four bits left: "FF8000" becomes 0xFF8000, with red in bits 16
    // to 23 and the top byte left zero.
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  // `colour` is written only after all six digits pass, so a failed parse leaves the earlier
  // colour in place.
  colour = value;
  return true;
}

}  // namespace

// Every branch assigns its field, so a repeated option overwrites the earlier one and the last one
// wins. False leaves the argument for another option set to try.
bool TakeEditOption(const std::string& arg, TArgWalker& walker, TEditArgs& edits) {
  if (arg == "--speed") {
    const std::string text = walker.Value(arg);
    const auto speed = ParseIntIn(text, kMinSpeedPercent, kMaxSpeedPercent);
    if (!speed)
      throw TUsageError{"--speed: '" + text + "' is not a percentage from " + Range(kMinSpeedPercent, kMaxSpeedPercent)};
    edits.speed_percent = *speed;
  } else if (arg == "--order") {
    const std::string text = walker.Value(arg);
    if (!ParseFrameOrder(text, edits.order))
      throw TUsageError{"--order: '" + text + "' is not 'forward', 'reverse' or 'ping-pong'"};
  } else if (arg == "--caption") {
    // The caption text is taken as it stands; any string is accepted, the empty one included.
    edits.caption.text = walker.Value(arg);
  } else if (arg == "--caption-size") {
    const std::string text = walker.Value(arg);
    const auto size = ParseIntIn(text, kMinCaptionSize, kMaxCaptionSize);
    if (!size)
      throw TUsageError{"--caption-size: '" + text + "' is not a height in pixels from " +
                       Range(kMinCaptionSize, kMaxCaptionSize)};
    edits.caption.size = *size;
  } else if (arg == "--caption-position") {
    const std::string text = walker.Value(arg);
    if (text != "top" && text != "bottom")
      throw TUsageError{"--caption-position: '" + text + "' is neither 'top' nor 'bottom'"};
    // Only "top" or "bottom" gets this far, so the flag is true exactly for "top".
    edits.caption.top = text == "top";
  } else if (arg == "--caption-color") {
    const std::string text = walker.Value(arg);
    if (!ParseColour(text, edits.caption.colour))
      throw TUsageError{"--caption-color: '" + text + "' is not a colour RRGGBB in hexadecimal"};
  } else {
    return false;
  }
  return true;
}
