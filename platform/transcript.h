// The run's transcript of stops for the player: each click or page wait of
// the text window as one line (headless runs with --transcript; a no-op on
// the real display).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// `kind` is "click" or "page"; the text is the page shown so far, UTF-8.
void RecordWaitTranscript(std::string_view kind, std::string_view textUtf8);
// A timed wait (`wait`, `delay`, `!w`, `!d`) that lasted `milliseconds`.
void RecordTimedWaitTranscript(uint32_t milliseconds);
// The end of a button wait with its result.
void RecordButtonWaitTranscript(int32_t result);
// The end of a choice: its texts (UTF-8) and the index taken (-1: none).
void RecordSelectTranscript(const std::vector<std::string>& itemsUtf8, int32_t chosen);
// Each pass of a wait for the player (a click, page, button, choice or text
// field wait), after the input from before the wait was dropped: a headless
// run delivers its "next" input now.
void NoteWaitingForPlayer();

}  // namespace platform
