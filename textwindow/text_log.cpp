// The lookback store: a commit copies the page and its tag onto the two
// queues and drops the oldest pair beyond the configured maximum.
#include "textwindow/text_log.h"

#include <cstring>

#include "platform/encoding.h"

void TextLog::Append(char byte) {
  committed = 0;
  if (pageLength >= kTextLogPageSize - 1) return;
  page[pageLength++] = byte;
}

void ClearTextLog() {
  textLog.pages.Clear();
  textLog.tags.Clear();
  textLog.pageLength = 0;
  textLog.page[0] = '\0';
  textLog.tag[0] = '\0';
  textLog.committed = 0;
  textLog.tagSet = 0;
}

void CommitTextLogPage() {
  TextLog& log = textLog;
  if (!log.lookbackOn || log.pageLength == 0 || log.committed) return;
  log.committed = 1;
  log.page[log.pageLength] = '\0';
  log.pages.Push(log.page);
  log.tags.Push(log.tag);
  log.tag[0] = '\0';
  log.pageLength = 0;
  log.tagSet = 0;
  if (log.pages.count > log.maxLookbackPages) {
    log.pages.PopFront();
    log.tags.PopFront();
  }
}

void SetTextLogTag(const char* text) {
  platform::CopySjisBounded(textLog.tag, kTextLogTagSize, text == nullptr ? "" : text);
  textLog.tagSet = 1;
  textLog.committed = 0;
}

namespace {

// Walks from the oldest entry count - n steps; past the oldest it stays there.
const char* StoredText(const StringQueue& queue, int32_t n) {
  const StringQueue::Node* node = queue.head;
  for (int32_t steps = queue.count - n; steps > 0 && node != queue.tail; --steps) node = node->next.get();
  return node == nullptr ? "" : node->item.c_str();
}

}  // namespace

int GetLogPageText(int32_t pageNumber, char* buffer) {
  if (pageNumber < 0) return 0;
  if (pageNumber == 0) {
    std::memcpy(buffer, textLog.page, textLog.pageLength);
    buffer[textLog.pageLength] = '\0';
    return 1;
  }
  std::strncpy(buffer, StoredText(textLog.pages, pageNumber), kTextLogPageSize - 1);
  buffer[kTextLogPageSize - 1] = '\0';
  return 1;
}

int GetTagLogText(int32_t pageNumber, char* buffer) {
  if (pageNumber < 0) return 0;
  std::strncpy(buffer, pageNumber == 0 ? textLog.tag : StoredText(textLog.tags, pageNumber), kTextLogTagSize - 1);
  buffer[kTextLogTagSize - 1] = '\0';
  return 1;
}
