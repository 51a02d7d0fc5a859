// An ordered list of objects that the module owns, each in its own block of the module's memory so that
// a reference to one stays good while the list grows.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <utility>
#include <vector>

namespace sonvexa {

template <typename T>
class Collection {
 public:
  static constexpr size_t MaxItems = 16'380;

  explicit Collection(std::pmr::memory_resource* memory) : items_(memory) {}
  ~Collection() { Clear(); }
  Collection(const Collection&) = delete;
  Collection& operator=(const Collection&) = delete;

  size_t Count() const { return items_.size(); }
  T* At(size_t index) { return index < items_.size() ? items_[index] : nullptr; }
  const T* At(size_t index) const { return index < items_.size() ? items_[index] : nullptr; }

  // Makes a new item at the end from the arguments, or returns nullptr when the list is full.
  // Throws std::bad_alloc when the memory has no room.
  template <typename... Args>
  T* Append(Args&&... args) {
    if (items_.size() >= MaxItems) return nullptr;
    std::pmr::polymorphic_allocator<> allocator(items_.get_allocator());
    if (items_.size() == items_.capacity()) items_.reserve(items_.empty() ? 32 : 2 * items_.size());
    T* item = allocator.new_object<T>(std::forward<Args>(args)...);
    items_.push_back(item);
    return item;
  }

  void Clear() {
    std::pmr::polymorphic_allocator<> allocator(items_.get_allocator());
    for (T* item : items_) allocator.delete_object(item);
    items_.clear();
    items_.shrink_to_fit();
  }

 private:
  std::pmr::vector<T*> items_;
};

}  // namespace sonvexa
