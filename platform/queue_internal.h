// Core functions shared between the queue, the window records and the modal
// loops; not for engine code.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>

#include "platform/messages.h"
#include "platform/window_record.h"

namespace platform::core {

void EnqueueInput(const Message& message);
bool HasPendingMessages();
uint64_t MicrosUntilNextTimer(uint64_t fallback);
void ForgetWindowMessages(WindowHandle window);
// A window (of `filter`, or any) whose update region is not empty.
Window* WindowNeedingPaint(WindowHandle filter);
uint32_t NowMs();
// After an end signal (see CatchEndSignals): destroys the main window, whose
// destruction ends the process, or ends it when there is none.
void EndOnSignal();
// True when a message was posted (from any thread) since the last PeekMessage.
bool HasUnseenPosts();
// Runs the menu pause while a menu of any window is open (see menu.h).
void RunMenuPauseIfOpen();
// Window records not made by CreateWindow (dialogs, controls).
Window* AddWindowRecord(std::unique_ptr<Window> window);
void RemoveWindowRecord(Window* window);
// Frees a dialog's controls and native widgets (DestroyWindow calls it).
void ReleaseDialog(Window* dialog);
void ReleaseTextField(Window* field);
// The text field got (true) or lost the keyboard focus.
void NoteTextFieldFocus(Window* field, bool focused);
// True on the thread that first touched a window (the window thread).
bool OnWindowThread();

}  // namespace platform::core

// Calls that touch windows, the backing images or the toolkit belong to the
// window thread; debug builds check it.
#define OMBREL_ASSERT_WINDOW_THREAD() assert(::platform::core::OnWindowThread())
