#include "platform/wtf8/wtf8.h"

namespace {

bool IsLeadSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

// The number of bytes of a code point's (generalised) UTF-8.
size_t Utf8Length(char32_t code_point) {
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  if (code_point < 0x10000) return 3;
  return 4;
}

void PutUtf8(char32_t code_point, size_t length, char* text) {
  if (length == 1) {
    text[0] = static_cast<char>(code_point);
    return;
  }
  // The lead byte: as many high one bits as the sequence has bytes.
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (size_t i = length - 1; i > 0; --i) {
    text[i] = static_cast<char>(0x80 | (code_point & 0x3F));
    code_point >>= 6;
  }
  text[0] = static_cast<char>(kLead[length] | code_point);
}

size_t Utf16Length(char32_t code_point) { return code_point < 0x10000 ? 1 : 2; }

void PutUtf16(char32_t code_point, WideChar* wide) {
  if (code_point < 0x10000) {
    wide[0] = static_cast<WideChar>(code_point);
    return;
  }
  code_point -= 0x10000;
  wide[0] = static_cast<WideChar>(0xD800 + (code_point >> 10));
  wide[1] = static_cast<WideChar>(0xDC00 + (code_point & 0x3FF));
}

// One code point at the start of a WTF-8 text: its number and its length in
// bytes; the length is 0 where the text does not begin with a whole WTF-8
// sequence.
struct CodePoint {
  char32_t value;
  size_t length;
};

CodePoint Decode(std::string_view text) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const CodePoint none = {0, 0};
  unsigned lead = byte(0);
  if (lead < 0x80) return {lead, 1};
  // The range of the second byte rules out what is too long for its code
  // point and what lies past U+10FFFF. Unlike UTF-8, ED takes A0 to BF as
  // well: the surrogates.
  size_t length = 0;
  char32_t value = 0;
  unsigned low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return none;
  }
  if (text.size() < length) return none;
  for (size_t i = 1; i < length; ++i) {
    unsigned next = byte(i);
    if (next < low || next > high) return none;
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (next & 0x3F);
  }
  return {value, length};
}

}  // namespace

size_t Wtf8FromWide(const WideChar* wide, size_t count, char* text,
                    size_t capacity) {
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    char32_t code_point = static_cast<char32_t>(wide[i]);
    if (IsLeadSurrogate(code_point) && i + 1 < count &&
        IsTrailSurrogate(static_cast<char32_t>(wide[i + 1]))) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) +
                   (static_cast<char32_t>(wide[i + 1]) - 0xDC00);
      ++i;
    }
    size_t length = Utf8Length(code_point);
    if (capacity - written < length) return kNotConverted;
    PutUtf8(code_point, length, text + written);
    written += length;
  }
  return written;
}

size_t WideFromWtf8(std::string_view text, WideChar* wide, size_t capacity) {
  size_t units = 0;
  bool after_lead_surrogate = false;
  while (!text.empty()) {
    CodePoint code_point = Decode(text);
    if (code_point.length == 0) return kNotConverted;
    if (after_lead_surrogate && IsTrailSurrogate(code_point.value)) {
      return kNotConverted;
    }
    after_lead_surrogate = IsLeadSurrogate(code_point.value);
    size_t length = Utf16Length(code_point.value);
    if (capacity - units < length) return kNotConverted;
    PutUtf16(code_point.value, wide + units);
    units += length;
    text.remove_prefix(code_point.length);
  }
  return units;
}

size_t WideForDisplay(std::string_view text, WideChar replacement,
                      WideChar* wide, size_t capacity, size_t* taken) {
  size_t units = 0;
  *taken = 0;
  while (*taken < text.size()) {
    CodePoint code_point = Decode(text.substr(*taken));
    // A surrogate stands for itself only: two shown one after the other
    // would make a pair.
    if (code_point.length == 0 || IsSurrogate(code_point.value)) {
      code_point.value = static_cast<char32_t>(replacement);
      if (code_point.length == 0) code_point.length = 1;
    }
    size_t length = Utf16Length(code_point.value);
    if (capacity - units < length) break;
    PutUtf16(code_point.value, wide + units);
    units += length;
    *taken += code_point.length;
  }
  return units;
}
