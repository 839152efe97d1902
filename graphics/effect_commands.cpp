// The effect commands of the script: table rows, the pause after effects,
// the skip cut and the player's effect speed.
#include <string>

#include "core/error_captions.h"
#include "graphics/effects.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"
#include "interpreter/variable_targets.h"

namespace {

// effect命令の第一パラメータは2～255です。
constexpr const char* kEffectRowRange =
    "effect\x96\xBD\x97\xDF\x82\xCC\x91\xE6\x88\xEA\x83p\x83\x89\x83\x81\x81[\x83^\x82\xCD""2\x81`255\x82\xC5\x82\xB7"
    "\x81""B";
// パラメータエラー
constexpr const char* kCaptionParameterError = "\x83p\x83\x89\x83\x81\x81[\x83^\x83G\x83\x89\x81[";
// geteffectspeedの第一引数は数字変数です。
constexpr const char* kGetEffectSpeedOperand =
    "geteffectspeed\x82\xCC\x91\xE6\x88\xEA\x88\xF8\x90\x94\x82\xCD\x90\x94\x8E\x9A\x95\xCF\x90\x94\x82\xC5\x82\xB7"
    "\x81""B";

// Rows 0 and 1 are fixed: nothing, and the cut.
constexpr int32_t kFirstDefinableRow = 2;

bool TakesMask(int32_t type) { return type == 15 || type == 18; }

void CommandEffect() {
  int32_t row = EvalNumExpr();
  if (row < kFirstDefinableRow || row >= kEffectCount) ReportError(kCaptionParameterError, kEffectRowRange);
  ExpectComma();
  int32_t type = EvalNumExpr();
  effectTypes[row] = type;
  if (type == 1) return;
  ExpectComma();
  effectDurations[row] = EvalNumExpr();
  if (!TakesMask(type)) return;
  ExpectComma();
  std::string mask;
  ReadStringExpr(mask);
  effectMaskStrings[row].Assign(mask.c_str());
  effectMasks[row] = effectMaskStrings[row].c_str();
}

void CommandEffectBlank() { effectBlank = EvalNumExpr(); }

void CommandEffectCut() { effectCut = 1; }

void CommandSetEffectSpeed() { effectSpeed = EvalNumExpr(); }

void CommandGetEffectSpeed() {
  int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kGetEffectSpeedOperand);
  StoreClamped(var, effectSpeed);
}

const CommandBinding kEffectCommands[] = {
    {"effect", CommandEffect},
    {"effectblank", CommandEffectBlank},
    {"effectcut", CommandEffectCut},
    {"seteffectspeed", CommandSetEffectSpeed},
    {"geteffectspeed", CommandGetEffectSpeed},
};

}  // namespace

extern const CommandBindings effectCommands = kEffectCommands;
