// What the headless backend's files share: the scripted answers (message
// boxes and dialogs take them in turn), the wake times they add, and the
// service events (menus, dialogs, text fields) of headless_services.cpp.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/headless/headless_config.h"
#include "platform/window_record.h"

namespace platform::headless {

// The next scripted answer, or nothing (also while a "next" answer is not
// yet due to be taken).
std::optional<ScriptedEvent> TakeNextAnswer();
// A taken answer may be given now (its time aside): the "next" lines above
// it have been taken, and for a "next" answer every line above it.
bool AnswerDue(const ScriptedEvent& e);
void NoteAnswerGiven(const ScriptedEvent& e);
// The innermost dialog when it is modal and shown (its procedure has set it
// up): it has the keyboard.
Window* ShownModalDialog();
// A virtual moment a wait must not sleep past (an answer falls due then).
void AddWakeTime(uint64_t atMicros);
void RemoveWakeTime(uint64_t atMicros);
uint64_t ScriptMicros(const ScriptedEvent& e);

// Menu, text and control events; true when the event was one of them or
// was taken by an open menu (which eats keys and clicks, Esc closing it).
bool FireServiceEvent(Window* mainWindow, const ScriptedEvent& e, bool release);
// Gives open dialogs the answers that fell due.
void FireDueDialogAnswers(uint64_t nowMicros);

}  // namespace platform::headless
