// The message window's settings and the lookback store into a save point and
// back: the window comes back where and how it was, hidden and empty, and
// the lookback viewer shows the saved pages.
#include "textwindow/text_window_save.h"

#include "graphics/image_loader.h"
#include "persist/save_state_seams.h"
#include "platform/encoding.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

namespace {

constexpr int32_t kEraseKeptByStanding = 2;

template <size_t N>
void CopyInts(int32_t (&to)[N], const int32_t (&from)[N]) {
  for (size_t i = 0; i < N; ++i) to[i] = from[i];
}

template <size_t N>
void CopyName(char (&field)[N], const std::string& text) {
  platform::CopySjisBounded(field, N, text);
}

void CopyQueue(const StringQueue& queue, std::vector<std::string>& out) {
  out.clear();
  for (const StringQueue::Node* node = queue.head; node != nullptr && node != queue.tail; node = node->next.get())
    out.emplace_back(node->item.c_str());
}

}  // namespace

void CaptureTextWindowState(SavedTextWindow& out) {
  const TextWindow& tw = textWindow;
  out.textBold = tw.textBold;
  out.textShadow = tw.textShadow;
  out.textColorR = tw.textColorR;
  out.textColorB = tw.textColorB;
  out.textColorG = tw.textColorG;
  out.windowEffectType = tw.windowEffectType;
  out.windowEffectMs = tw.windowEffectMs;
  out.windowEffectMask = tw.windowEffectMask;
  out.textLeft = tw.textLeft;
  out.textTop = tw.textTop;
  out.textColumns = tw.textColumns;
  out.textRows = tw.textRows;
  out.fontWidth = tw.fontWidth;
  out.fontHeight = tw.fontHeight;
  out.textPitchX = tw.textPitchX;
  out.textPitchY = tw.textPitchY;
  out.textWindowColorMode = tw.textWindowColorMode;
  out.textSpeed = tw.textSpeed;
  out.textWindowLeft = tw.textWindowLeft;
  out.textWindowTop = tw.textWindowTop;
  out.textWindowRight = tw.textWindowRightBottom[0];
  out.textWindowBottom = tw.textWindowRightBottom[1];
  out.textWindowImage = tw.textWindowImage;
  CopyInts(out.clickCursorRelative, tw.clickCursorRelative);
  CopyInts(out.clickCursorOffsetX, tw.clickCursorOffsetX);
  CopyInts(out.clickCursorOffsetY, tw.clickCursorOffsetY);
  out.textWindowErase = tw.textWindowErase;
  out.textMode = tw.textMode;
  out.textWindowEraseSet = tw.textWindowEraseSet;
  out.rubyOn = tw.rubyOn[0];
  out.rubyWidth = tw.rubyWidth;
  out.rubyHeight = tw.rubyHeight;
  out.rubyFontFace = tw.rubyFontFace;
  out.rubyOnParenthesis = tw.rubyOn[1];
}

void RestoreTextWindowState(const SavedTextWindow& in) {
  TextWindow& tw = textWindow;
  tw.textBold = in.textBold;
  tw.textShadow = in.textShadow;
  tw.textColorR = in.textColorR;
  tw.textColorB = in.textColorB;
  tw.textColorG = in.textColorG;
  tw.windowEffectType = in.windowEffectType;
  tw.windowEffectMs = in.windowEffectMs;
  CopyName(tw.windowEffectMask, in.windowEffectMask);
  tw.textLeft = in.textLeft;
  tw.textTop = in.textTop;
  tw.textColumns = in.textColumns;
  tw.textRows = in.textRows;
  tw.fontWidth = in.fontWidth;
  tw.fontHeight = in.fontHeight;
  tw.textPitchX = in.textPitchX;
  tw.textPitchY = in.textPitchY;
  tw.textWindowColorMode = in.textWindowColorMode;
  tw.textSpeed = in.textSpeed;
  tw.textWindowLeft = in.textWindowLeft;
  tw.textWindowTop = in.textWindowTop;
  tw.textWindowRightBottom[0] = in.textWindowRight;
  tw.textWindowRightBottom[1] = in.textWindowBottom;
  CopyName(tw.textWindowImage, in.textWindowImage);
  CopyInts(tw.clickCursorRelative, in.clickCursorRelative);
  CopyInts(tw.clickCursorOffsetX, in.clickCursorOffsetX);
  CopyInts(tw.clickCursorOffsetY, in.clickCursorOffsetY);
  tw.textWindowErase = in.textWindowErase;
  tw.textMode = in.textMode;
  tw.textWindowEraseSet = in.textWindowEraseSet;
  tw.textWindowEraseSetting = tw.textWindowEraseSet ? kEraseKeptByStanding : tw.textWindowErase;
  tw.rubyOn[0] = in.rubyOn;
  tw.rubyWidth = in.rubyWidth;
  tw.rubyHeight = in.rubyHeight;
  CopyName(tw.rubyFontFace, in.rubyFontFace);
  tw.rubyOn[1] = in.rubyOnParenthesis;

  tw.systemMenuActive = 0;
  tw.textLine = tw.textColumn = 0;
  if (tw.textWindowColorMode == kWindowColorModeImage && tw.textWindowImage[0] != '\0')
    LoadImageJpegFallback(&tw.textWindowSurface, tw.textWindowImage);
  ClearTextBuffers();
  tw.clickWaitKind = 0;
  tw.textWindowDrawn = tw.textWindowVisible = 0;
  tw.textButtonCount = 0;
}

void CaptureLookbackState(SavedLookback& out) {
  out.currentPageLength = textLog.pageLength;
  out.lookbackOn = lookbackOn;
  out.tagSet = textLog.tagSet;
  out.committed = textLog.committed;
}

void CaptureLookbackLists(std::vector<std::string>& pages, std::vector<std::string>& tags) {
  CopyQueue(textLog.pages, pages);
  CopyQueue(textLog.tags, tags);
}

void RestoreLookbackState(const SavedLookback& in) {
  ClearTextLog();
  for (const std::string& page : in.pages) textLog.pages.Push(page.c_str());
  for (const std::string& tag : in.tags) textLog.tags.Push(tag.c_str());
  // The page text itself is not saved: the page starts empty whatever
  // length the file gives.
  textLog.pageLength = 0;
  textLog.tagSet = in.tagSet;
  textLog.committed = in.committed;
  lookbackOn = in.lookbackOn;
}

void BindTextWindowSaveHooks() {
  saveStateSeams.textWindow = {.capture = CaptureTextWindowState, .restore = RestoreTextWindowState};
  saveStateSeams.lookback = {
      .capture = CaptureLookbackState, .captureLists = CaptureLookbackLists, .restore = RestoreLookbackState};
}
