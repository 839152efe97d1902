// The music and device commands: bgm and its kin, loopbgm, the music
// volumes and ducking, wave, play and stop, and the CD's fade and volume.
#include <cstdlib>
#include <string>

#include "core/error_captions.h"
#include "core/input_flags.h"
#include "interpreter/command_table.h"
#include "interpreter/expressions.h"
#include "interpreter/filled_text.h"
#include "interpreter/script_buffer.h"
#include "interpreter/texts.h"
#include "interpreter/variable_targets.h"
#include "media/music.h"
#include "media/texts.h"

namespace {

// Each getter's syntax-error text is built at compile time from the shared first-operand message
// and the command's own name.
constexpr const char* kGetBgmVolNeedsVar = FilledText<kFirstOperandNumVar, "getbgmvol">;
constexpr const char* kGetCdVolNeedsVar = FilledText<kFirstOperandNumVar, "getcdvol">;

// An empty result is what the play commands read as a request to stop.
std::string ReadName() {
  std::string name;
  ReadStringExpr(name);
  return name;
}

// An empty name stops the music and leaves bgmKeptForSaves as it was; only a start stores
// keptForSaves. The looped form goes through PlayBgmCommand, so its name may carry a "(seconds)"
// start offset, while the one-shot form plays the name as given from the start.
void PlayOrStopBgm(int loop, int keptForSaves) {
  const std::string name = ReadName();
  if (name.empty()) {
    musicPlayer.StopBgm();
    return;
  }
  musicPlayer.bgmKeptForSaves = keptForSaves;
  if (loop) musicPlayer.PlayBgmCommand(name, 1);
  else musicPlayer.PlayBgm(name, 0, 0.0, 0);
}

void CommandBgm() { PlayOrStopBgm(1, 1); }
void CommandMp3() { PlayOrStopBgm(0, 0); }
void CommandMp3save() { PlayOrStopBgm(0, 1); }
void CommandBgmstop() { musicPlayer.StopBgm(); }
void CommandBgmfadeout() { musicPlayer.bgmFadeOutMs = EvalNumExpr(); }
void CommandBgmfadein() { musicPlayer.SetBgmFadeIn(EvalNumExpr()); }

void CommandLoopbgm() {
  // Both operands are read before the empty check, so the comma and the loop name are consumed
  // even when the pair is only being stopped.
  const std::string intro = ReadName();
  ExpectComma();
  const std::string loop = ReadName();
  if (intro.empty()) {
    musicPlayer.StopLoopBgm();
    return;
  }
  musicPlayer.bgmKeptForSaves = 1;
  musicPlayer.PlayLoopBgm(intro, loop);
}

void CommandLoopbgmstop() { musicPlayer.StopLoopBgm(); }
void CommandBgmdownmode() {
  // The wake is needed so that a sound thread resting for want of work notices that ducking is now
  // on.
  musicPlayer.bgmDuckOn = EvalNumExpr();
  WakeSoundThread();
}

// The value is stored before it is checked, as the volume commands do.
void CommandBgmvol() {
  // The script gives a level and the player keeps an attenuation, so bgmvol 30 stores 70; an
  // out-of-range value is reported but still applied.
  const int32_t attenuation = 100 - EvalNumExpr();
  musicPlayer.bgmVolume = attenuation;
  if (attenuation < 0 || attenuation > 100) ReportError(kVolumeRangeCaption, kCaptionError);
  musicPlayer.SetBgmVolume(attenuation);
  // Loaded after SetBgmVolume, so the user volume takes whatever bgmVolume holds once that call
  // returns.
  musicPlayer.bgmUserVolume = musicPlayer.bgmVolume.load();
}

void CommandGetbgmvol() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kGetBgmVolNeedsVar);
  // Converts back to a level: an attenuation of 70 reads as 30.
  StoreClamped(target, 100 - musicPlayer.BgmVolume());
}

void CommandWave() {
  // The flag is cleared on every call, a stop included.
  inputFlags.waveIsVoice = 0;
  const std::string name = ReadName();
  if (name.empty()) musicPlayer.StopMciWaveFile();
  else musicPlayer.PlayWaveMci(name, 0);
}

void CommandWaveloop() {
  inputFlags.waveIsVoice = 0;
  musicPlayer.PlayWaveMci(ReadName(), 1);
}

void CommandWavestop() { musicPlayer.StopMciWaveFile(); }

void PlayDeviceFile(int loop) {
  const std::string name = ReadName();
  // A leading '*' selects a CD track, so "*3" plays track 3. atoi reads non-numeric text as 0. Any
  // other name, the empty one included, goes to the MIDI player.
  if (!name.empty() && name[0] == '*') musicPlayer.PlayCdTrack(std::atoi(name.c_str() + 1), loop);
  else musicPlayer.PlayMidiFile(name, loop);
}

void CommandPlay() { PlayDeviceFile(1); }
void CommandPlayonce() { PlayDeviceFile(0); }

void CommandPlaystop() {
  musicPlayer.StopCd();
  musicPlayer.StopMidi();
}

void CommandStop() {
  musicPlayer.StopCd();
  musicPlayer.StopMidi();
  musicPlayer.StopMciWaveFile();
  musicPlayer.StopBgm();
}

// Only stores the length; nothing fades here.
void CommandCdfadeout() { musicPlayer.cdFadeOutMs = EvalNumExpr(); }

void CommandGetcdvol() {
  const int32_t target = ReadNumVarTarget(kCaptionSyntaxError, kGetCdVolNeedsVar);
  StoreClamped(target, musicPlayer.GetCdMixerVolume());
}

void CommandSetcdvol() { musicPlayer.SetCdMixerVolume(EvalNumExpr()); }
// -1 marks "no restore volume", so setting -1 here has the same effect as resetcdrestorevol.
void CommandSetcdrestorevol() { musicPlayer.cdRestoreVolume = EvalNumExpr(); }
void CommandResetcdrestorevol() { musicPlayer.cdRestoreVolume = -1; }

void CommandRestorecdvol() {
  // With no restore volume stored, the CD volume is left unchanged.
  if (musicPlayer.cdRestoreVolume != -1) musicPlayer.SetCdMixerVolume(musicPlayer.cdRestoreVolume);
}

// Several script names share one handler, so the old mp3 names and the bgm names behave
// identically.
const CommandBinding kMusicCommands[] = {
    {"bgm", CommandBgm},
    {"mp3loop", CommandBgm},
    {"mp3", CommandMp3},
    {"bgmonce", CommandMp3},
    {"mp3save", CommandMp3save},
    {"bgmsave", CommandMp3save},
    {"bgmstop", CommandBgmstop},
    {"mp3stop", CommandBgmstop},
    {"bgmfadeout", CommandBgmfadeout},
    {"mp3fadeout", CommandBgmfadeout},
    {"bgmfadein", CommandBgmfadein},
    {"mp3fadein", CommandBgmfadein},
    {"loopbgm", CommandLoopbgm},
    {"loopbgmstop", CommandLoopbgmstop},
    {"bgmdownmode", CommandBgmdownmode},
    {"bgmvol", CommandBgmvol},
    {"mp3vol", CommandBgmvol},
    {"defbgmvol", CommandBgmvol},
    {"defmp3vol", CommandBgmvol},
    {"getbgmvol", CommandGetbgmvol},
    {"getmp3vol", CommandGetbgmvol},
    {"wave", CommandWave},
    {"waveloop", CommandWaveloop},
    {"wavestop", CommandWavestop},
    {"play", CommandPlay},
    {"playonce", CommandPlayonce},
    {"playstop", CommandPlaystop},
    {"stop", CommandStop},
    {"cdfadeout", CommandCdfadeout},
    {"getcdvol", CommandGetcdvol},
    {"setcdvol", CommandSetcdvol},
    {"setcdrestorevol", CommandSetcdrestorevol},
    {"resetcdrestorevol", CommandResetcdrestorevol},
    {"restorecdvol", CommandRestorecdvol},
};

}  // namespace

// The table stays private to this file; only this handle to it is visible elsewhere.
extern const CommandBindings musicCommands = kMusicCommands;
