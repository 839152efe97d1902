// String and StringQueue: exact-size heap texts and the sentinel-tailed
// queue built from them.
#include "interpreter/string_queue.h"

#include <cstring>

String::String() = default;

String::String(const char* source) : String() { Assign(source); }

String::String(const String& other) : String() { Assign(other.c_str()); }

String& String::operator=(const String& other) {
  Assign(other.c_str());
  return *this;
}

void String::Assign(const char* source) {
  if (source == nullptr || source[0] == '\0') {
    block_.reset(emptyText_);
    return;
  }
  // The copy is made before the old block goes, so a source inside it is safe.
  size_t length = std::strlen(source);
  char* fresh = new char[length + 1];
  std::memcpy(fresh, source, length + 1);
  block_.reset(fresh);
}

void String::Reserve(size_t n) {
  block_.reset(new char[n == 0 ? 1 : n]);
  block_[0] = '\0';
}

void String::LowerCase() {
  for (char* p = block_.get(); *p != '\0'; ++p) {
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  }
}

int String::Compare(const char* other) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(block_.get());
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
