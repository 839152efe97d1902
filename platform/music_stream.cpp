// The music stream over FFmpeg: the file's bytes are read from memory, its
// best audio stream decoded and resampled to 44100 Hz 16-bit stereo by a
// decoder thread into a one-second ring that the mixer drains. The headless
// output waits for the decoder, so every run hears the same frames; the real
// device plays silence for a late decoder rather than blocking. Looped music
// goes round inside the stream: the last sample is followed by the first,
// through the same resampler, with no gap and no new decoder.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/audio_device.h"
#include "platform/audio_sources.h"
#include "platform/ffmpeg_input.h"
#include "platform/ffmpeg_sound_format.h"
#include "platform/music_playback.h"
#include "platform/worker_clock.h"

namespace platform::music {
namespace {

constexpr size_t kRingFrames = audio::kOutputRate;  // one second
// A decoder that has filled the ring sleeps until the mixer has taken this
// much of it (about two wake-ups a second instead of one a period).
constexpr size_t kRefillFrames = kRingFrames / 2;
constexpr size_t kMaxInputBytes = size_t{1} << 30;
// Looped music whose decoder cannot go back to its first sample exactly is
// kept whole when its first pass is no longer than this, and then loops from
// memory; a longer one opens its input again at each end.
constexpr size_t kMaxKeptSamples = size_t{10} * audio::kOutputRate * 2;

// A looped pass shorter than a second (and than this in decoded bytes) goes
// round from memory; a longer one goes back in its input at each end, which
// then costs at most a seek or an open a second.
constexpr size_t kMaxReplayedBytes = size_t{8} << 20;

std::atomic<long> decoderOpens{0};

// The decoded samples of a short first pass in the decoder's own format, fed
// to the resampler again in place of a seek: it carries on across each join
// as it would after one, and a pass of a few samples costs no seek, demuxing
// or decoding each time round.
class KeptPass {
 public:
  // Adds a frame of the pass; false once the pass reaches `maxFrames` or the
  // byte limit, when nothing more is worth keeping.
  bool Add(const AVFrame& frame, long maxFrames) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const size_t planeFrameBytes =
        static_cast<size_t>(av_get_bytes_per_sample(format)) * (planar ? 1 : frame.ch_layout.nb_channels);
    planes_.resize(planar ? frame.ch_layout.nb_channels : 1);
    frames_ += frame.nb_samples;
    const size_t bytes = planeFrameBytes * static_cast<size_t>(frame.nb_samples);
    const size_t keptBytes = (planes_[0].size() + bytes) * planes_.size();
    if (planeFrameBytes == 0 || frames_ >= maxFrames || keptBytes > kMaxReplayedBytes) return false;
    for (size_t p = 0; p < planes_.size(); ++p)
      planes_[p].insert(planes_[p].end(), frame.extended_data[p], frame.extended_data[p] + bytes);
    return true;
  }

  // The pass made whole passes end to end up to `minFrames`, so that a pass
  // of a few samples goes to the resampler in runs rather than one by one.
  void Repeat(long minFrames) {
    const size_t passBytes = planes_[0].size();
    const long copies = std::clamp((minFrames + frames_ - 1) / frames_, 1L,
                                   static_cast<long>(kMaxReplayedBytes / (passBytes * planes_.size())));
    for (auto& plane : planes_) {
      plane.resize(passBytes * copies);
      for (long c = 1; c < copies; ++c) std::copy_n(plane.begin(), passBytes, plane.begin() + passBytes * c);
    }
    frames_ *= copies;
    for (auto& plane : planes_) pointers_.push_back(plane.data());
  }

  uint8_t** Data() { return pointers_.data(); }
  int Frames() const { return static_cast<int>(frames_); }

 private:
  std::vector<std::vector<uint8_t>> planes_;
  std::vector<uint8_t*> pointers_;
  long frames_ = 0;
};

// One opened file: demuxer over memory, decoder, resampler to the output.
class Decoder {
 public:
  ~Decoder() {
    swr_free(&swr_);
    avcodec_free_context(&codec_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
  }

  bool Open(std::shared_ptr<ffmpeg::InputBytes> input) {
    av_log_set_level(AV_LOG_QUIET);
    if (!input) return false;
    input_ = std::move(input);
    if (!OpenInput()) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout in{};  // zeroed: the copy below frees what a custom layout held
    if (codec_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) av_channel_layout_default(&in, codec_->ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &codec_->ch_layout) < 0) return false;
    const int made = swr_alloc_set_opts2(&swr_, &stereo, AV_SAMPLE_FMT_S16, audio::kOutputRate, &in,
                                         codec_->sample_fmt, codec_->sample_rate, 0, nullptr);
    const bool mono = in.nb_channels == 1;
    av_channel_layout_uninit(&in);
    if (made < 0) return false;
    // A mono file sounds at its full level on both sides, as the sound
    // channels play it, rather than folded in at -3 dB as a centre would be.
    static constexpr double kMonoOnBothSides[2] = {1.0, 1.0};
    if (mono && swr_set_matrix(swr_, kMonoOnBothSides, 1) < 0) return false;
    if (swr_init(swr_) < 0) return false;
    // The codec's own figures may change with a later frame (or after a seek);
    // the resampler keeps these, so frames are checked against them.
    swrChannels_ = codec_->ch_layout.nb_channels;
    swrRate_ = codec_->sample_rate;
    swrFormat_ = codec_->sample_fmt;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    return packet_ && frame_;
  }

  // True when a seek to the start gives the first pass's samples again: PCM
  // in any container, MP3 and FLAC in their own (whose demuxers apply the
  // encoder delay again after a seek to 0). Vorbis, Opus and AAC lose or
  // change samples near a seek, and are looped otherwise.
  bool SeeksExactly() const {
    const AVCodecID id = codec_->codec_id;
    const char* demuxer = format_->iformat->name;
    if (id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT) return true;
    if (id == AV_CODEC_ID_MP3) return std::strcmp(demuxer, "mp3") == 0;
    if (id == AV_CODEC_ID_FLAC) return std::strcmp(demuxer, "flac") == 0;
    return false;
  }

  // Appends the next decoded samples (interleaved stereo); false at the end
  // of the data or at an error that ends it. With `rewindAtEnd` the end of a
  // pass that gave any samples starts the next one instead, the resampler
  // carrying on across the join; a short first pass decoded so is kept and
  // replayed from then on.
  bool Next(std::vector<int16_t>& out, bool rewindAtEnd) {
    if (finished_) return false;
    if (keep_ == Keep::kReplaying) {
      if (!rewindAtEnd) return EndPass(out, false);
      Convert(kept_.Data(), kept_.Frames(), out);
      return true;
    }
    for (;;) {
      const int got = avcodec_receive_frame(codec_, frame_);
      if (got == 0) {
        if (frame_->ch_layout.nb_channels == swrChannels_ && frame_->sample_rate == swrRate_ &&
            frame_->format == swrFormat_) {
          if (keep_ == Keep::kKeeping && !(rewindAtEnd && kept_.Add(*frame_, codec_->sample_rate))) {
            keep_ = Keep::kOff;
            kept_ = KeptPass();
          }
          Convert(frame_->extended_data, frame_->nb_samples, out);
          passFrames_ += frame_->nb_samples;
        }
        av_frame_unref(frame_);
        return true;
      }
      if (got != AVERROR(EAGAIN) || draining_) return EndPass(out, rewindAtEnd);
      const int read = av_read_frame(format_.get(), packet_);
      if (read < 0) {
        draining_ = true;
        avcodec_send_packet(codec_, nullptr);
        continue;
      }
      if (packet_->stream_index == stream_) {
        const int sent = avcodec_send_packet(codec_, packet_);
        // A damaged packet is skipped, as players do; other refusals end it.
        if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
          av_packet_unref(packet_);
          return EndPass(out, rewindAtEnd);
        }
      }
      av_packet_unref(packet_);
    }
  }

 private:
  // The demuxer over the bytes and the decoder of its best audio stream.
  bool OpenInput() {
    avcodec_free_context(&codec_);
    format_.reset();
    draining_ = false;
    ++decoderOpens;
    if (ffmpeg::OpenFormat(input_, &format_) < 0) return false;
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || !codec) return false;
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) return false;
    if (avcodec_parameters_to_context(codec_, format_->streams[stream_]->codecpar) < 0) return false;
    if (avcodec_open2(codec_, codec, nullptr) < 0) return false;
    return audio::DecodableRate(codec_->sample_rate) && codec_->ch_layout.nb_channels > 0;
  }

  // Back to the first sample: from the kept copy of a short pass, by a seek
  // where that is exact, else by opening the input again. A pass that gave
  // nothing is not repeated.
  bool Rewind() {
    if (passFrames_ == 0) return false;
    passFrames_ = 0;
    if (keep_ == Keep::kKeeping) {
      keep_ = Keep::kReplaying;
      kept_.Repeat(codec_->sample_rate / 10);
      return true;
    }
    draining_ = false;
    if (SeeksExactly() && avformat_seek_file(format_.get(), -1, INT64_MIN, 0, 0, 0) >= 0) {
      avcodec_flush_buffers(codec_);
      return true;
    }
    const int rate = codec_->sample_rate;
    const AVSampleFormat sampleFormat = codec_->sample_fmt;
    const int channels = codec_->ch_layout.nb_channels;
    // The resampler was made for this stream's format; the same bytes give it again.
    return OpenInput() && codec_->sample_rate == rate && codec_->sample_fmt == sampleFormat &&
           codec_->ch_layout.nb_channels == channels;
  }

  // The end of a pass: the next one starts, or the resampler gives what it
  // still holds and the data is finished. True when `out` gained samples
  // or the next pass began.
  bool EndPass(std::vector<int16_t>& out, bool rewindAtEnd) {
    if (rewindAtEnd && Rewind()) return true;
    Convert(nullptr, 0, out);
    finished_ = true;
    return !out.empty();
  }

  void Convert(uint8_t** data, int samples, std::vector<int16_t>& out) {
    const int room = swr_get_out_samples(swr_, samples);
    if (room <= 0) return;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(room) * 2);
    auto* dst = reinterpret_cast<uint8_t*>(out.data() + at);
    const int made = swr_convert(swr_, &dst, room, const_cast<const uint8_t**>(data), samples);
    out.resize(at + static_cast<size_t>(std::max(made, 0)) * 2);
  }

  std::shared_ptr<ffmpeg::InputBytes> input_;
  ffmpeg::Format format_;
  AVCodecContext* codec_ = nullptr;
  int swrChannels_ = 0;
  int swrRate_ = 0;
  int swrFormat_ = -1;
  SwrContext* swr_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  long passFrames_ = 0;  // decoded in the current pass
  // A looping first pass is kept while it is short, and then replayed.
  enum class Keep { kKeeping, kOff, kReplaying } keep_ = Keep::kKeeping;
  KeptPass kept_;
  bool draining_ = false;
  bool finished_ = false;
};

// The samples of a stream in the order they sound. Looped music goes round
// in the decoder, or, when the decoder cannot go back exactly and the first
// pass is short, in a copy of that pass.
class Samples {
 public:
  Samples(Decoder& decoder, const std::atomic<bool>& looping)
      : decoder_(decoder), looping_(looping), keeping_(looping && !decoder.SeeksExactly()) {}

  // The next run of interleaved stereo samples, valid until the next call;
  // empty at the end.
  std::span<const int16_t> Next() {
    if (fromKept_) return looping_ ? std::span<const int16_t>(kept_) : std::span<const int16_t>();
    do {
      pending_.clear();
      if (keeping_ && kept_.size() > kMaxKeptSamples) {
        keeping_ = false;
        std::vector<int16_t>().swap(kept_);
      }
      if (!decoder_.Next(pending_, looping_ && !keeping_)) {
        if (!keeping_ || !looping_ || kept_.empty()) return {};
        fromKept_ = true;
        return kept_;
      }
      if (keeping_) kept_.insert(kept_.end(), pending_.begin(), pending_.end());
    } while (pending_.empty());
    return pending_;
  }

 private:
  Decoder& decoder_;
  const std::atomic<bool>& looping_;
  std::vector<int16_t> pending_;
  std::vector<int16_t> kept_;
  bool keeping_;
  bool fromKept_ = false;
};

class Stream final : public MixedPlayback {
 public:
  Stream(std::shared_ptr<ffmpeg::InputBytes> input, bool loop) : input_(std::move(input)), looping_(loop) {}
  ~Stream() override {
    Stop();
    EndDecoder();
  }

  bool Start() {
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->Open(input_)) return false;
    std::lock_guard guard(lock_);
    filled_ = head_ = 0;
    ended_ = quit_ = false;
    producedAny_ = false;
    consumedAll_ = false;
    thread_ = std::thread([this, clock = MakeWorkerClock(), d = std::move(decoder)]() mutable {
      Decode(*clock, *d);
      d.reset();
      clock.reset();
    });
    return true;
  }

  void Rewind() override {
    Stop();
    EndDecoder();
    if (!Start()) {
      std::lock_guard guard(lock_);
      ended_ = consumedAll_ = true;
    }
  }

  void EndLoop() override { looping_ = false; }

  Completion Poll() override {
    std::lock_guard guard(lock_);
    if (!consumedAll_) return Completion::kRunning;
    return producedAny_ ? Completion::kCompleted : Completion::kFailed;
  }

  bool MixInto(float* acc, size_t frames) override {
    const float gain = Gain();
    std::unique_lock guard(lock_);
    const bool decoderResting = kRingFrames - filled_ < kRefillFrames;
    size_t done = 0;
    while (done < frames) {
      if (filled_ == 0) {
        if (ended_) {
          if (!consumedAll_) WakeForCompletion();
          consumedAll_ = true;
          return false;
        }
        if (!audio_device::PullsOnDemand()) break;  // late decoder: silence, not a stall
        // A resting decoder may not have heard that the ring emptied.
        wake_.notify_all();
        wake_.wait(guard, [&] { return filled_ > 0 || ended_; });
        continue;
      }
      const size_t run = std::min({frames - done, filled_, kRingFrames - head_});
      const int16_t* src = ring_.data() + head_ * 2;
      float* dst = acc + done * 2;
      for (size_t i = 0; i < run * 2; ++i) dst[i] += src[i] * gain;
      head_ = (head_ + run) % kRingFrames;
      filled_ -= run;
      done += run;
    }
    const bool refill = decoderResting && kRingFrames - filled_ >= kRefillFrames;
    guard.unlock();
    if (refill) wake_.notify_all();
    return true;
  }

 private:
  // Fills the ring as the mixer drains it.
  void Decode(WorkerClock& clock, Decoder& decoder) {
    Samples samples(decoder, looping_);
    for (std::span<const int16_t> run = samples.Next(); !run.empty(); run = samples.Next()) {
      while (!run.empty()) {
        std::unique_lock guard(lock_);
        if (filled_ == kRingFrames) {
          clock.Idle();
          wake_.wait(guard, [&] { return quit_ || kRingFrames - filled_ >= kRefillFrames; });
          clock.Busy();
        }
        if (quit_) return;
        const size_t tail = (head_ + filled_) % kRingFrames;
        const size_t frames = std::min({run.size() / 2, kRingFrames - filled_, kRingFrames - tail});
        std::memcpy(ring_.data() + tail * 2, run.data(), frames * 2 * sizeof(int16_t));
        filled_ += frames;
        run = run.subspan(frames * 2);
        producedAny_ = true;
        guard.unlock();
        wake_.notify_all();
      }
    }
    {
      std::lock_guard guard(lock_);
      ended_ = true;
    }
    wake_.notify_all();
  }

  void EndDecoder() {
    {
      std::lock_guard guard(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  std::shared_ptr<ffmpeg::InputBytes> input_;
  std::atomic<bool> looping_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<int16_t> ring_ = std::vector<int16_t>(kRingFrames * 2);
  size_t head_ = 0;
  size_t filled_ = 0;
  bool ended_ = false;
  bool quit_ = false;
  bool producedAny_ = false;
  bool consumedAll_ = false;
  std::thread thread_;
};

// The bytes as a demuxer's input; null when there are none or too many.
std::shared_ptr<ffmpeg::InputBytes> InputOf(std::string bytes) {
  if (bytes.empty() || bytes.size() > kMaxInputBytes) return nullptr;
  return ffmpeg::InputBytes::FromMemory(std::make_shared<const std::string>(std::move(bytes)));
}

}  // namespace

std::unique_ptr<Playback> OpenStream(std::shared_ptr<ffmpeg::InputBytes> input, bool loop) {
  if (!input) return nullptr;
  auto stream = std::make_unique<Stream>(std::move(input), loop);
  if (!stream->Start()) return nullptr;
  return stream;
}

std::unique_ptr<Playback> OpenStream(std::string bytes, bool loop) { return OpenStream(InputOf(std::move(bytes)), loop); }

long DecodeStreamForTest(std::shared_ptr<ffmpeg::InputBytes> input, double seconds, bool loop) {
  Decoder decoder;
  if (!decoder.Open(std::move(input))) return -1;
  const std::atomic<bool> looping{loop};
  Samples samples(decoder, looping);
  const auto limit = static_cast<long>(seconds * audio::kOutputRate);
  long frames = 0;
  while (frames < limit) {
    const std::span<const int16_t> run = samples.Next();
    if (run.empty()) break;
    frames += static_cast<long>(run.size() / 2);
  }
  return frames;
}

long DecodeStreamForTest(const std::string& bytes, double seconds, bool loop) {
  return DecodeStreamForTest(InputOf(bytes), seconds, loop);
}

long DecoderOpensForTest() { return decoderOpens.load(); }

}  // namespace platform::music
