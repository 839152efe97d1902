// What the headless backend's files share: the scripted answers (message
// boxes and dialogs take them in turn), the wake times they add, and the
// service events (menus, dialogs, text fields) of headless_services.cpp.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/headless/headless_config.h"
#include "platform/window_record.h"

namespace platform::headless {

// The next scripted answer, or nothing.
std::optional<ScriptedEvent> TakeNextAnswer();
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
