// The effect commands of the script: table rows, the pause after effects,
// the skip cut and the player's effect speed.
#include <string>

#include "core/error_captions.h"
#include "graphics/effects.h"
#include "graphics/texts.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"

namespace {

// This is the operand text shown when geteffectspeed is not given a numeric variable.
constexpr const char* kGetEffectSpeedOperand = FilledText<kFirstOperandNumVar, "geteffectspeed">;

// Rows 0 and 1 are fixed: nothing, and the cut.
constexpr int32_t kFirstDefinableRow = 2;

// Only these two types read a third operand, the mask text. AdjustEffect turns them into
// kMissingMask when the mask is absent.
bool TakesMask(int32_t type) { return type == 15 || type == 18; }

void CommandEffect() {
  int32_t row = EvalNumExpr();
  // Rows 0, 1 and anything from kEffectCount up are rejected.
  if (row < kFirstDefinableRow || row >= kEffectCount) ReportError(kCaptionParameterError, kEffectRowRange);
  ExpectComma();
  int32_t type = EvalNumExpr();
  effectTypes[row] = type;
  // Type 1 is the cut and takes no duration, so the command ends after the type.
  if (type == 1) return;
  ExpectComma();
  effectDurations[row] = EvalNumExpr();
  // Other types stop after the duration. Their effectMasks entry is left as it was.
  if (!TakesMask(type)) return;
  ExpectComma();
  std::string mask;
  ReadStringExpr(mask);
  // effectMasks[row] is pointed at the row's own String after the text is stored there, and
  // ParseAndPlayEffect reads it from there.
  effectMaskStrings[row].Assign(mask.c_str());
  effectMasks[row] = effectMaskStrings[row].c_str();
}

void CommandEffectBlank() { effectBlank = EvalNumExpr(); }

// This only ever sets the switch; nothing in these commands clears it.
void CommandEffectCut() { effectCut = 1; }

void CommandSetEffectSpeed() { effectSpeed = EvalNumExpr(); }

void CommandGetEffectSpeed() {
  int32_t var = ReadNumVarTarget(kCaptionSyntaxError, kGetEffectSpeedOperand);
  // The current speed is stored into the named variable through StoreClamped.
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
