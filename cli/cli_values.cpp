/*
 * Parses time and number values for the command line and provides helpers for its output. These
 * are a progress line on stderr, an output file written through a temporary path, and a locked
 * private temporary folder. TOutputFile and TPrivateFolder create their path inside a callback
 * handed to watch_.emplace, which returns that path. They undo it through watch_->Release.
 * TPrivateFolder also sweeps leftover folders with the same prefix once its own folder is locked.
 */
#include "cli/cli_values.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "cli/messages.h"
#include "platform/exceptions.h"
#include "platform/run_lock.h"

namespace fs = std::filesystem;

namespace {

// Digits only, value up to `limit`.
std::optional<int64_t> ParseDigits(const std::string& text, int64_t limit) {
  // Stops as soon as the value passes the limit, so a long digit string never overflows the 64-bit
  // accumulator.
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return value;
}

// ".5" -> 500, ".25" -> 250, ".1234" -> 123 (cut, not rounded); "" -> 0.
std::optional<int64_t> ParseFractionMs(const std::string& text) {
  if (text.empty()) return 0;
  if (text.size() == 1 || text[0] != '.') return std::nullopt;
  std::string digits = text.substr(1);
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  digits = (digits + "000").substr(0, 3);
  return ParseDigits(digits, 999);
}

}  // namespace

std::optional<int32_t> ParseTimeMs(const std::string& text) {
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  // Everything after the first '.' is the fraction, so a second '.' makes the parse fail.
  const auto fraction = ParseFractionMs(dot == std::string::npos ? "" : text.substr(dot));
  if (!fraction) return std::nullopt;

  int64_t seconds = 0;
  std::vector<std::string> fields;
  size_t begin = 0;
  for (;;) {
    const size_t colon = whole.find(':', begin);
    fields.push_back(whole.substr(begin, colon - begin));
    if (colon == std::string::npos) break;
    begin = colon + 1;
  }
  // At most H:MM:SS. With fewer fields the first one takes the larger value, so "90" is 90 s and
  // "1:30.5" is 90500 ms.
  if (fields.size() > 3) return std::nullopt;
  for (size_t i = 0; i < fields.size(); ++i) {
    const bool first = i == 0;
    if (!first && fields[i].size() != 2) return std::nullopt;  // MM and SS have two digits
    const auto value = ParseDigits(fields[i], INT32_MAX);
    if (!value || (!first && *value > 59)) return std::nullopt;
    seconds = seconds * 60 + *value;
    if (seconds > INT32_MAX) return std::nullopt;
  }
  const int64_t ms = seconds * 1000 + *fraction;
  if (ms > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(ms);
}

std::optional<int> ParseIntIn(const std::string& text, int minimum, int maximum) {
  const bool negative = !text.empty() && text[0] == '-';
  // The limit is one past INT32_MAX so that "-2147483648" can be read; the range check then
  // decides.
  const auto value = ParseDigits(negative ? text.substr(1) : text, int64_t{INT32_MAX} + 1);
  if (!value) return std::nullopt;
  const int64_t signed_value = negative ? -*value : *value;
  if (signed_value < minimum || signed_value > maximum) return std::nullopt;
  return static_cast<int>(signed_value);
}

std::optional<std::vector<int>> ParseIntList(const std::string& text, int minimum, int maximum) {
  std::vector<int> values;
  size_t begin = 0;
  for (;;) {
    const size_t comma = text.find(',', begin);
    // An empty field, as in "1,,2" or after a trailing comma, fails the whole list.
    const auto value = ParseIntIn(text.substr(begin, comma - begin), minimum, maximum);
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string::npos) break;
    begin = comma + 1;
  }
  return values;
}

TProgressBar::TProgressBar() : enabled_(ShowsProgress()) {}

TProgressBar::~TProgressBar() { Finish(); }

void TProgressBar::Show(const std::string& stage, int percent) {
  if (!enabled_) return;
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  constexpr int kWidth = 30;
  // With 30 cells, 50 % fills 15 and 99 % fills 29, since the division rounds down.
  const int filled = percent * kWidth / 100;
  std::string line = "\r" + stage + " [" + std::string(filled, '#') + std::string(kWidth - filled, '.') +
                     "] " + std::to_string(percent) + "%";
  if (line == last_) return;
  last_ = line;
  std::fputs(line.c_str(), stderr);
  std::fputs("\x1b[K", stderr);
  std::fflush(stderr);
  drawn_ = true;
}

void TProgressBar::Finish() {
  if (!drawn_) return;
  // Returns the cursor and clears the line, so no bar is left behind; the destructor calls this
  // too.
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
  last_.clear();
}

TOutputFile::TOutputFile(const std::string& target, const std::vector<std::string>& inputs, TTargetLinks links) {
  // file_ is created inside the callback handed to watch_, and the callback returns the file's
  // temporary path.
  watch_.emplace([&] {
    file_.emplace(target, inputs, links);
    return file_->TempPath();
  });
}

TOutputFile::~TOutputFile() {
  if (watch_) watch_->Release([&] { file_.reset(); });
}

void TOutputFile::Commit() {
  watch_->Release([&] { file_->Commit(); });
}

namespace {

constexpr char kPrivateFolderPrefix[] = "vaglo-frames-";

// "vaglo-frames-XXXXXX" as mkdtemp fills it in, and the same renamed for removal.
bool IsPrivateFolderName(const std::string& name) {
  return name.rfind(kPrivateFolderPrefix, 0) == 0;
}

fs::path PrivateFolderBase() {
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  return error ? fs::path("/tmp") : base;
}

}  // namespace

void RemoveStalePrivateFolders() { RemoveStaleLeftovers(PrivateFolderBase().string(), IsPrivateFolderName); }

TPrivateFolder::TPrivateFolder() {
  const fs::path base = PrivateFolderBase();
  watch_.emplace([&] {
    // A sweep by another run starting now may take a new folder before it is
    // locked; then a new one is made.
    for (int attempt = 0; lock_fd_ < 0; ++attempt) {
      std::string pattern = (base / (std::string(kPrivateFolderPrefix) + "XXXXXX")).string();
      if (!::mkdtemp(pattern.data())) {
        throw EFCreateError("Cannot create a temporary folder in " + base.string() + ": " + std::strerror(errno));
      }
      // O_NOFOLLOW and O_DIRECTORY make the open fail when the path is a symbolic link or not a
      // directory.
      const int fd = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd >= 0 && LockForRun(fd, pattern)) {
        lock_fd_ = fd;
        path_ = pattern;
      } else if (fd >= 0) {
        ::close(fd);
      }
      if (lock_fd_ < 0 && attempt == 9) throw EFCreateError("Cannot hold a temporary folder in " + base.string());
    }
    return path_;
  });
  // The sweep of leftover folders runs only after this run's folder is made and locked.
  RemoveStalePrivateFolders();
}

TPrivateFolder::~TPrivateFolder() {
  watch_->Release([&] {
    std::error_code error;
    fs::remove_all(path_, error);
  });
  ::close(lock_fd_);  // after the removal: no sweep takes the folder before
}
