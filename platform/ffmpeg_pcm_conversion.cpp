// ConvertToPcm16 over libavcodec: the WAVE format tag picks the decoder, the
// data chunk is fed in blocks and every decoded frame is turned into
// interleaved 16-bit samples, more than two channels folded to stereo by
// libswresample's default downmix.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/audio.h"
#include "platform/pcm_conversion.h"

namespace platform {
namespace {

constexpr uint16_t kTagPcm = 0x0001;
constexpr uint16_t kTagMsAdpcm = 0x0002;
constexpr uint16_t kTagFloat = 0x0003;
constexpr uint16_t kTagALaw = 0x0006;
constexpr uint16_t kTagMuLaw = 0x0007;
constexpr uint16_t kTagImaAdpcm = 0x0011;
constexpr uint16_t kTagGsm = 0x0031;
constexpr uint16_t kTagMp3 = 0x0055;
constexpr uint16_t kTagExtensible = 0xFFFE;
// Extensible: valid bits, channel mask, then the sub-format GUID whose first
// two bytes are the ordinary tag.
constexpr size_t kExtensibleMaskOffset = 2;
constexpr size_t kExtensibleSubFormatOffset = 6;
constexpr size_t kMaxOutputBytes = 0x0FFFFFFF;
// Speaker positions a WAVE channel mask names; without a mask the channels
// take them in order.
constexpr int kSpeakerPositions = 18;

AVCodecID CodecFor(uint16_t tag, uint16_t bits) {
  switch (tag) {
    case kTagPcm:
      return bits == 8 ? AV_CODEC_ID_PCM_U8 : bits == 16 ? AV_CODEC_ID_PCM_S16LE
             : bits == 24 ? AV_CODEC_ID_PCM_S24LE : bits == 32 ? AV_CODEC_ID_PCM_S32LE : AV_CODEC_ID_NONE;
    case kTagMsAdpcm: return AV_CODEC_ID_ADPCM_MS;
    case kTagFloat: return bits == 64 ? AV_CODEC_ID_PCM_F64LE : bits == 32 ? AV_CODEC_ID_PCM_F32LE : AV_CODEC_ID_NONE;
    case kTagALaw: return AV_CODEC_ID_PCM_ALAW;
    case kTagMuLaw: return AV_CODEC_ID_PCM_MULAW;
    case kTagImaAdpcm: return AV_CODEC_ID_ADPCM_IMA_WAV;
    case kTagGsm: return AV_CODEC_ID_GSM_MS;
    case kTagMp3: return AV_CODEC_ID_MP3;
    default: return AV_CODEC_ID_NONE;
  }
}

inline int16_t FromFloat(double v) {
  return static_cast<int16_t>(std::clamp(std::lrint(v * 32768.0), -32768L, 32767L));
}

// One sample of channel `c`, frame `i` of a decoded frame, as 16 bits.
int16_t SampleOf(const AVFrame* f, int c, int i, int channels) {
  const auto fmt = static_cast<AVSampleFormat>(f->format);
  const bool planar = av_sample_fmt_is_planar(fmt);
  const int plane = planar ? c : 0;
  const int index = planar ? i : i * channels + c;
  const uint8_t* p = f->extended_data[plane];
  switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8: return static_cast<int16_t>((p[index] - 128) * 256);
    case AV_SAMPLE_FMT_S16: { int16_t v; std::memcpy(&v, p + index * 2, 2); return v; }
    case AV_SAMPLE_FMT_S32: { int32_t v; std::memcpy(&v, p + index * 4, 4); return static_cast<int16_t>(v >> 16); }
    case AV_SAMPLE_FMT_FLT: { float v; std::memcpy(&v, p + index * 4, 4); return FromFloat(v); }
    case AV_SAMPLE_FMT_DBL: { double v; std::memcpy(&v, p + index * 8, 8); return FromFloat(v); }
    default: return 0;
  }
}

struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ParserFree {
  void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct ResampleFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
using Downmix = std::unique_ptr<SwrContext, ResampleFree>;

// The speakers of the channels: the extensible form's mask when it names as
// many as there are, else the first positions in order.
bool ChannelLayoutOf(const WaveFormat& format, AVChannelLayout* layout) {
  uint64_t mask = 0;
  if (format.formatTag == kTagExtensible && format.extraSize >= kExtensibleMaskOffset + 4) {
    const uint8_t* m = format.extra + kExtensibleMaskOffset;
    mask = static_cast<uint64_t>(m[0] | m[1] << 8 | m[2] << 16) | static_cast<uint64_t>(m[3]) << 24;
  }
  if (std::popcount(mask) != format.channels) {
    if (format.channels > kSpeakerPositions) return false;
    mask = (uint64_t{1} << format.channels) - 1;
  }
  return av_channel_layout_from_mask(layout, mask) == 0;
}

// Float stereo out of the decoder's format at the same rate: the rematrix
// keeps the front pair at full level and folds the centre and surrounds in
// at -3 dB (the low-frequency channel is left out).
Downmix OpenDownmix(const AVCodecContext& context) {
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  AVChannelLayout in{};
  if (av_channel_layout_copy(&in, &context.ch_layout) < 0) return nullptr;
  SwrContext* raw = nullptr;
  const int made = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, context.sample_rate, &in, context.sample_fmt,
                                       context.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&in);
  if (made < 0) return nullptr;
  Downmix downmix(raw);
  if (swr_init(downmix.get()) < 0) return nullptr;
  return downmix;
}

// Appends a decoded frame folded to stereo 16-bit samples.
bool AppendDownmixed(SwrContext* downmix, const AVFrame* frame, std::vector<float>& scratch, std::vector<uint8_t>& out) {
  scratch.resize(static_cast<size_t>(frame->nb_samples) * 2);
  auto* to = reinterpret_cast<uint8_t*>(scratch.data());
  const int made = swr_convert(downmix, &to, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                               frame->nb_samples);
  if (made < 0) return false;
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(made) * 2 * 2);
  for (size_t i = 0; i < static_cast<size_t>(made) * 2; ++i) {
    const int16_t v = FromFloat(scratch[i]);
    std::memcpy(out.data() + start + i * 2, &v, 2);
  }
  return true;
}

// Takes every frame the decoder has ready; false when the output grows past
// what a sound buffer may hold.
bool Drain(AVCodecContext* context, AVFrame* frame, int channels, SwrContext* downmix, std::vector<float>& scratch,
           std::vector<uint8_t>& out) {
  const int outChannels = ConvertedChannels(static_cast<uint16_t>(channels));
  while (avcodec_receive_frame(context, frame) == 0) {
    const int frameChannels = frame->ch_layout.nb_channels;
    if (frameChannels != channels || frame->format != context->sample_fmt) return false;
    const size_t start = out.size();
    if (start + static_cast<size_t>(frame->nb_samples) * outChannels * 2 > kMaxOutputBytes) return false;
    if (downmix) {
      if (!AppendDownmixed(downmix, frame, scratch, out)) return false;
      av_frame_unref(frame);
      continue;
    }
    out.resize(start + static_cast<size_t>(frame->nb_samples) * channels * 2);
    uint8_t* to = out.data() + start;
    for (int i = 0; i < frame->nb_samples; ++i) {
      for (int c = 0; c < channels; ++c) {
        const int16_t v = SampleOf(frame, c, i, channels);
        std::memcpy(to, &v, 2);
        to += 2;
      }
    }
    av_frame_unref(frame);
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ConvertToPcm16(const WaveFormat& format, const uint8_t* data, size_t size) {
  // Damaged game data is answered by a failed load, not by lines on stderr.
  static const bool quiet = (av_log_set_level(AV_LOG_FATAL), true);
  (void)quiet;
  uint16_t tag = format.formatTag;
  if (tag == kTagExtensible) {
    if (format.extraSize < kExtensibleSubFormatOffset + 2) return std::nullopt;
    tag = static_cast<uint16_t>(format.extra[kExtensibleSubFormatOffset] |
                                (format.extra[kExtensibleSubFormatOffset + 1] << 8));
  }
  const AVCodecID id = CodecFor(tag, format.bitsPerSample);
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
  // The mixer plays no other rate, so nothing is decoded for it.
  if (!codec || format.channels < 1 || format.samplesPerSec < audio::kMinBufferRate ||
      format.samplesPerSec > audio::kMaxBufferRate)
    return std::nullopt;
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
  if (!context) return std::nullopt;
  if (format.channels <= 2) av_channel_layout_default(&context->ch_layout, format.channels);
  else if (!ChannelLayoutOf(format, &context->ch_layout)) return std::nullopt;
  context->sample_rate = static_cast<int>(format.samplesPerSec);
  context->block_align = format.blockAlign;
  context->bit_rate = static_cast<int64_t>(format.avgBytesPerSec) * 8;
  context->bits_per_coded_sample = format.bitsPerSample;
  if (format.extraSize > 0 && format.formatTag != kTagExtensible) {
    context->extradata = static_cast<uint8_t*>(av_mallocz(format.extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context->extradata) return std::nullopt;
    std::memcpy(context->extradata, format.extra, format.extraSize);
    context->extradata_size = static_cast<int>(format.extraSize);
  }
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return std::nullopt;
  Downmix downmix;
  if (format.channels > 2 && !(downmix = OpenDownmix(*context))) return std::nullopt;
  std::vector<float> scratch;

  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!frame || !packet) return std::nullopt;
  // MP3 data is split into frames by the parser; block codecs take one block
  // a packet, plain sample codecs any whole number of blocks.
  std::unique_ptr<AVCodecParserContext, ParserFree> parser(id == AV_CODEC_ID_MP3 ? av_parser_init(id) : nullptr);
  const size_t block = format.blockAlign > 0 ? format.blockAlign : 1;
  const size_t piece = (id == AV_CODEC_ID_ADPCM_MS || id == AV_CODEC_ID_ADPCM_IMA_WAV || id == AV_CODEC_ID_GSM_MS)
                           ? block
                           : std::max<size_t>(block, (4096 / block) * block);
  std::vector<uint8_t> padded(piece + AV_INPUT_BUFFER_PADDING_SIZE);
  std::vector<uint8_t> out;
  size_t offset = 0;
  bool any = false;
  while (offset < size) {
    const size_t n = std::min(piece, size - offset);
    std::memcpy(padded.data(), data + offset, n);
    std::memset(padded.data() + n, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    const uint8_t* in = padded.data();
    int left = static_cast<int>(n);
    offset += n;
    while (left > 0) {
      if (parser) {
        uint8_t* outData = nullptr;
        int outSize = 0;
        const int used = av_parser_parse2(parser.get(), context.get(), &outData, &outSize, in, left,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used <= 0 && outSize == 0) break;
        in += std::max(used, 0);
        left -= std::max(used, 0);
        if (outSize == 0) continue;
        packet->data = outData;
        packet->size = outSize;
      } else {
        packet->data = const_cast<uint8_t*>(in);
        packet->size = left;
        left = 0;
      }
      // A damaged block is dropped; the rest of the data still converts.
      if (avcodec_send_packet(context.get(), packet.get()) == 0) any = true;
      if (!Drain(context.get(), frame.get(), format.channels, downmix.get(), scratch, out)) return std::nullopt;
    }
  }
  if (parser) {
    uint8_t* outData = nullptr;
    int outSize = 0;
    av_parser_parse2(parser.get(), context.get(), &outData, &outSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (outSize > 0) {
      packet->data = outData;
      packet->size = outSize;
      if (avcodec_send_packet(context.get(), packet.get()) == 0) any = true;
    }
  }
  avcodec_send_packet(context.get(), nullptr);
  if (!Drain(context.get(), frame.get(), format.channels, downmix.get(), scratch, out)) return std::nullopt;
  if (!any) return std::nullopt;
  return out;
}

}  // namespace platform
