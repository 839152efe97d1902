// The channel state machine in-process: reaping by the timer (not channel
// 197), a reaped channel playing nothing, a second InitDirectSound, a
// channel marked playing without a sound, and the Ogg player's loop start.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "media/ogg_player.h"
#include "media/sound_channels.h"
#include "tests/media/sound_fixtures.h"
#include "tests/support/game_folder.h"

namespace {

std::vector<int16_t> Mix(size_t frames) {
  std::vector<int16_t> out(frames * 2);
  platform::audio::MixOutput(out.data(), frames);
  return out;
}

// A WAVE file of 16-bit mono samples at 44100 Hz, written by sox from raw.
void WriteWave(const test_support::GameFolder& game, const char* name, const std::vector<int16_t>& samples) {
  game.Write("raw.bin", std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2));
  ASSERT_TRUE(sound_fixtures::Run("sox -t raw -r 44100 -e signed -b 16 -c 1 -L '" + game.PathOf("raw.bin") +
                                  "' '" + game.PathOf(name) + "'"));
}

TEST(SoundChannelsTest, TheTimerReapsEndedOneShotsButNotChannel197) {
  test_support::ScopedGameFolder game;
  WriteWave(game, "a.wav", {100, 200, 300});
  ASSERT_EQ(soundChannels.InitDirectSound(), 1);
  soundChannels.SetChannelVolume(5, 40);
  EXPECT_EQ(soundChannels.InitDirectSound(), 1);
  EXPECT_EQ(soundChannels.attenuation[5], 40);
  for (int channel : {3, 197}) {
    ASSERT_EQ(soundChannels.LoadChannelFromFile(channel, "a.wav"), 1);
    soundChannels.PlayChannel(channel, 0);
  }
  EXPECT_EQ(soundChannels.IsOneShotChannelPlaying(3), 1);
  EXPECT_EQ(Mix(4), (std::vector<int16_t>{200, 200, 400, 400, 600, 600, 0, 0}));
  ServiceSoundTimer();
  EXPECT_EQ(soundChannels.loaded[3], 0);
  EXPECT_EQ(soundChannels.playing[3], 0);
  EXPECT_EQ(soundChannels.loaded[197], 1);
  // Played again without a load: marked playing, silent, and counted as
  // ended at once so that no wait hangs on it.
  soundChannels.PlayChannel(3, 0);
  EXPECT_EQ(soundChannels.playing[3], 1);
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_EQ(soundChannels.IsOneShotChannelPlaying(3), 0);
  EXPECT_EQ(soundChannels.playing[3], 0);
  // Looping channels keep their sound; StopLoopingChannels ends them.
  ASSERT_EQ(soundChannels.LoadChannelFromFile(4, "a.wav"), 1);
  soundChannels.PlayChannel(4, 1);
  Mix(10);
  ServiceSoundTimer();
  EXPECT_EQ(soundChannels.loaded[4], 1);
  soundChannels.StopLoopingChannels();
  EXPECT_EQ(soundChannels.loaded[4], 0);
  soundChannels.ReleaseSoundChannels();
  EXPECT_EQ(soundChannels.initialised, 0);
  EXPECT_EQ(soundChannels.loaded[197], 0);
}

TEST(SoundChannelsTest, TheOggPlayerLoopsBackToItsStartPosition) {
  test_support::ScopedGameFolder game;
  std::vector<int16_t> ramp(44100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(i % 2 ? 8000 : -8000);
  WriteWave(game, "ramp.wav", ramp);
  ASSERT_TRUE(sound_fixtures::Run("cd '" + game.Path() + "' && sox ramp.wav ramp.ogg"));
  ASSERT_EQ(soundChannels.InitDirectSound(), 1);
  ogg_player::Initialize();
  EXPECT_FALSE(ogg_player::Open(1, "ramp.wav", false));
  ASSERT_TRUE(ogg_player::Open(1, "ramp.ogg", false));
  ogg_player::Play2(1, 0.5);
  EXPECT_TRUE(ogg_player::IsPlaying(1));
  // Past the end it goes on from 0.5 s: after 0.5 s + 0.5 s it still sounds.
  Mix(44100 + 100);
  EXPECT_TRUE(ogg_player::IsPlaying(1));
  ogg_player::Play(1, false);
  Mix(44100 + 100);
  EXPECT_FALSE(ogg_player::IsPlaying(1));
  ogg_player::Finalize();
  ogg_player::Close(1);  // harmless after Finalize
  EXPECT_FALSE(ogg_player::Open(1, "ramp.ogg", false));
  soundChannels.ReleaseSoundChannels();
}

}  // namespace
