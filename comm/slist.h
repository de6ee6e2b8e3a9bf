#pragma once
// CSList: the separated field list through which every text of the back-office
// protocol is read and written. Request lines, answer headers, record rows and
// push lines are split on a separator ("|") into fields counted from 0, read by
// index, changed in place and joined again. A plain value class without
// locking: each user keeps its own, usually on the stack.
//
// Storage: the first 100 fields of fewer than 100 characters sit in inline
// slots (no allocation, which covers every line of the protocol); longer ones
// among the first 100 get a heap copy; fields 100 and above go to an overflow
// list. Parse stores an empty field as " " (a single blank); callers treat ""
// and " " alike as empty.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CSList {
 public:
  static constexpr int kInlineFields = 100;
  static constexpr int kInlineSize = 100;        // 99 characters and the terminator
  static constexpr int kMaxFieldLength = 4096;   // Parse cuts longer fields
  static constexpr char kSeparator = '|';
  // The text GetBuff leaves when the joined fields do not fit: a negative
  // answer line, so that a cut request is never sent for a whole one.
  static const char kJoinFailedText[];

  CSList();
  virtual ~CSList();
  CSList(const CSList& other);
  CSList& operator=(const CSList& other);

  // Frees every field; the count becomes 0.
  void Clear();
  // Replaces the content by the fields of text (null reads as ""). Empty
  // fields become " "; a text ending with the separator gets one more " ";
  // the empty text gives exactly one " ". False only when storing a field
  // failed (out of memory); the list then holds the fields stored so far.
  bool Parse(const char* text, char separator = kSeparator);
  int GetCount() const { return count_; }
  // The field's text; for an index outside the list a shared, read-only " ".
  // Valid until the field is changed, or the list cleared or destroyed.
  const char* GetAt(int index) const;
  // Replaces field index with a copy of text (null reads as ""); an index
  // outside 0 .. count-1 is ignored.
  void SetAt(int index, const char* text);
  // Appends a copy of text (null reads as "") as field GetCount(). False
  // only when out of memory (nothing appended).
  bool Add(const char* text);

  // Joins all fields, separated by "|", into buffer (bufferSize bytes,
  // terminator included). With trim, blanks, TAB, CR and LF are stripped from
  // both ends of each field. Returns the joined length plus one; 0 for an
  // empty list (buffer "") or a null buffer (nothing written). When the text
  // does not fit, the buffer gets kJoinFailedText (cut to fit) and the result
  // is -1.
  int GetBuff(char* buffer, std::size_t bufferSize, bool trim) const;
  template <std::size_t N>
  int GetBuff(char (&buffer)[N], bool trim) const {
    return GetBuff(buffer, N, trim);
  }

 private:
  bool Store(int slot, const char* text, std::size_t length);
  bool Append(const char* text, std::size_t length);

  int count_ = 0;
  bool anyHeap_ = false;  // a field of the inline range has (had) a heap copy since the last Clear
  char inline_[kInlineFields][kInlineSize];
  // Heap copies of the first 100 fields that are 100 characters or longer;
  // the slots are made with the first such field (most lists never need one).
  std::vector<std::unique_ptr<char[]>> heap_;
  std::vector<std::string> overflow_;            // fields 100 and above, in order
};
