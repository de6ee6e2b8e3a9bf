// CIndexedMemTable: a CMemTableByIndex with its own mutex and an ordered
// index from a key to the stored record.
//
// Every keyed table of a session derives from it, names its usual capacity
// and supplies
//   static Key MakeKey(const T& record);
// (the key of a record). Find, AddOrUpdate, Clear, Remove and the scans take
// the table's mutex (recursive for its owner thread); the positional access of
// the template (Count/At) does not, so a walk in insertion order that may meet
// concurrent inserts should use ForEachLocked.
//
// Invariants, under the mutex: every index entry points at a record stored in
// this table, and no two stored records that were added through AddOrUpdate
// share a key.
#pragma once

#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "runtime/locks.h"
#include "session/tables/mem_table.h"

template <typename Derived, typename T, std::size_t DefaultCapacity, typename Key = std::string,
          typename Compare = std::less<Key>>
class CIndexedMemTable : public CMemTableByIndex<T> {
  using Base = CMemTableByIndex<T>;

 public:
  // The reservation that a session makes for this table.
  static constexpr std::size_t kCapacity = DefaultCapacity;

  explicit CIndexedMemTable(std::size_t capacity = kCapacity) : Base(capacity) {}
  // The index and the mutex go first, then the template frees the records.
  ~CIndexedMemTable() override = default;

  // The stored record whose key equals the key of `record`, or null.
  T* Find(const T& record) {
    try {
      const Key key = Derived::MakeKey(record);
      CPMUTEX hold(mutex_);
      return FindLocked(key);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  // Stores `record`: overwrites the stored record with the same key in place
  // (same position), or appends a new copy and indexes it. Look-up and insert
  // are one hold of the mutex, so concurrent adds of one key leave exactly one
  // indexed record. False when no memory was left (nothing is then stored).
  bool AddOrUpdate(const T& record) {
    try {
      Key key = Derived::MakeKey(record);
      CPMUTEX hold(mutex_);
      auto it = index_.lower_bound(key);
      if (it != index_.end() && !index_.key_comp()(key, it->first)) {
        std::memcpy(static_cast<void*>(it->second), &record, sizeof(T));
        return true;
      }
      T* copy = Base::Insert(record);
      if (copy == nullptr) return false;
      try {
        index_.emplace_hint(it, std::move(key), copy);
      } catch (const std::bad_alloc&) {
        Base::RemoveStored(copy);  // never leave an unindexed copy behind
        return false;
      }
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // Empties the index, then frees every record; pointers held by callers
  // become invalid.
  void Clear() override {
    CPMUTEX hold(mutex_);
    index_.clear();
    Base::Clear();
  }

  // Deletes the first stored record whose bytes equal `record` over the whole
  // record size, and its index entry with it (a stale entry would point at
  // freed memory). Nothing when no stored record is byte-identical.
  void Remove(const T& record) override {
    CPMUTEX hold(mutex_);
    for (std::size_t i = 0; i < Base::Count(); ++i) {
      T* stored = Base::At(i);
      if (std::memcmp(stored, &record, sizeof(T)) == 0) {
        EraseStored(stored);
        return;
      }
    }
  }

  // Calls `visit(record)` for every stored record in insertion order, holding
  // the mutex for the whole walk. `visit` must not remove or clear records of
  // this table.
  template <typename Visit>
  void ForEachLocked(Visit visit) {
    CPMUTEX hold(mutex_);
    for (std::size_t i = 0; i < Base::Count(); ++i) visit(*Base::At(i));
  }

  // Calls `visit(record)` for every indexed record in key order, holding the
  // mutex for the whole walk. `visit` must not remove or clear records of
  // this table.
  template <typename Visit>
  void ForEachInKeyOrder(Visit visit) {
    CPMUTEX hold(mutex_);
    for (const auto& entry : index_) visit(*entry.second);
  }

 protected:
  // REQUIRES: mutex_ held.
  T* FindLocked(const Key& key) const {
    auto it = index_.find(key);
    return it != index_.end() ? it->second : nullptr;
  }

  // The first record, in key order, for which `match(record)` holds; null
  // when none does. Holds the mutex for the whole scan.
  template <typename Match>
  T* FindFirstInKeyOrder(Match match) {
    CPMUTEX hold(mutex_);
    for (const auto& entry : index_) {
      if (match(*entry.second)) return entry.second;
    }
    return nullptr;
  }

  // Deletes the stored record `stored` and every index entry that points at
  // it. REQUIRES: mutex_ held.
  void EraseStored(T* stored) {
    for (auto it = index_.begin(); it != index_.end();) {
      it = it->second == stored ? index_.erase(it) : std::next(it);
    }
    Base::RemoveStored(stored);
  }

  CMUTEX mutex_;
  std::map<Key, T*, Compare> index_;  // GUARDED_BY(mutex_)
};
