// The sound-channel commands: dwave and its kin, the voice and effect
// volumes with their getters, chvol, dsound, the decoder plug-in rows and
// the loader switches.
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "graphics/image_load_settings.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "media/dwave.h"
#include "media/ogg_player.h"
#include "media/sound_channels.h"
#include "media/sound_services.h"
#include "media/texts.h"

namespace {

constexpr const char* kVolumeRangeMessage = kCaptionError;
constexpr const char* kGetVoiceVolNeedsVar = FilledText<kFirstOperandNumVar, "getvoicevol">;
constexpr const char* kGetSeVolNeedsVar = FilledText<kFirstOperandNumVar, "getsevol">;
// A chvol volume of -1 stops the channel instead of setting a volume.
constexpr int32_t kStopVolume = -1;

// Stores 100 - v, then checks it: the value stays even when it is refused.
void StoreVolume(int32_t* target, int32_t scriptVolume) {
  *target = 100 - scriptVolume;
  // The check follows the store: script 120 stores -20 and is reported, and script -5 stores 105
  // the same way.
  if (*target < 0 || *target > 100) ReportError(kVolumeRangeCaption, kVolumeRangeMessage);
}

// Channels 1 to `lastChannel` take the effect volume; sevol stops at the last effect channel,
// defsevol reaches kLoopBgmChannel.
void SetEffectVolume(int lastChannel) {
  StoreVolume(&seVolume, EvalNumExpr());
  for (int channel = 1; channel <= lastChannel; ++channel) ApplyChannelVolume(channel, seVolume);
}

// Operands are read in script order: the channel, a comma, then the name expression.
void ReadChannelAndName(int32_t* channel, std::string& name) {
  *channel = EvalNumExpr();
  ExpectComma();
  ReadStringExpr(name);
}

// An empty name stops the channel rather than playing anything.
void PlayOrStop(int loop) {
  int32_t channel;
  std::string name;
  ReadChannelAndName(&channel, name);
  if (name.empty()) StopDwave(channel);
  else PlayDwave(channel, name, loop);
}

void CommandDwave() { PlayOrStop(0); }

void CommandDwaveloop() {
  // The voice flag is cleared before a looped play.
  inputFlags.waveIsVoice = 0;
  PlayOrStop(1);
}

// Loads without playing; dwaveplay or dwaveplayloop starts it later.
void CommandDwaveload() {
  int32_t channel;
  std::string name;
  ReadChannelAndName(&channel, name);
  if (name.empty()) StopDwave(channel);
  else LoadDwave(channel, name);
}

void CommandDwaveplay() { PlayLoadedChannel(EvalNumExpr(), 0); }
void CommandDwaveplayloop() { PlayLoadedChannel(EvalNumExpr(), 1); }
void CommandDwavestop() { StopDwave(EvalNumExpr()); }

void CommandChvol() {
  const int32_t channel = EvalNumExpr();
  ExpectComma();
  const int32_t volume = EvalNumExpr();
  // The stop runs before the channel is checked for validity.
  if (volume == kStopVolume) {
    StopDwave(channel);
    return;
  }
  // Example: volume 80 gives -500 millibels to an Ogg player slot, or attenuation 20 to a sound
  // channel.
  if (!ValidChannel(channel)) return;
  // The player's own rule: 0 is silence, else -25 per step below 100.
  if (oggPlayerLoaded && oggPlayerChannels[channel]) ogg_player::Volume(channel, volume == 0 ? -10000 : -25 * (100 - volume));
  else soundChannels.SetChannelVolume(channel, 100 - volume);
}

void CommandVoicevol() {
  StoreVolume(&voiceVolume, EvalNumExpr());
  ApplyChannelVolume(kVoiceChannel, voiceVolume);
}

void CommandGetvoicevol() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kGetVoiceVolNeedsVar);
  // The stored attenuation becomes a script volume again: 30 reads back as 70.
  StoreClamped(target, 100 - voiceVolume);
}

void CommandSevol() { SetEffectVolume(kLastEffectChannel); }
void CommandDefsevol() { SetEffectVolume(kLoopBgmChannel); }

void CommandGetsevol() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kGetSeVolNeedsVar);
  StoreClamped(target, 100 - seVolume);
}

// A second dsound returns early and changes nothing.
void CommandDsound() { soundChannels.InitDirectSound(); }

void CommandSoundpressplgin() {
  std::string row;
  ReadStringExpr(row);
  AddSoundPluginRow(row);
}

void CommandNoloaderror() { noLoadError = 1; }
void CommandNodv() { noDirectVoice = 1; }
void CommandModeWaveDemo() { waveDemoMode = 1; }
// The body is empty; the table binds both voltest and swf to it.
void CommandVoltest() {}

// The script's command names mapped to their handlers; voicevol and defvoicevol share one handler.
const CommandBinding kSoundChannelCommands[] = {
    {"dwave", CommandDwave},
    {"dwaveloop", CommandDwaveloop},
    {"dwaveload", CommandDwaveload},
    {"dwaveplay", CommandDwaveplay},
    {"dwaveplayloop", CommandDwaveplayloop},
    {"dwavestop", CommandDwavestop},
    {"chvol", CommandChvol},
    {"voicevol", CommandVoicevol},
    {"defvoicevol", CommandVoicevol},
    {"getvoicevol", CommandGetvoicevol},
    {"sevol", CommandSevol},
    {"defsevol", CommandDefsevol},
    {"getsevol", CommandGetsevol},
    {"dsound", CommandDsound},
    {"soundpressplgin", CommandSoundpressplgin},
    {"noloaderror", CommandNoloaderror},
    {"nodv", CommandNodv},
    {"mode_wave_demo", CommandModeWaveDemo},
    {"voltest", CommandVoltest},
    {"swf", CommandVoltest},
};

}  // namespace

extern const CommandBindings soundChannelCommands = kSoundChannelCommands;
