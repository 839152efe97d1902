// What the FFmpeg sound decoders (music streams, movie sound) accept of a
// stream and of its frames. Include after FFmpeg's own headers.
#pragma once

#include "platform/audio.h"

namespace platform::audio {

// Highest source rate decoded: resampling costs time in proportion to it, no
// recording goes higher, and a damaged header that claims more (a fuzzed one
// asked for 1.4 GHz) would stall the decoder.
inline constexpr int kMaxDecodedRate = 768000;

// Below the mixer's lowest rate nothing can play the sound, and resampling
// from it would turn each source sample into hundreds of output frames (a
// 4 KB file at 1 Hz into most of a gigabyte).
inline bool DecodableRate(int rate) {
  return rate >= static_cast<int>(kMinBufferRate) && rate <= kMaxDecodedRate;
}

// The resampler is set up for the stream's first format: a frame in another
// (a mid-stream change) is skipped rather than read with the wrong layout.
inline bool InStreamFormat(const AVFrame& frame, const AVCodecContext& codec) {
  return frame.ch_layout.nb_channels == codec.ch_layout.nb_channels && frame.sample_rate == codec.sample_rate &&
         frame.format == codec.sample_fmt;
}

}  // namespace platform::audio
