// String and StringQueue: heap texts that reuse their blocks and the
// sentinel-tailed queue built from them.
#include "interpreter/string_queue.h"

#include <cstring>
#include <utility>

String::String(const char* source) : String() { Assign(source); }

String::String(const String& other) : String() { Assign(other.c_str()); }

String& String::operator=(const String& other) {
  Assign(other.c_str());
  return *this;
}

namespace {

// Blocks come in steps of 16 bytes, so a text that grows by a few bytes
// usually fits the block it has.
size_t BlockBytesFor(size_t bytes) { return (bytes + 15) & ~size_t{15}; }
// A block this many times larger than its text is given back at the next
// assignment, so one long value does not pin its memory for good.
constexpr size_t kSlackFactor = 4;
constexpr size_t kSmallBlock = 256;

}  // namespace

void String::Replace(size_t bytes, const char* head, size_t headLength, const char* tail, size_t tailLength) {
  // The copies are made before the old block goes, so sources inside it are safe.
  std::unique_ptr<char[]> fresh(new char[bytes]);
  if (headLength > 0) std::memcpy(fresh.get(), head, headLength);
  if (tailLength > 0) std::memcpy(fresh.get() + headLength, tail, tailLength);
  block_ = std::move(fresh);
  capacity_ = bytes;
}

void String::Assign(const char* source) {
  Assign(source, source == nullptr ? 0 : std::strlen(source));
}

void String::Assign(const char* source, size_t length) {
  // Emptying an empty text writes nothing, so clearing a large table leaves
  // its untouched pages untouched.
  if (length == 0 && block_ == nullptr) return;
  const size_t needed = length + 1;
  const bool fits = needed <= capacity_ && (capacity_ <= kSmallBlock || needed * kSlackFactor > capacity_);
  if (length == 0 && !fits) {
    block_.reset();
    capacity_ = 0;
    return;
  }
  if (fits) {
    if (length > 0) std::memmove(block_.get(), source, length);
  } else {
    Replace(BlockBytesFor(needed), source, length, nullptr, 0);
  }
  block_[length] = '\0';
}

void String::Append(const char* source, size_t length) {
  if (length == 0) return;
  const size_t old = std::strlen(c_str());
  const size_t needed = old + length + 1;
  if (needed > capacity_) {
    // Doubling keeps a text that a loop extends from being copied on every add.
    Replace(BlockBytesFor(needed > 2 * capacity_ ? needed : 2 * capacity_), c_str(), old, source, length);
  } else {
    std::memmove(block_.get() + old, source, length);
  }
  block_[old + length] = '\0';
}

void String::Reserve(size_t n) {
  if (n == 0) n = 1;
  if (n > capacity_) {
    block_.reset(new char[n]);
    capacity_ = n;
  }
  block_[0] = '\0';
}

void String::LowerCase() {
  if (block_ == nullptr) return;
  for (char* p = block_.get(); *p != '\0'; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

int String::Compare(const char* other) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(other);
  while (*a == *b && *a != '\0') {
    ++a;
    ++b;
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}

StringQueue::StringQueue() {
  first_ = std::make_unique<Node>();
  head = tail = first_.get();
}

StringQueue::~StringQueue() { FreeAll(); }

StringQueue::StringQueue(StringQueue&& other) : StringQueue() { *this = std::move(other); }

StringQueue& StringQueue::operator=(StringQueue&& other) {
  std::swap(first_, other.first_);
  std::swap(head, other.head);
  std::swap(tail, other.tail);
  std::swap(count, other.count);
  return *this;
}

int32_t StringQueue::Push(const char* text) {
  tail->item.Assign(text);
  tail->next = std::make_unique<Node>();
  tail->next->prev = tail;
  tail = tail->next.get();
  return ++count;
}

int32_t StringQueue::PopFront() {
  if (head == tail) return 0;
  first_ = std::move(first_->next);
  head = first_.get();
  head->prev = nullptr;
  return --count;
}

void StringQueue::Clear() {
  FreeAll();
  first_ = std::make_unique<Node>();
  head = tail = first_.get();
  count = 0;
}

void StringQueue::FreeAll() {
  // Unlinks node by node so that a long queue is not freed by deep recursion.
  while (first_ != nullptr) first_ = std::move(first_->next);
  head = tail = nullptr;
}
