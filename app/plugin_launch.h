// `shell` and `winexec`: opening a file or address with the desktop's
// handler, and starting a program that may report back to a waiting script.
#pragma once

#include <cstdint>
#include <string_view>

// Messages a launched program reports: go on, and end the engine.
inline constexpr uint32_t kWinexecGoOn = 0x0400 + 10;
inline constexpr uint32_t kWinexecEnd = 0x0400 + 20;

// Both commands first ask the player, once per distinct text, whether it may
// be run ("外部プログラムを実行します。よろしいですか？" and the text, Yes or No,
// No the default); only a Yes runs it.

// The command logic of `shell`: the result is not looked at.
void OpenWithShell(std::string_view fileOrAddress);

// The command logic of `winexec`. The CD stops and its device closes, and the
// waveaudio player stops, before the question (the other music plays on). With `wait` it pumps messages until the
// program reports go on (the command ends) or end (the main window is
// destroyed); a program refused or that cannot start, or that ends or closes
// its channel without a report, counts as go on, so the wait always ends.
void RunProgram(std::string_view commandLine, int32_t wait);
