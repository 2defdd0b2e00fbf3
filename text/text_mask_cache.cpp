#include "text/text_mask_cache.h"

#include <list>
#include <mutex>
#include <tuple>

namespace {

// A handful: one build draws one caption; the window's preview may try a few
// sizes and texts in a row.
constexpr size_t kKeptMasks = 8;

struct TEntry {
  TTextStyle style;
  std::shared_ptr<const TTextMask> mask;
};

bool Same(const TTextStyle& a, const TTextStyle& b) {
  return std::tie(a.text, a.family, a.size, a.outline) == std::tie(b.text, b.family, b.size, b.outline);
}

std::mutex lock;
std::list<TEntry> entries;  // most recently used first

}  // namespace

std::shared_ptr<const TTextMask> SharedTextMask(const TTextStyle& style) {
  const std::lock_guard<std::mutex> guard(lock);
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (Same(it->style, style)) {
      entries.splice(entries.begin(), entries, it);
      return entries.front().mask;
    }
  }
  entries.push_front({style, std::make_shared<const TTextMask>(RenderTextMask(style))});
  if (entries.size() > kKeptMasks) entries.pop_back();
  return entries.front().mask;
}
