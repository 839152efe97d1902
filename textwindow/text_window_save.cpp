// The message window's settings and the lookback store into a save point and
// back: the window comes back where and how it was, hidden and empty, and
// the lookback viewer shows the saved pages.
#include "textwindow/text_window_save.h"

#include <utility>

#include "core/save_state_seams.h"
#include "graphics/image_loader.h"
#include "platform/encoding.h"
#include "textwindow/text_log.h"
#include "textwindow/text_window.h"
#include "textwindow/window_operations.h"

namespace {

// The erase setting while the standing-image commands keep the window.
constexpr int32_t kEraseKeptByStanding = 2;

// Every number the window and the save share, as (live, saved) pairs.
template <typename Visit>
void EachNumber(TextWindow& tw, SavedTextWindow& saved, Visit visit) {
  for (auto [live, kept] : {std::pair{&tw.textBold, &saved.textBold}, {&tw.textShadow, &saved.textShadow},
                            {&tw.textColorR, &saved.textColorR}, {&tw.textColorB, &saved.textColorB},
                            {&tw.textColorG, &saved.textColorG}, {&tw.windowEffectType, &saved.windowEffectType},
                            {&tw.windowEffectMs, &saved.windowEffectMs}, {&tw.textLeft, &saved.textLeft},
                            {&tw.textTop, &saved.textTop}, {&tw.textColumns, &saved.textColumns},
                            {&tw.textRows, &saved.textRows}, {&tw.fontWidth, &saved.fontWidth},
                            {&tw.fontHeight, &saved.fontHeight}, {&tw.textPitchX, &saved.textPitchX},
                            {&tw.textPitchY, &saved.textPitchY},
                            {&tw.textWindowColorMode, &saved.textWindowColorMode},
                            {&tw.textSpeed, &saved.textSpeed}, {&tw.textWindowLeft, &saved.textWindowLeft},
                            {&tw.textWindowTop, &saved.textWindowTop},
                            {&tw.textWindowRightBottom[0], &saved.textWindowRight},
                            {&tw.textWindowRightBottom[1], &saved.textWindowBottom},
                            {&tw.clickCursorRelative[0], &saved.clickCursorRelative[0]},
                            {&tw.clickCursorRelative[1], &saved.clickCursorRelative[1]},
                            {&tw.clickCursorOffsetX[0], &saved.clickCursorOffsetX[0]},
                            {&tw.clickCursorOffsetX[1], &saved.clickCursorOffsetX[1]},
                            {&tw.clickCursorOffsetY[0], &saved.clickCursorOffsetY[0]},
                            {&tw.clickCursorOffsetY[1], &saved.clickCursorOffsetY[1]},
                            {&tw.textWindowErase, &saved.textWindowErase}, {&tw.textMode, &saved.textMode},
                            {&tw.textWindowEraseSet, &saved.textWindowEraseSet}, {&tw.rubyOn[0], &saved.rubyOn},
                            {&tw.rubyWidth, &saved.rubyWidth}, {&tw.rubyHeight, &saved.rubyHeight},
                            {&tw.rubyOn[1], &saved.rubyOnParenthesis}})
    visit(*live, *kept);
}

// And every name, with the window's field size.
template <typename Visit>
void EachName(TextWindow& tw, SavedTextWindow& saved, Visit visit) {
  visit(tw.windowEffectMask, saved.windowEffectMask);
  visit(tw.textWindowImage, saved.textWindowImage);
  visit(tw.rubyFontFace, saved.rubyFontFace);
}

// Walks from head and stops at null or at the tail node, so the tail's item is not copied; each
// item is copied as a C string.
void CopyQueue(const StringQueue& queue, std::vector<std::string>& out) {
  out.clear();
  for (const StringQueue::Node* node = queue.head; node != nullptr && node != queue.tail; node = node->next.get())
    out.emplace_back(node->item.c_str());
}

}  // namespace

void CaptureTextWindowState(SavedTextWindow& out) {
  EachNumber(textWindow, out, [](int32_t live, int32_t& saved) { saved = live; });
  EachName(textWindow, out, [](const char* live, std::string& saved) { saved = live; });
}

void RestoreTextWindowState(const SavedTextWindow& in) {
  TextWindow& tw = textWindow;
  // A copy is needed because the visitors take the save as non-const.
  SavedTextWindow loaded = in;
  EachNumber(tw, loaded, [](int32_t& live, int32_t saved) { live = saved; });
  // A generic lambda, so sizeof gives each array's own size and each name is cut to fit its own
  // buffer.
  EachName(tw, loaded, [](auto& live, const std::string& saved) {
    platform::CopySjisBounded(live, sizeof live, saved);
  });
  // Same rule as ResetTextWindow: 2 when the set flag is on, else the restored erase value.
  tw.textWindowEraseSetting = tw.textWindowEraseSet ? kEraseKeptByStanding : tw.textWindowErase;

  // The window comes back hidden and empty: cursor at the top left, buffers cleared, no click wait
  // and no buttons.
  tw.systemMenuActive = 0;
  tw.textLine = tw.textColumn = 0;
  // The image is reloaded only in image mode with a non-empty name; in colour mode the surface is
  // not touched here.
  if (tw.textWindowColorMode == kWindowColorModeImage && tw.textWindowImage[0] != '\0')
    LoadImageJpegFallback(&tw.textWindowSurface, tw.textWindowImage);
  ClearTextBuffers();
  tw.clickWaitKind = 0;
  tw.textWindowDrawn = tw.textWindowVisible = 0;
  tw.textButtonCount = 0;
}

// Only the scalar lookback state; the page and tag lists go through CaptureLookbackLists.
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
  // The log is emptied first, so pushing refills it in the saved order with nothing left over from
  // before.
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
  // The save code reaches this file only through these seams, so both binds must run before any
  // save or load.
  saveStateSeams.textWindow = {.capture = CaptureTextWindowState, .restore = RestoreTextWindowState};
  saveStateSeams.lookback = {
      .capture = CaptureLookbackState,
      .captureLists = CaptureLookbackLists,
      .restore = RestoreLookbackState,
      .pageLimit = [] { return maxLookbackPages; }};
}
