// The identifiers of the menu bar's commands (40001-40031): the menus post
// them, and so do the waits that act as a menu pick would (skip, auto mode).
#pragma once

namespace menu_command {
inline constexpr unsigned kEnd = 40001;
inline constexpr unsigned kFull = 40002;
inline constexpr unsigned kWindow = 40003;
inline constexpr unsigned kDefaultFont = 40004;
inline constexpr unsigned kVersion = 40005;
inline constexpr unsigned kSkip = 40006;
inline constexpr unsigned kClickPage = 40007;
inline constexpr unsigned kClickDefault = 40008;
inline constexpr unsigned kTextSlow = 40014;
inline constexpr unsigned kTextMiddle = 40015;
inline constexpr unsigned kTextFast = 40016;
inline constexpr unsigned kWaveOn = 40017;
inline constexpr unsigned kWaveOff = 40018;
inline constexpr unsigned kAuto = 40019;
inline constexpr unsigned kCdDrive = 40020;
inline constexpr unsigned kCdOn = 40021;
inline constexpr unsigned kCdOff = 40022;
inline constexpr unsigned kVoiceVolume = 40024;
inline constexpr unsigned kReadSkipOn = 40025;
inline constexpr unsigned kReadSkipOff = 40026;
inline constexpr unsigned kReset = 40028;
inline constexpr unsigned kToggleFull = 40029;
inline constexpr unsigned kTextSpeed = 40030;
inline constexpr unsigned kAutoSpeed = 40031;
}  // namespace menu_command
