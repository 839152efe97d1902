// The layer slots and every call into layer plug-ins: binding, Initialize
// and Finalize rounds, timer turns, drawing, and `layermessage`.
#include "graphics/layer_plugins.h"

#include <cstdlib>
#include <cstring>

#include "core/dll_cache.h"
#include "core/error_captions.h"
#include "core/main_window.h"
#include "core/plugin_results.h"
#include "graphics/dirty_rect.h"
#include "graphics/layer_state.h"
#include "graphics/texts.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/script_buffer.h"

namespace {

// Longest DLL name; a longer one names no library (it is never cut short).
constexpr size_t kDllNameLimit = 255;

// Set by a Finalize round, cleared by an Initialize round.
bool layersFinalized = false;

template <typename Proc>
Proc Lookup(const std::string& dll, const char* entry) {
  // An empty name would open the engine itself, so it names no library.
  if (dll.empty() || dll.size() > kDllNameLimit) return nullptr;
  return reinterpret_cast<Proc>(GetPluginProc(dll.c_str(), entry));
}

void CommandSetLayer() {
  const int32_t n = EvalNumExpr();
  if (n < 0 || n >= kLayerSlotCount) ReportError(kCaptionError, kBadLayerNumber);
  ExpectComma();
  const int32_t interval = EvalNumExpr();
  ExpectComma();
  std::string text;
  ReadStringExpr(text);
  LayerSlot& slot = layerSlots[n];
  slot.interval = interval;
  const size_t slash = text.find('/');
  const std::string dll = text.substr(0, slash);
  slot.parameters = slash == std::string::npos ? std::string() : text.substr(slash + 1);
  slot.Initialize = Lookup<OmbrLayerInitializeProc>(dll, "Initialize");
  slot.Finalize = Lookup<OmbrLayerFinalizeProc>(dll, "Finalize");
  slot.Draw = Lookup<OmbrLayerDrawProc>(dll, "Draw");
  slot.Timer = Lookup<OmbrLayerTimerProc>(dll, "Timer");
  slot.Message = Lookup<OmbrLayerMessageProc>(dll, "Message");
}

void CommandLayerMessage() {
  const int32_t n = EvalNumExpr();
  ExpectComma();
  std::string text;
  ReadStringExpr(text);
  // A number outside the slots names a layer without a Message.
  if (n < 0 || n >= kLayerSlotCount || !layerSlots[n].Message) ReportError(kCaptionError, kNoMessageEntry);
  const int32_t changed = layerSlots[n].Message(text.c_str(), &getretValue, getretString);
  // The reply must end within its buffer whatever the plug-in wrote.
  getretString[kGetretStringSize - 1] = '\0';
  if (changed != 0) AddWholeScreenDirtyRect();
}

const CommandBinding kLayerCommands[] = {
    {"setlayer", CommandSetLayer},
    {"layermessage", CommandLayerMessage},
};

}  // namespace

extern const CommandBindings layerCommands = kLayerCommands;

int LayerSlotOfSprite(int spriteNumber) {
  if (spriteNumber < 0 || spriteNumber >= kSpriteCount) return -1;
  const char* name = spriteNames[spriteNumber];
  if (name[0] != '*' || name[1] < '0' || name[1] > '9') return -1;
  const long slot = std::strtol(name + 1, nullptr, 10);
  return slot < kLayerSlotCount ? static_cast<int>(slot) : -1;
}

void BindLayerPlugin() { CommandSetLayer(); }

void InitializeLayers() {
  layersFinalized = false;
  for (LayerSlot& slot : layerSlots)
    if (slot.Initialize) slot.Initialize(slot.parameters.c_str());
}

void FinalizeLayers() {
  if (layersFinalized) return;
  layersFinalized = true;
  for (LayerSlot& slot : layerSlots)
    if (slot.Finalize) slot.Finalize();
}

bool RunLayerTimers(uint32_t now) {
  bool changed = false;
  for (int n = 0; n < kSpriteCount; ++n) {
    if (!spriteVisible[n]) continue;
    const int s = LayerSlotOfSprite(n);
    if (s < 0) continue;
    LayerSlot& slot = layerSlots[s];
    // Unsigned, as the clock wraps; a second sprite of the slot in the same
    // tick finds lastTime == now and waits for the next turn.
    if (slot.interval == 0 || !(slot.lastTime + static_cast<uint32_t>(slot.interval) < now)) continue;
    slot.lastTime = now;
    if (slot.Timer && slot.Timer() != 0) {
      AddWholeScreenDirtyRect();
      changed = true;
    }
  }
  return changed;
}

bool DrawLayerPlugin(int slot, uint8_t* newSurfaceBits, int left, int top, int right, int bottom) {
  if (slot < 0 || slot >= kLayerSlotCount || !layerSlots[slot].Draw) return false;
  OmbrelRect rect{left, top, right, bottom};
  layerSlots[slot].Draw(newSurfaceBits, &rect);
  return true;
}
