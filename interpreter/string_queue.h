// Owned Shift-JIS texts that are never null, and the insertion-ordered queue
// of them that holds user command names, lookback pages and similar lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A heap text: c_str() always points at a NUL-terminated block while the
// object lives. Empty texts share one static byte rather than each holding a
// block, so the large tables of unset variables cost no allocations.
class String {
 public:
  String();
  explicit String(const char* source);
  String(const String& other);
  String& operator=(const String& other);
  ~String() = default;

  // Null stores the empty text. The source may lie inside this very text.
  void Assign(const char* source);
  // Holds a fresh block of n bytes (at least one) whose first byte is NUL;
  // data() is writable only within such a block.
  void Reserve(size_t n);
  // Folds 'A'-'Z' to lower case byte by byte, trail bytes included.
  void LowerCase();
  // 0 when equal byte for byte; negative when this text sorts first.
  int Compare(const char* other) const;

  const char* c_str() const { return block_.get(); }
  char* data() { return block_.get(); }
  bool empty() const { return block_[0] == '\0'; }

 private:
  static inline char emptyText_[1] = {};
  struct FreeBlock {
    void operator()(char* block) const {
      if (block != emptyText_) delete[] block;
    }
  };
  std::unique_ptr<char[], FreeBlock> block_{emptyText_};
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
