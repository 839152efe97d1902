// PlayDwave, LoadDwave and their kin: where a named sound is found (disk,
// archives, plug-in), which back end plays it, and the load errors.
#include "media/dwave.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "archive/archive_lookup.h"
#include "archive/extraction.h"
#include "archive/temp_copy.h"
#include "core/dll_cache.h"
#include "core/error_captions.h"
#include "core/input_flags.h"
#include "core/main_window.h"
#include "graphics/image_load_settings.h"
#include "graphics/texts.h"
#include "media/music.h"
#include "media/ogg_player.h"
#include "media/sound_channels.h"
#include "media/texts.h"
#include "platform/files.h"

namespace {

constexpr const char* kCannotOpen = kCannotOpenFile;
constexpr const char* kPluginOutputName = "Ombrtmp.wav";
constexpr const char* kExpandEntry = "expand";

using ExpandProc = int (*)(const char* source, const char* destination);

int32_t VolumeOf(int channel) { return channel == kVoiceChannel ? voiceVolume : seVolume; }

std::string LowerCase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string ExtensionOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : LowerCase(path.substr(dot + 1));
}

// The file a load reads: a script name, or a temporary host file that is
// deleted on every way out.
struct SoundSource {
  std::string path;
  bool temporary = false;
  ~SoundSource() { Drop(); }
  void Drop() {
    if (temporary) RemoveTempCopy(path);
    temporary = false;
  }
};

}  // namespace

bool OpenInOggPlayer(int channel, const std::string& name) {
  if (!oggPlayerLoaded) return false;
  if (platform::FileExists(name)) return ogg_player::Open(channel, name, false);
  ArchiveEntryLocation found;
  if (FindArchiveEntry(name, &found) < 0) return false;
  SoundSource copy{name};
  copy.temporary = ExtractToTempFile(copy.path) == 1;
  return copy.temporary && ogg_player::Open(channel, copy.path, true);
}

namespace {

enum class Found { kYes, kMissing, kSilentFailure };

// Finds the file and turns it into something the loader reads: extracted
// when it is not on disk, expanded by its plug-in unless its extension is
// one of `direct`.
Found PrepareSource(const std::string& name, bool allowOgg, SoundSource& source) {
  source.path = name;
  if (!platform::FileExists(name)) {
    if (ExtractToTempFile(source.path) != 1) return Found::kMissing;
    source.temporary = true;
  }
  const std::string extension = ExtensionOf(source.path);
  if (extension == "wav" || (allowOgg && extension == "ogg")) return Found::kYes;
  for (const std::string& row : soundPlugins) {
    const size_t bar = row.find('|');
    if (row.substr(bar + 1) != extension) continue;
    auto expand = reinterpret_cast<ExpandProc>(GetPluginProc(row.substr(0, bar).c_str(), kExpandEntry));
    if (!expand) return Found::kSilentFailure;
    std::string input = source.path;
    if (!source.temporary) input = platform::ResolveExistingFile(name).value_or(name);
    const std::string output = std::string(tempDirPath) + kPluginOutputName;
    expand(input.c_str(), output.c_str());
    source.Drop();
    source.path = output;
    source.temporary = true;
    return Found::kYes;
  }
  source.Drop();
  return Found::kMissing;
}

void StopEither(int channel) {
  if (oggPlayerLoaded && oggPlayerChannels[channel]) {
    ogg_player::Close(channel);
    oggPlayerChannels[channel] = 0;
  } else {
    soundChannels.StopChannel(channel);
  }
}

bool Skipped(const std::string& name) {
  return name.empty() || !soundEnabled || (inputFlags.skipMode && !waveDemoMode);
}

// Loads through the channel path; false on a silent failure.
int LoadIntoChannel(int channel, const std::string& name, bool allowOgg, bool silenced, bool* loadedOut) {
  *loadedOut = false;
  SoundSource source;
  switch (PrepareSource(name, allowOgg, source)) {
    case Found::kMissing:
      if (silenced) return 1;
      ReportErrorFormat(kCaptionLoadError, kCannotOpen, name.c_str());
    case Found::kSilentFailure:
      return 0;
    case Found::kYes:
      break;
  }
  if (!soundChannels.LoadChannelFromFile(channel, source.path.c_str(), source.temporary)) return 0;
  *loadedOut = true;
  return 1;
}

}  // namespace

bool ValidChannel(int channel) {
  if (IsSoundChannel(channel)) return true;
  std::fprintf(stderr, "ombrel: sound channel %d is out of range; ignored\n", channel);
  return false;
}

int StopDwave(int channel) {
  if (ValidChannel(channel)) StopEither(channel);
  return 1;
}

int PlayDwave(int channel, const std::string& name, int loop) {
  if (!ValidChannel(channel)) return 1;
  StopEither(channel);
  if (Skipped(name)) return 1;
  if (OpenInOggPlayer(channel, name)) {
    oggPlayerChannels[channel] = 1;
    ogg_player::Volume(channel, MillibelsOfAttenuation(VolumeOf(channel)));
    ogg_player::Play(channel, loop != 0);
    soundChannels.loop[channel] = loop;
    return 1;
  }
  bool loaded = false;
  const int result = LoadIntoChannel(channel, name, true, noLoadError || noDirectVoice, &loaded);
  if (loaded) soundChannels.PlayChannel(channel, loop);
  return result;
}

int LoadDwave(int channel, const std::string& name) {
  if (!ValidChannel(channel)) return 1;
  StopEither(channel);
  if (Skipped(name)) return 1;
  if (OpenInOggPlayer(channel, name)) {
    oggPlayerChannels[channel] = 1;
    return 1;
  }
  bool loaded = false;
  return LoadIntoChannel(channel, name, false, noLoadError, &loaded);
}

int PlayLoadedChannel(int channel, int loop) {
  if (!ValidChannel(channel)) return 1;
  if (oggPlayerLoaded && oggPlayerChannels[channel]) {
    ogg_player::Volume(channel, MillibelsOfAttenuation(VolumeOf(channel)));
    ogg_player::Play(channel, loop != 0);
    soundChannels.loop[channel] = loop;
  } else {
    soundChannels.PlayChannel(channel, loop);
  }
  return 1;
}

void PlaySystemSound(const std::string& name, int loop) {
  // Without the channels the interface sound belongs to the waveaudio
  // device, which stays silent until it exists.
  if (soundChannels.initialised) PlayDwave(kSystemSoundChannel, name, loop);
}

void PlaySystemSoundIfSet(std::string_view name) {
  if (!name.empty()) PlaySystemSound(std::string(name), 0);
}

void PlayVoiceDwave(const char* path) { PlayDwave(kVoiceChannel, path, 0); }

int IsVoicePlaying() {
  // Every route is asked, so each one's end bookkeeping runs on every call.
  const bool wave = musicPlayer.IsOneShotWavePlaying() == 1;
  const bool music = musicPlayer.VoiceOnBgmSounding();
  const bool channel = oggPlayerLoaded && oggPlayerChannels[kVoiceChannel]
                           ? ogg_player::IsPlaying(kVoiceChannel)
                           : soundChannels.IsOneShotChannelPlaying(kVoiceChannel) == 1;
  return wave || music || channel ? 1 : 0;
}

void AddSoundPluginRow(const std::string& row) {
  if (static_cast<int>(soundPlugins.size()) >= kMaxSoundPlugins) ReportError(kCaptionError, kTooManyPlugins);
  // A row without its bar can match no extension; it is not kept.
  if (row.find('|') == std::string::npos) return;
  soundPlugins.push_back(LowerCase(row));
}
