#pragma once
// Bounded queues of fixed-size records copied by value, in three layers:
//   CCircularBuffer<T>        the ring itself, not thread-safe;
//   CSharedCircularBuffer<T>  Put and Take inside a critical section;
//   CEventRingQueue<T>        blocking Push and Pop with time-outs, by a
//                             free-slot and an item semaphore.
// Any number of producers and consumers; records leave in the order they
// were put. The record array is allocated once; a push or pop is one
// semaphore wait, one record copy under the critical section and one post.
#include <cstdint>
#include <new>
#include <type_traits>

#include "runtime/locks.h"
#include "runtime/sync_semaphore.h"

template <typename T>
class CCircularBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "records are copied whole, as plain bytes");

 public:
  static constexpr int kMinCapacity = 1024;
  static constexpr int kMaxCapacity = 1 << 30;  // largest power of two an int holds

  // Capacity for a requested size n: n + n/4, at least 1024, rounded up to a
  // power of two. 0 -> 1024, 819 -> 1024, 820 -> 2048, 1000 -> 2048.
  static int RoundCapacity(int n) {
    const std::int64_t m = static_cast<std::int64_t>(n) + n / 4;
    if (m < kMinCapacity) return kMinCapacity;
    std::int64_t capacity = kMinCapacity;
    while (capacity < m && capacity < kMaxCapacity) capacity *= 2;
    return static_cast<int>(capacity);
  }

  explicit CCircularBuffer(int requestedSize) : capacity_(RoundCapacity(requestedSize)) {
    // The array is one block of at most 4 GiB - 1; anything larger is refused
    // and leaves the buffer without storage (every Put and Take then fails).
    const std::uint64_t bytes = static_cast<std::uint64_t>(capacity_) * sizeof(T);
    if (bytes <= 0xFFFFFFFFull) elements_ = new (std::nothrow) T[capacity_];
  }
  virtual ~CCircularBuffer() { delete[] elements_; }
  CCircularBuffer(const CCircularBuffer&) = delete;
  CCircularBuffer& operator=(const CCircularBuffer&) = delete;

  // The ring holds at most capacity - 1 records: one slot always stays empty
  // so that full and empty can be told apart.
  int GetCapacity() const { return capacity_; }
  bool HasStorage() const { return elements_ != nullptr; }

  bool Put(const T& record) {
    if (elements_ == nullptr || ((write_ + 1) & (capacity_ - 1)) == read_) return false;
    elements_[write_] = record;
    write_ = (write_ + 1) & (capacity_ - 1);
    return true;
  }

  bool Take(T& record) {
    if (elements_ == nullptr || read_ == write_) return false;
    record = elements_[read_];
    read_ = (read_ + 1) & (capacity_ - 1);
    return true;
  }

 private:
  int read_ = 0;
  int write_ = 0;
  T* elements_ = nullptr;  // capacity_ records, not cleared
  int capacity_;
};

template <typename T>
class CSharedCircularBuffer : public CCircularBuffer<T> {
 public:
  explicit CSharedCircularBuffer(int requestedSize) : CCircularBuffer<T>(requestedSize) {}
  ~CSharedCircularBuffer() override = default;

  bool Put(const T& record) {
    CSectionGuard guard(section_);
    return CCircularBuffer<T>::Put(record);
  }

  bool Take(T& record) {
    CSectionGuard guard(section_);
    return CCircularBuffer<T>::Take(record);
  }

 private:
  CSectionLock section_;  // held only for the copy of one record
};

template <typename T>
class CEventRingQueue : public CSharedCircularBuffer<T> {
 public:
  // Both semaphores count up to capacity - 1 (at most CSyncSemaphore's
  // maximum): free slots start full, items empty.
  explicit CEventRingQueue(int requestedSize)
      : CSharedCircularBuffer<T>(requestedSize),
        freeSlots_(nullptr, this->GetCapacity() - 1, this->GetCapacity() - 1),
        items_(nullptr, 0, this->GetCapacity() - 1) {}
  ~CEventRingQueue() override = default;

  // Waits up to timeoutMs for a free slot (0 polls; negative fails at once)
  // and copies the record in. False on time-out or error.
  bool Push(const T& record, int timeoutMs) {
    if (freeSlots_.Wait(timeoutMs) != CSyncSemaphore::kTaken) return false;
    if (!this->Put(record)) return false;
    return items_.Post() == CSyncSemaphore::kPosted;
  }

  // Announces that a record is on its way: a consumer asleep is woken to
  // spin for it (see CSyncSemaphore::Expect). Queues nothing.
  void Expect() { items_.Expect(); }

  // Waits up to timeoutMs for a record (0 polls; negative fails at once) and
  // copies it out. False on time-out or error; the record is then untouched.
  bool Pop(T& record, int timeoutMs) {
    if (items_.Wait(timeoutMs) != CSyncSemaphore::kTaken) return false;
    if (!this->Take(record)) return false;
    return freeSlots_.Post() == CSyncSemaphore::kPosted;
  }

 private:
  // Declared in this order so that the item semaphore is destroyed first.
  CSyncSemaphore freeSlots_;
  CSyncSemaphore items_;
};
