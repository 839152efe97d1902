// The captions of the engine's error boxes (Shift-JIS), shared by every
// subsystem, and a printf-style front to ReportError.
#pragma once

#include "core/report_error.h"

inline constexpr const char* kCaptionError = "\x83G\x83\x89\x81[";  // エラー
inline constexpr const char* kCaptionSyntaxError = "\x8D\\\x95\xB6\x83G\x83\x89\x81[";  // 構文エラー
inline constexpr const char* kCaptionCommandError = "\x96\xBD\x97\xDF\x83G\x83\x89\x81[";  // 命令エラー
inline constexpr const char* kCaptionTagError = "\x83^\x83O\x83G\x83\x89\x81[";  // タグエラー
inline constexpr const char* kCaptionLoadError = "\x83\x8D\x81[\x83h\x83G\x83\x89\x81[";  // ロードエラー
inline constexpr const char* kCaptionLabelError = "\x83\x89\x83x\x83\x8B\x83G\x83\x89\x81[";  // ラベルエラー
inline constexpr const char* kCaptionRuntimeError = "\x8E\xC0\x8Ds\x8E\x9E\x83G\x83\x89\x81[";  // 実行時エラー
inline constexpr const char* kCaptionScriptFault =
    "\x83X\x83N\x83\x8A\x83v\x83g\x83G\x83\x89\x81[";  // スクリプトエラー
inline constexpr const char* kCaptionDefineBlockError =
    "\x92\xE8\x8B`\x83u\x83\x8D\x83" "b\x83N\x83G\x83\x89\x81[";  // 定義ブロックエラー
inline constexpr const char* kCaptionStackError = "\x83X\x83^\x83" "b\x83N\x83G\x83\x89\x81[";  // スタックエラー
inline constexpr const char* kCaptionZeroDivideError = "\x82O\x8F\x9C\x8EZ\x83G\x83\x89\x81[";  // ０除算エラー

// Formats the message (no length limit) and reports it.
[[noreturn]] void ReportErrorFormat(const char* caption, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
