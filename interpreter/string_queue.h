// Owned Shift-JIS texts that are never null, and the insertion-ordered queue
// of them that holds user command names, lookback pages and similar lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A heap text: c_str() always points at a NUL-terminated text while the
// object lives. An empty text holds no block (c_str() gives one shared empty
// byte), so the large tables of unset variables are plain zeroed memory that
// costs nothing at start. A text keeps its block for later values that fit,
// so a variable a loop assigns again and again is not reallocated each time.
class String {
 public:
  constexpr String() = default;
  explicit String(const char* source);
  String(const String& other);
  String& operator=(const String& other);
  ~String() = default;

  // Null stores the empty text. The source may lie inside this very text.
  void Assign(const char* source);
  // The `length` bytes at `source` (which hold no NUL), as Assign would.
  void Assign(const char* source, size_t length);
  // Adds the `length` bytes at `source` (no NUL among them) behind the text;
  // the source may lie inside this very text.
  void Append(const char* source, size_t length);
  // Holds a block of n bytes (at least one) of its own whose first byte is
  // NUL; data() is writable only within such a block.
  void Reserve(size_t n);
  // Folds 'A'-'Z' to lower case byte by byte, trail bytes included.
  void LowerCase();
  // 0 when equal byte for byte; negative when this text sorts first.
  int Compare(const char* other) const;

  const char* c_str() const { return block_ != nullptr ? block_.get() : kEmptyText; }
  char* data() { return block_.get(); }
  bool empty() const { return block_ == nullptr || block_[0] == '\0'; }

 private:
  static constexpr char kEmptyText[1] = {};

  // Takes a fresh block of `bytes` holding the head bytes, then the tail bytes.
  void Replace(size_t bytes, const char* head, size_t headLength, const char* tail, size_t tailLength);

  std::unique_ptr<char[]> block_;
  size_t capacity_ = 0;  // bytes of the block; 0 without one
};

// A doubly linked list of texts whose tail is an empty sentinel node: a push
// writes into the sentinel and appends a fresh one behind it.
class StringQueue {
 public:
  struct Node {
    String item;
    std::unique_ptr<Node> next;  // toward the tail; null on the sentinel
    Node* prev = nullptr;        // toward the head; null on the head
  };

  StringQueue();
  ~StringQueue();
  StringQueue(const StringQueue&) = delete;
  StringQueue& operator=(const StringQueue&) = delete;
  // A move swaps the nodes: a queue assigned a fresh one is empty, and the
  // fresh one frees the old nodes.
  StringQueue(StringQueue&& other);
  StringQueue& operator=(StringQueue&& other);

  // Returns the new count.
  int32_t Push(const char* text);
  // Removes the oldest entry; an empty queue is left as it is and gives 0.
  int32_t PopFront();
  void Clear();
  // -1 when fewer than n entries are held, else 0.
  int CheckCount(int32_t n) const { return count < n ? -1 : 0; }

  // Readers walk from head along next until they reach tail.
  Node* head = nullptr;
  Node* tail = nullptr;
  int32_t count = 0;

 private:
  void FreeAll();
  std::unique_ptr<Node> first_;  // owns head and, through next, every node
};
