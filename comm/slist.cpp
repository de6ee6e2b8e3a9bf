#include "comm/slist.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Returned for any index outside a list; never written.
const char kBlank[] = " ";

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::size_t Length(const char* text) { return text == nullptr ? 0 : std::strlen(text); }

}  // namespace

const char CSList::kJoinFailedText[] = "R|||N|CSList 类GetBuff 系统异常";

// The inline slots are not cleared: a slot is read only below count_, and
// every such slot was written (and terminated) by Store first. Lists are made
// for each line, and clearing 10,000 bytes each time was most of their cost.
CSList::CSList() = default;

CSList::~CSList() = default;

CSList::CSList(const CSList& other) : CSList() { *this = other; }

CSList& CSList::operator=(const CSList& other) {
  if (this == &other) return *this;
  Clear();
  for (int i = 0; i < other.count_; ++i) {
    if (!Add(other.GetAt(i))) break;
  }
  return *this;
}

void CSList::Clear() {
  // Lists are made for every line, and almost no field needs a heap copy.
  if (anyHeap_) {
    for (auto& value : heap_) value.reset();
    anyHeap_ = false;
  }
  overflow_.clear();
  count_ = 0;
}

bool CSList::Store(int slot, const char* text, std::size_t length) {
  if (anyHeap_) heap_[slot].reset();
  if (length < static_cast<std::size_t>(kInlineSize)) {
    std::memcpy(inline_[slot], text, length);
    inline_[slot][length] = '\0';
    return true;
  }
  if (heap_.empty()) {
    try {
      heap_.resize(kInlineFields);
    } catch (...) {
      return false;
    }
  }
  anyHeap_ = true;
  heap_[slot].reset(new (std::nothrow) char[length + 1]);
  if (!heap_[slot]) return false;
  std::memcpy(heap_[slot].get(), text, length);
  heap_[slot][length] = '\0';
  return true;
}

bool CSList::Append(const char* text, std::size_t length) {
  if (count_ >= kInlineFields) {
    try {
      overflow_.emplace_back(text, length);
    } catch (...) {
      return false;
    }
  } else if (!Store(count_, text, length)) {
    return false;
  }
  ++count_;
  return true;
}

bool CSList::Add(const char* text) { return Append(text == nullptr ? "" : text, Length(text)); }

bool CSList::Parse(const char* text, char separator) {
  if (text == nullptr) text = "";
  const std::size_t length = std::strlen(text);
  Clear();
  auto field = [this](const char* start, std::size_t n) {
    if (n == 0) return Append(kBlank, 1);
    return Append(start, n > static_cast<std::size_t>(kMaxFieldLength) ? kMaxFieldLength : n);
  };
  std::size_t start = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] != separator) continue;
    if (!field(text + start, i - start)) return false;
    start = i + 1;
  }
  // What follows the last separator is the last field; a text ending with
  // the separator (or the empty text) ends with one " ".
  return field(text + start, length - start);
}

const char* CSList::GetAt(int index) const {
  if (index < 0 || index >= count_) return kBlank;
  if (index < kInlineFields) return anyHeap_ && heap_[index] ? heap_[index].get() : inline_[index];
  return overflow_[static_cast<std::size_t>(index - kInlineFields)].c_str();
}

void CSList::SetAt(int index, const char* text) {
  if (index < 0 || index >= count_) return;
  if (text == nullptr) text = "";
  if (index < kInlineFields) {
    if (!Store(index, text, std::strlen(text))) Store(index, "", 0);  // out of memory: the field reads empty
    return;
  }
  try {
    overflow_[static_cast<std::size_t>(index - kInlineFields)] = text;
  } catch (...) {
    // Assignment keeps the old value when it cannot allocate.
  }
}

int CSList::GetBuff(char* buffer, std::size_t bufferSize, bool trim) const {
  if (buffer == nullptr) return 0;
  if (bufferSize == 0) return -1;
  buffer[0] = '\0';
  if (count_ == 0) return 0;
  std::size_t pos = 0;
  for (int i = 0; i < count_; ++i) {
    const char* begin = GetAt(i);
    const char* end = begin + std::strlen(begin);
    if (trim) {
      while (begin < end && IsTrimmed(*begin)) ++begin;
      while (end > begin && IsTrimmed(end[-1])) --end;
    }
    const std::size_t n = static_cast<std::size_t>(end - begin);
    // The field and its separator must fit; the last separator's place takes
    // the terminator.
    if (n + 1 > bufferSize - pos) {
      const std::size_t keep = std::min(sizeof kJoinFailedText - 1, bufferSize - 1);
      std::memcpy(buffer, kJoinFailedText, keep);
      buffer[keep] = '\0';
      return -1;
    }
    std::memcpy(buffer + pos, begin, n);
    pos += n;
    buffer[pos++] = kSeparator;
  }
  buffer[pos - 1] = '\0';
  return static_cast<int>(pos);
}
