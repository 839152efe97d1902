// Layer plug-ins: 32 slots bound to shared objects by `setlayer`, drawn in
// the place of the sprites named "*n", ticked by the animation tick and
// told of the script's messages.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ombrel_plugin_abi.h"

constexpr int kLayerSlotCount = 32;

struct LayerSlot {
  int32_t interval = 0;   // ms between Timer calls; 0 = none
  uint32_t lastTime = 0;  // clock of the last timer turn
  OmbrLayerInitializeProc Initialize = nullptr;
  OmbrLayerFinalizeProc Finalize = nullptr;
  OmbrLayerTimerProc Timer = nullptr;
  OmbrLayerDrawProc Draw = nullptr;
  OmbrLayerMessageProc Message = nullptr;
  std::string parameters;  // the text after the '/' of the setlayer operand
};
extern LayerSlot layerSlots[kLayerSlotCount];

// The slot a numbered sprite's name "*n" names, or -1 (not a layer sprite,
// no digits, or a number outside the slots).
int LayerSlotOfSprite(int spriteNumber);

// `setlayer`, at the script cursor.
void BindLayerPlugin();
// Every slot's Initialize, slot 0 first (at `game`).
void InitializeLayers();
// Every slot's Finalize, slot 0 first; once until the layers are
// initialised again, so an error raised while finalising cannot repeat it.
void FinalizeLayers();
// The layers' turn in the animation tick AdvanceAnimations, with the tick's
// clock: true when a Timer reported a change (the whole screen is then
// pending).
bool RunLayerTimers(uint32_t now);
// The compositor's call in the layer sprite's place; false when the slot
// draws nothing.
bool DrawLayerPlugin(int slot, uint8_t* newSurfaceBits, int left, int top, int right, int bottom);
