// CIndexedMemTable: a CMemTableByIndex with its own mutex and an ordered
// index from a key to the stored record.
//
// Every keyed table of a session derives from it, names its usual capacity
// and supplies
//   static Key MakeKey(const T& record);
// (the key of a record). Every member takes the table's mutex (recursive for
// its owner thread), and no pointer into a stored record leaves it: a lookup
// copies the record out under the mutex, and a walk hands each record to its
// visitor while the mutex is held. So a reader never sees a record half
// rewritten, nor one freed by a Clear on another thread. The template's own
// unlocked positional access (At) is not offered.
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

  // Copies the stored record whose key equals the key of `probe` into *out;
  // false, with *out untouched, when there is none.
  bool Find(const T& probe, T* out) {
    try {
      const Key key = Derived::MakeKey(probe);
      CPMUTEX hold(mutex_);
      return CopyOut(FindLocked(key), out);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // Whether a record with the key of `probe` is stored.
  bool Contains(const T& probe) {
    T ignored;
    return static_cast<Derived*>(this)->Find(probe, &ignored);
  }

  std::size_t Count() const {
    CPMUTEX hold(mutex_);
    return Base::Count();
  }
  // Copies the record at `position` in insertion order into *out; false past
  // the end.
  bool CopyAt(std::size_t position, T* out) {
    CPMUTEX hold(mutex_);
    return CopyOut(Base::At(position), out);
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
  T* FindLocked(const Key& key) const QZ_REQUIRES(mutex_) {
    auto it = index_.find(key);
    return it != index_.end() ? it->second : nullptr;
  }
  // Copies *stored into *out when there is one; *stored is a record of
  // this table, read under the mutex.
  static bool CopyOut(const T* stored, T* out) {
    if (stored == nullptr) return false;
    std::memcpy(static_cast<void*>(out), stored, sizeof(T));
    return true;
  }

  // Copies the first record, in key order, for which `match(record)` holds
  // into *out; false when none does. Holds the mutex for the whole scan.
  template <typename Match>
  bool FindFirstInKeyOrder(Match match, T* out) {
    CPMUTEX hold(mutex_);
    return FindFirstInKeyOrderLocked(match, out);
  }
  template <typename Match>
  bool FindFirstInKeyOrderLocked(Match match, T* out) QZ_REQUIRES(mutex_) {
    for (const auto& entry : index_) {
      if (match(*entry.second)) return CopyOut(entry.second, out);
    }
    return false;
  }

  // Deletes the stored record `stored` and every index entry that points at
  // it.
  void EraseStored(T* stored) QZ_REQUIRES(mutex_) {
    for (auto it = index_.begin(); it != index_.end();) {
      it = it->second == stored ? index_.erase(it) : std::next(it);
    }
    Base::RemoveStored(stored);
  }

  mutable CMUTEX mutex_;
  std::map<Key, T*, Compare> index_ QZ_GUARDED_BY(mutex_);
 private:
  using Base::At;
};
