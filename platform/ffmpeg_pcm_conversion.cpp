// ConvertToPcm16 over libavcodec: the WAVE format tag picks the decoder, the
// data chunk is fed in blocks and every decoded frame is turned into
// interleaved 16-bit samples.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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
constexpr size_t kExtensibleSubFormatOffset = 6;
constexpr size_t kMaxOutputBytes = 0x0FFFFFFF;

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

// Takes every frame the decoder has ready; false when the output grows past
// what a sound buffer may hold.
bool Drain(AVCodecContext* context, AVFrame* frame, int channels, std::vector<uint8_t>& out) {
  while (avcodec_receive_frame(context, frame) == 0) {
    const int frameChannels = frame->ch_layout.nb_channels;
    if (frameChannels != channels) return false;
    const size_t start = out.size();
    if (start + static_cast<size_t>(frame->nb_samples) * channels * 2 > kMaxOutputBytes) return false;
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
  if (!codec || format.channels < 1 || format.channels > 2 || format.samplesPerSec == 0) return std::nullopt;
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
  if (!context) return std::nullopt;
  av_channel_layout_default(&context->ch_layout, format.channels);
  context->sample_rate = static_cast<int>(std::min<uint32_t>(format.samplesPerSec, 1000000));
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
      if (!Drain(context.get(), frame.get(), format.channels, out)) return std::nullopt;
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
  if (!Drain(context.get(), frame.get(), format.channels, out)) return std::nullopt;
  if (!any) return std::nullopt;
  return out;
}

}  // namespace platform
