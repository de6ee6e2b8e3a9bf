// CMemTableByIndex<T>: heap copies of fixed-size records in insertion order.
//
// Each stored record is a plain copy of the whole record, owned by the table.
// An update overwrites a copy in place, so it keeps its position and every
// pointer to it stays valid until the record is removed or the table cleared.
//
// This class takes no lock: the keyed tables built on it (session/
// indexed_table.h) guard inserts, updates and their index with their own
// mutex, while positional walks (Count/At) are left to the caller.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

template <typename T>
class CMemTableByIndex {
  static_assert(std::is_trivially_copyable<T>::value, "records are copied byte for byte");

 public:
  // `capacity` is reserved in advance so that a typical session never
  // reallocates; it is no limit, the table grows past it.
  explicit CMemTableByIndex(std::size_t capacity) {
    try {
      records_.reserve(capacity);
    } catch (const std::bad_alloc&) {
      // Only the reservation is lost; inserts grow the table as needed.
    }
  }
  virtual ~CMemTableByIndex() { ReleaseAll(); }

  CMemTableByIndex(const CMemTableByIndex&) = delete;
  CMemTableByIndex& operator=(const CMemTableByIndex&) = delete;

  // Deletes the first stored record whose bytes equal `record` over the
  // whole record size; nothing when none matches.
  virtual void Remove(const T& record) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (std::memcmp(records_[i], &record, sizeof(T)) == 0) {
        Erase(i);
        return;
      }
    }
  }

  // Deletes every stored record.
  virtual void Clear() { ReleaseAll(); }

  // Appends a zero-filled heap copy holding the whole `record` and returns
  // it; null when memory cannot be had (the table is then unchanged).
  T* Insert(const T& record) {
    T* copy = new (std::nothrow) T();
    if (copy == nullptr) return nullptr;
    std::memcpy(static_cast<void*>(copy), &record, sizeof(T));
    try {
      records_.push_back(copy);
    } catch (const std::bad_alloc&) {
      delete copy;
      return nullptr;
    }
    return copy;
  }

  std::size_t Count() const { return records_.size(); }

  // The record at `position` in insertion order; null past the end.
  T* At(std::size_t position) const {
    return position < records_.size() ? records_[position] : nullptr;
  }

 protected:
  // Deletes the stored record `stored` (a pointer this table handed out);
  // false when it is not one of ours.
  bool RemoveStored(const T* stored) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
      if (records_[i] == stored) {
        Erase(i);
        return true;
      }
    }
    return false;
  }

 private:
  void Erase(std::size_t i) {
    delete records_[i];
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void ReleaseAll() {
    for (T* record : records_) delete record;
    records_.clear();
  }

  std::vector<T*> records_;
};
