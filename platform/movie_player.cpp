// MoviePlayer over libavformat, libavcodec and libswscale. The picture is
// decoded on the window thread frame by frame as the clock reaches it; the
// sound is a music stream over the same file, decoded a second ahead of the
// mixer on the stream's own thread, so opening costs no decoding of it and
// its memory stays one ring however long it lasts. Both follow the mixer's
// clock, so the movie runs the same on the virtual clock.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "platform/movie_player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/ffmpeg_input.h"
#include "platform/music_playback.h"

namespace platform::movie {
namespace {

// Time stamps of hostile files may be anything: every one is clamped into
// a day of milliseconds before it is turned into an integer.
constexpr double kMaxStampMs = 24.0 * 3600 * 1000;
constexpr double kDefaultFrameMs = 40.0;
// A picture is never taller or wider than this (a file saying otherwise is
// refused rather than scaled).
constexpr int kMaxPictureSide = 16384;
// Service decodes at most this many pictures a call, so a file whose frames
// all say "now" cannot hold the window thread.
constexpr int kMaxFramesPerService = 32;
// ProbeMovie scales every picture into this size.
constexpr int kProbeWidth = 64;
constexpr int kProbeHeight = 48;
// ProbeMovie decodes at most this much of the sound.
constexpr double kProbeSoundSeconds = 60;

struct CodecFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using ffmpeg::Format;
using ffmpeg::InputBytes;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

double ClampMs(double ms) {
  if (!std::isfinite(ms) || ms < 0) return 0;
  return std::min(ms, kMaxStampMs);
}

// A stamp in a stream's time base as milliseconds (64-bit and floating
// point throughout: a time base of 1/2^31 or a stamp near 2^63 stays finite).
double StampMs(int64_t stamp, AVRational base) {
  if (stamp == AV_NOPTS_VALUE || base.den <= 0 || base.num <= 0) return -1;
  return static_cast<double>(stamp) * static_cast<double>(base.num) * 1000.0 / static_cast<double>(base.den);
}

double FrameMsOf(AVRational rate) {
  if (rate.num <= 0 || rate.den <= 0) return kDefaultFrameMs;
  const double ms = static_cast<double>(rate.den) * 1000.0 / static_cast<double>(rate.num);
  return std::isfinite(ms) && ms >= 1 && ms <= 1000 ? ms : kDefaultFrameMs;
}

// A demuxer of its own over the movie's bytes: empty, or why it cannot be.
std::string OpenMovieFormat(const std::shared_ptr<InputBytes>& bytes, Format* out) {
  const int code = ffmpeg::OpenFormat(bytes, out);
  return code < 0 ? ErrorText(code) : std::string();
}

// A decoder for the best stream of the kind, single-threaded (a movie takes
// at most one core), or null.
Codec OpenDecoder(AVFormatContext* format, AVMediaType kind, int* index) {
  const AVCodec* decoder = nullptr;
  *index = av_find_best_stream(format, kind, -1, -1, &decoder, 0);
  if (*index < 0 || !decoder) return nullptr;
  Codec codec(avcodec_alloc_context3(decoder));
  if (!codec || avcodec_parameters_to_context(codec.get(), format->streams[*index]->codecpar) < 0) return nullptr;
  codec->thread_count = 1;
  if (avcodec_open2(codec.get(), decoder, nullptr) < 0) return nullptr;
  return codec;
}

// Reads packets of stream `index` into the decoder until it gives a frame.
// 1: a frame; 0: the end; -1: a decoding error.
int NextFrame(AVFormatContext* format, AVCodecContext* codec, int index, AVPacket* packet, AVFrame* frame,
              bool* drained) {
  for (;;) {
    int code = avcodec_receive_frame(codec, frame);
    if (code == 0) return 1;
    if (code == AVERROR_EOF) return 0;
    if (code != AVERROR(EAGAIN)) return -1;
    if (*drained) return 0;
    code = av_read_frame(format, packet);
    if (code < 0) {
      *drained = true;
      avcodec_send_packet(codec, nullptr);
      continue;
    }
    if (packet->stream_index == index) {
      code = avcodec_send_packet(codec, packet);
      // A damaged packet is skipped, as players do; the decoder goes on.
      if (code < 0 && code != AVERROR(EAGAIN) && code != AVERROR_INVALIDDATA) {
        av_packet_unref(packet);
        return -1;
      }
    }
    av_packet_unref(packet);
  }
}

}  // namespace

struct MoviePlayer::State {
  std::shared_ptr<InputBytes> input;
  // Picture.
  Format format;
  Codec video;
  int videoIndex = -1;
  AVRational videoBase{0, 1};
  double startMs = 0;    // the stream's first stamp
  double frameMs = kDefaultFrameMs;
  Packet packet{av_packet_alloc()};
  Frame pending{av_frame_alloc()};  // decoded, not yet due
  double pendingMs = -1;            // -1: none held
  double lastMs = -1;               // stamp of the last picture decoded
  bool drained = false;
  bool videoEnded = false;
  bool videoFailed = false;
  std::unique_ptr<SwsContext, ScaleFree> scale;
  std::vector<uint8_t> picture;  // the rectangle's pixels, bottom-up BGR
  // Sound: null when the file has none or there is no output to play it.
  std::unique_ptr<music::Playback> sound;
  int32_t millibels = 0;
  // Place.
  WindowHandle window = nullptr;
  Rect rect;
  bool shown = true;
  bool hasPicture = false;
  // Clock: milliseconds played before the current run, and its start.
  bool running = false;
  double playedMs = 0;
  uint32_t runStart = 0;
  bool endReported = false;

  double ElapsedMs() const { return playedMs + (running ? static_cast<uint32_t>(TimeGetTime() - runStart) : 0); }
  double PictureEndMs() const { return videoIndex >= 0 ? lastMs + frameMs : 0.0; }
  // Over once the mixer has taken its last frame (or it gave none).
  bool SoundOver() const { return !sound || sound->Poll() != music::Completion::kRunning; }

  bool OpenVideo(std::string* error) {
    Format opened;
    std::string reason = OpenMovieFormat(input, &opened);
    if (!reason.empty()) {
      *error = reason;
      return false;
    }
    format = std::move(opened);
    video = OpenDecoder(format.get(), AVMEDIA_TYPE_VIDEO, &videoIndex);
    if (!video) {
      videoIndex = -1;
      return true;  // sound alone is a movie too
    }
    if (video->width <= 0 || video->height <= 0 || video->width > kMaxPictureSide || video->height > kMaxPictureSide) {
      *error = "unsupported picture size";
      return false;
    }
    const AVStream* stream = format->streams[videoIndex];
    videoBase = stream->time_base;
    frameMs = FrameMsOf(stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate);
    const double first = StampMs(stream->start_time, videoBase);
    startMs = first > 0 ? ClampMs(first) : 0;
    return true;
  }

  void Rewind() {
    pendingMs = -1;
    lastMs = -1;
    drained = false;
    videoEnded = false;
    if (videoIndex < 0) return;
    if (av_seek_frame(format.get(), videoIndex, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE) < 0) {
      // Neither seek works: open the file again.
      std::string ignored;
      video.reset();
      if (!OpenVideo(&ignored) || videoIndex < 0) videoFailed = true;
      return;
    }
    avcodec_flush_buffers(video.get());
  }

  // Decodes the next picture into `pending`; false at the end.
  bool DecodeNext() {
    if (videoEnded || videoFailed) return false;
    const int step = NextFrame(format.get(), video.get(), videoIndex, packet.get(), pending.get(), &drained);
    if (step <= 0) {
      videoEnded = true;
      if (step < 0 && lastMs < 0) videoFailed = true;  // not one picture could be decoded
      return false;
    }
    double ms = StampMs(pending->best_effort_timestamp, videoBase);
    ms = ms < 0 ? (lastMs < 0 ? 0 : lastMs + frameMs) : ClampMs(ms - startMs);
    pendingMs = ms;
    lastMs = std::max(lastMs, ms);
    return true;
  }

  void Draw(const AVFrame* frame) {
    if (window && Scale(frame)) Present();
  }

  // The picture scaled into the rectangle's size; false when it cannot be.
  bool Scale(const AVFrame* frame) {
    const int width = rect.Width(), height = rect.Height();
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
    if (frame->width <= 0 || frame->height <= 0) return false;
    scale.reset(sws_getCachedContext(scale.release(), frame->width, frame->height,
                                     static_cast<AVPixelFormat>(frame->format), width, height, AV_PIX_FMT_BGR24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scale) return false;
    const int stride = ImageView::StrideFor(width);
    picture.resize(static_cast<size_t>(stride) * height);
    // Bottom-up rows: start at the last row and step backwards.
    uint8_t* planes[4] = {picture.data() + static_cast<size_t>(stride) * (height - 1), nullptr, nullptr, nullptr};
    int strides[4] = {-stride, 0, 0, 0};
    if (sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) return false;
    hasPicture = true;
    return true;
  }

  void Present() {
    if (!shown || !hasPicture || !window) return;
    ImageView view{picture.data(), rect.Width(), rect.Height()};
    BlitToWindow(window, rect.left, rect.top, rect.Width(), rect.Height(), view, 0, 0);
  }

  void Service() {
    if (videoIndex < 0 || videoFailed) return;
    const double now = ElapsedMs();
    Frame due;
    for (int decoded = 0; decoded < kMaxFramesPerService; ++decoded) {
      if (pendingMs < 0 && !DecodeNext()) break;
      if (pendingMs > now) break;
      if (!due) due.reset(av_frame_alloc());
      av_frame_unref(due.get());
      av_frame_move_ref(due.get(), pending.get());
      pendingMs = -1;
    }
    if (due) Draw(due.get());
  }

  Event PendingEvent() {
    if (endReported) return Event::kNone;
    if (videoIndex >= 0 && videoFailed) {
      endReported = true;
      return Event::kErrorAbort;
    }
    const bool pictureOver = videoIndex < 0 || (videoEnded && pendingMs < 0);
    if (pictureOver && ElapsedMs() >= PictureEndMs() && SoundOver()) {
      endReported = true;
      return Event::kComplete;
    }
    return Event::kNone;
  }
};

MoviePlayer::MoviePlayer(std::unique_ptr<State> state) : state_(std::move(state)) {}
MoviePlayer::~MoviePlayer() = default;

std::unique_ptr<MoviePlayer> MoviePlayer::Open(FILE* file, std::string* error) {
  av_log_set_level(AV_LOG_QUIET);
  auto state = std::make_unique<State>();
  state->input = InputBytes::FromFile(file);
  if (!state->OpenVideo(error)) return nullptr;
  if (state->videoIndex >= 0 && !state->DecodeNext()) {
    *error = "no picture can be decoded";
    return nullptr;
  }
  // Without an output the sound is left out: nothing would take its frames.
  if (audio::OutputOpen()) state->sound = music::OpenStream(state->input);
  if (state->videoIndex < 0 && !state->sound) {
    *error = "no picture or sound can be decoded";
    return nullptr;
  }
  return std::unique_ptr<MoviePlayer>(new MoviePlayer(std::move(state)));
}

void MoviePlayer::SetWindow(WindowHandle window, int x, int y, int width, int height) {
  state_->window = window;
  state_->rect = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  state_->hasPicture = false;
}

void MoviePlayer::Show() {
  state_->shown = true;
  state_->Present();
}

void MoviePlayer::Hide() {
  if (!state_->shown) return;
  state_->shown = false;
  if (state_->window && IsWindow(state_->window)) InvalidateRect(state_->window, &state_->rect, false);
}

void MoviePlayer::Run() {
  if (state_->running) return;
  state_->running = true;
  state_->runStart = TimeGetTime();
  if (state_->sound) {
    state_->sound->SetVolume(state_->millibels);
    state_->sound->Run();
  }
  state_->Service();
}

void MoviePlayer::Pause() {
  if (!state_->running) return;
  state_->playedMs = state_->ElapsedMs();
  state_->running = false;
  if (state_->sound) state_->sound->Stop();
}

void MoviePlayer::Stop() { Pause(); }

void MoviePlayer::SeekTo0() {
  state_->Rewind();
  state_->playedMs = 0;
  state_->runStart = TimeGetTime();
  state_->endReported = false;
  if (state_->sound) {
    state_->sound->Rewind();
    if (state_->running) state_->sound->Run();
  }
}

void MoviePlayer::SetVolume(int32_t millibels) {
  state_->millibels = std::clamp(millibels, audio::kSilentMillibels, 0);
  if (state_->sound) state_->sound->SetVolume(state_->millibels);
}

Event MoviePlayer::GetEvent(uint32_t timeoutMs) {
  Service();
  Event event = state_->PendingEvent();
  if (event != Event::kNone || timeoutMs == 0 || !state_->running) return event;
  Sleep(timeoutMs);
  Service();
  return state_->PendingEvent();
}

void MoviePlayer::Service() {
  if (state_->running) state_->Service();
}

int ProbeMovie(FILE* file, int maxFrames) {
  av_log_set_level(AV_LOG_QUIET);
  MoviePlayer::State state;
  state.input = InputBytes::FromFile(file);
  std::string error;
  if (!state.OpenVideo(&error)) return -1;
  music::DecodeStreamForTest(state.input, kProbeSoundSeconds);
  int frames = 0;
  if (state.videoIndex < 0) return 0;
  state.rect = Rect{0, 0, kProbeWidth, kProbeHeight};
  while (frames < maxFrames && state.DecodeNext()) {
    ++frames;
    state.Scale(state.pending.get());
    state.pendingMs = -1;
  }
  return frames;
}

}  // namespace platform::movie
