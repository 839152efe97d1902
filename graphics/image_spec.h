// The image spec grammar: optional colour filters, a transparency tag with its
// cell declaration (or a text sprite), then the file name. Parsing is pure; the
// loader applies the result and reports the errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Longest spec, file name and text sprite text kept; longer ones are cut.
constexpr size_t kMaxImageSpecLength = 255;
constexpr int kMaxTextSpriteColours = 11;

enum class ImageSpecError {
  kNone,
  kTag,             // "タグの指定がおかしいです。"
  kBadColour,       // six hex digits expected at colourAt (ParseHtmlColor reports it)
  kTextNeedsColour, // ":s" without "#rrggbb"
};

struct ImageSpecFilters {
  bool brightness = false;
  int32_t brightnessFactor = 0;
  bool colour = false;
  int32_t red = 0, green = 0, blue = 0;
  bool Any() const { return brightness || colour; }
};

struct ParsedImageSpec {
  ImageSpecError error = ImageSpecError::kNone;
  size_t colourAt = 0;  // offset of the digits of a bad colour

  bool star = false;  // "*...": a 1 x 1 surface
  ImageSpecFilters filters;

  int32_t transMode = -1;  // -1: the default mode stays
  uint32_t keyColour = 0;  // 0xRRGGBB of '#'
  bool hasKeyColour = false;
  int32_t keyIndex = 0;
  bool hasKeyIndex = false;
  bool hasMask = false;
  std::string maskSpec;

  bool hasCells = false;
  int32_t cellCount = 1;
  int32_t cellMs = 0;  // -1: per-cell durations in cellMsTable
  std::vector<int32_t> cellMsTable;
  int32_t animMode = 0;

  bool isText = false;
  bool textSized = false;
  int32_t textWidth = 0, textHeight = 0, textPitch = 0, textType = 0;
  bool hasTextType = false;
  std::vector<uint32_t> textColours;  // 0xRRGGBB each
  std::string text;
  bool textIsVariable = false;  // "$n": the text is string variable n
  int32_t textVariable = 0;

  std::string fileName;
};

ParsedImageSpec ParseImageSpec(std::string_view spec);

// Whether the six bytes at p are hexadecimal digits.
bool IsHtmlColourAt(std::string_view text, size_t p);
// 0xRRGGBB of six hexadecimal digits known to be valid.
uint32_t HtmlColourValue(std::string_view text, size_t p);
