#pragma once
#include <cstdint>
#include <utility>

#include "kiln/Allocator.h"

namespace Kiln {

// Reference-count policy: the count changes only through atomic operations.
struct AtomicValue {
  static std::int32_t Increment(std::int32_t* count) { return __atomic_add_fetch(count, 1, __ATOMIC_ACQ_REL); }
  static std::int32_t Decrement(std::int32_t* count) { return __atomic_sub_fetch(count, 1, __ATOMIC_ACQ_REL); }
  static std::int32_t Load(const std::int32_t* count) { return __atomic_load_n(count, __ATOMIC_ACQUIRE); }
};

// A shared pointer laid out as two words: the address of a 32-bit reference
// count in a 4-byte block of its own (from Allocator), then the address of the
// object. Both are null when the pointer is empty. The last holder destroys
// the object through its virtual destructor and disposes of the count block.
template <typename T, typename Count>
class ObjectPtr {
 public:
  static constexpr std::size_t kCountBlockSize = sizeof(std::int32_t);

  struct Raw {
    std::int32_t* count;
    T* object;
  };

  constexpr ObjectPtr() noexcept : count(nullptr), object(nullptr) {}
  // Takes ownership of a new object; throws std::bad_alloc (and deletes the
  // object) when the count block cannot be had.
  explicit ObjectPtr(T* adopted) : count(nullptr), object(nullptr) { Reset(adopted); }
  ObjectPtr(const ObjectPtr& other) noexcept : count(other.count), object(other.object) {
    if (count) Count::Increment(count);
  }
  ObjectPtr(ObjectPtr&& other) noexcept : count(other.count), object(other.object) {
    other.count = nullptr;
    other.object = nullptr;
  }
  ObjectPtr& operator=(ObjectPtr other) noexcept {
    std::swap(count, other.count);
    std::swap(object, other.object);
    return *this;
  }
  ~ObjectPtr() { Release(); }

  void Reset(T* adopted) {
    Release();
    if (!adopted) return;
    try {
      count = static_cast<std::int32_t*>(Allocator::Allocate(kCountBlockSize));
    } catch (...) {
      delete adopted;
      throw;
    }
    *count = 1;
    object = adopted;
  }

  // Drops this holder's reference and empties the pointer.
  void Release() noexcept { ReleaseRaw(Detach()); }

  // Empties the pointer and hands its two words to the caller, who then owns
  // one reference.
  Raw Detach() noexcept {
    Raw raw{count, object};
    count = nullptr;
    object = nullptr;
    return raw;
  }

  // Gives up the reference that `raw` stands for.
  static void ReleaseRaw(Raw raw) noexcept {
    if (!raw.count) return;
    if (Count::Decrement(raw.count) != 0) return;
    delete raw.object;
    Allocator::Dispose(raw.count, kCountBlockSize);
  }

  T* Get() const noexcept { return object; }
  T* operator->() const noexcept { return object; }
  explicit operator bool() const noexcept { return object != nullptr; }
  std::int32_t UseCount() const noexcept { return count ? Count::Load(count) : 0; }

 private:
  std::int32_t* count;
  T* object;
};

}  // namespace Kiln
