/*
 * Exercises the conversions between 16-bit units and WTF-8 with tables of names, with every single
 * unit and surrogate pair, and with buffers that are too small. Wtf8Hex and WideHex give a
 * conversion ample room and turn its result, or its refusal, into hex, so cases compare as
 * readable text even when they hold NULs or unpaired surrogates. The tests of capacity call the
 * conversions directly instead, since there the room and the return value are what matters.
 */
#include "platform/wtf8/wtf8.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace {

using WideString = std::basic_string<WideChar>;

WideString Units(std::initializer_list<unsigned> units) {
  WideString wide;
  for (unsigned unit : units) wide.push_back(static_cast<WideChar>(unit));
  return wide;
}

std::string Hex(const WideString& wide) {
  std::string hex;
  for (WideChar unit : wide) {
    // A 16-bit unit prints as four digits, so with the space and the NUL six of these bytes are
    // used.
    char digits[8];
    snprintf(digits, sizeof digits, "%04X ", static_cast<unsigned>(unit));
    hex += digits;
  }
  return hex;
}

std::string Hex(const std::string& text) {
  std::string hex;
  for (char byte : text) {
    char digits[4];
    // The cast keeps a byte from 0x80 up from being sign-extended where char is signed: C3 would
    // otherwise print as FFFFFFC3 and be cut by the buffer, which has room for exactly two digits,
    // a space and the NUL.
    snprintf(digits, sizeof digits, "%02X ", static_cast<unsigned char>(byte));
    hex += digits;
  }
  return hex;
}

// The WTF-8 of wide, in hex.
std::string Wtf8Hex(const WideString& wide) {
  // A unit needs at most three bytes and a pair four for its two units, so four per unit leave no
  // case short of room.
  std::string text(4 * wide.size(), '\0');
  size_t length =
      Wtf8FromWide(wide.data(), wide.size(), text.data(), text.size());
  if (length == kNotConverted) return "not converted";
  text.resize(length);
  return Hex(text);
}

// The UTF-16 of text, in hex.
std::string WideHex(const std::string& text) {
  // One unit per byte is enough: sequences of one to three bytes give one unit, those of four give
  // two. A refusal here therefore means malformed text, not a lack of room.
  WideString wide(text.size(), WideChar{0});
  size_t length = WideFromWtf8(text, wide.data(), wide.size());
  if (length == kNotConverted) return "not converted";
  wide.resize(length);
  return Hex(wide);
}

TEST(Wtf8Test, ConvertsEveryKindOfNameBothWays) {
  struct Case {
    WideString wide;
    std::string text;
  } cases[] = {
      {Units({}), ""},
      {Units({'A', '.', 'T', 'X', 'T'}), "A.TXT"},
      {Units({0}), std::string(1, '\0')},
      // The edges of each length.
      {Units({0x7F}), "\x7F"},
      {Units({0x80}), "\xC2\x80"},
      {Units({0x7FF}), "\xDF\xBF"},
      {Units({0x800}), "\xE0\xA0\x80"},
      {Units({0xD7FF}), "\xED\x9F\xBF"},
      {Units({0xE000}), "\xEE\x80\x80"},
      {Units({0xFFFF}), "\xEF\xBF\xBF"},
      {Units({0xD800, 0xDC00}), "\xF0\x90\x80\x80"},
      {Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
      // Résumé, Ελλάδα, 日本, an emoji (a surrogate pair).
      {Units({'R', 0xE9, 's', 'u', 'm', 0xE9}), "R\xC3\xA9sum\xC3\xA9"},
      {Units({0x395, 0x3BB, 0x3BB, 0x3AC, 0x3B4, 0x3B1}),
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1"},
      {Units({0x65E5, 0x672C, '\\', 'A'}), "\xE6\x97\xA5\xE6\x9C\xAC\\A"},
      {Units({0xD83D, 0xDE00, '.', 'T', 'X', 'T'}), "\xF0\x9F\x98\x80.TXT"},
      // Unpaired surrogates: three bytes each, wherever they stand.
      {Units({0xD800}), "\xED\xA0\x80"},
      {Units({0xDC00}), "\xED\xB0\x80"},
      {Units({0xDFFF, '/'}), "\xED\xBF\xBF/"},
      {Units({'a', 0xDBFF, '.', 'b'}), "a\xED\xAF\xBF.b"},
      {Units({0xDC00, 0xD800}), "\xED\xB0\x80\xED\xA0\x80"},
      {Units({0xD800, 0xD83D, 0xDE00}), "\xED\xA0\x80\xF0\x9F\x98\x80"},
      {Units({0xD83D, 0xDE00, 0xDE00}), "\xF0\x9F\x98\x80\xED\xB8\x80"},
  };
  // Each case runs in both directions. For D83D DE00 the code point is 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600, whose bytes are F0 9F 98 80.
  for (const Case& c : cases) {
    EXPECT_EQ(Wtf8Hex(c.wide), Hex(c.text)) << Hex(c.wide);
    EXPECT_EQ(WideHex(c.text), Hex(c.wide)) << Hex(c.text);
  }
}

TEST(Wtf8Test, EveryUnitAndEveryPairRoundTripsWithoutASCIIInside) {
  // An ASSERT that fails inside the lambda returns from the lambda only, so the loops below go on
  // to the next unit.
  auto check = [](const WideString& wide, size_t expected_length) {
    std::string text(8, '\0');
    text.resize(
        Wtf8FromWide(wide.data(), wide.size(), text.data(), text.size()));
    ASSERT_EQ(text.size(), expected_length) << Hex(wide);
    if (text.size() > 1) {
      // No byte of a multibyte sequence is one of the name's separators or
      // its dot, nor any other ASCII byte.
      for (char byte : text) {
        ASSERT_GE(static_cast<unsigned char>(byte), 0x80) << Hex(wide);
      }
    }
    WideChar back[4];
    size_t units = WideFromWtf8(text, back, 4);
    ASSERT_EQ(units, wide.size()) << Hex(wide);
    ASSERT_EQ(WideString(back, units), wide) << Hex(wide);
  };
  // Surrogates are among these units; standing alone, they take three bytes like their neighbours.
  for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
    check(Units({unit}), unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3);
  }
  // The 1024 leads times 1024 trails cover U+10000 to U+10FFFF, each code point once.
  for (unsigned lead = 0xD800; lead <= 0xDBFF; ++lead) {
    for (unsigned trail = 0xDC00; trail <= 0xDFFF; ++trail) {
      check(Units({lead, trail}), 4);
    }
  }
}

TEST(Wtf8Test, RefusesWhatIsNotWtf8) {
  // A letter that is also a hex digit is written as an escape after another escape: in "\x80B" the
  // B would be read as part of the number.
  const std::string refused[] = {
      "\x80",
      "\xBF",
      "A\x80\x42",
      // Longer than the code point needs.
      "\xC0\x80",
      "\xC1\xBF",
      "\xE0\x80\x80",
      "\xE0\x9F\xBF",
      "\xF0\x80\x80\x80",
      "\xF0\x8F\xBF\xBF",
      // Past U+10FFFF, and bytes that begin nothing.
      "\xF4\x90\x80\x80",
      "\xF5\x80\x80\x80",
      "\xF8\x88\x80\x80\x80",
      "\xFE",
      "\xFF",
      // Cut short, or broken by a byte that continues nothing.
      "\xC3",
      "\xE6\x97",
      "\xF0\x9F\x98",
      "\xC3\x41",
      "\xE6\x97\x41",
      "\xF0\x9F\x98\x41",
      "\xE6\xC3\xA9",
      // A surrogate pair written as two surrogates.
      "\xED\xA0\x80\xED\xB0\x80",
      "\xED\xAF\xBF\xED\xBF\xBF",
  };
  for (const std::string& text : refused) {
    // No text here is longer than six bytes, so eight units suffice and the refusal comes from the
    // text itself. E0 9F BF fails because the lead E0 requires a second byte of at least A0; the
    // surrogate pairs decode one by one and fail only at the trail that follows a lead.
    WideChar wide[8];
    EXPECT_EQ(WideFromWtf8(text, wide, 8), kNotConverted) << Hex(text);
  }
}

TEST(Wtf8Test, ConvertsOnlyWhatFitsWhole) {
  const WideString emoji = Units({'a', 0xD83D, 0xDE00});
  char text[8] = {};
  // The letter takes one byte and the emoji four, so four bytes of room are one too few.
  EXPECT_EQ(Wtf8FromWide(emoji.data(), emoji.size(), text, 4), kNotConverted);
  EXPECT_EQ(Wtf8FromWide(emoji.data(), emoji.size(), text, 5), 5u);
  EXPECT_EQ(Wtf8FromWide(emoji.data(), 0, text, 0), 0u);

  // The filler shows whether a conversion that runs out of room wrote beyond it.
  WideChar wide[4] = {0x1111, 0x1111, 0x1111, 0x1111};
  EXPECT_EQ(WideFromWtf8("a\xF0\x9F\x98\x80", wide, 2), kNotConverted);
  EXPECT_EQ(wide[2], 0x1111) << "nothing written past the room";
  EXPECT_EQ(WideFromWtf8("a\xF0\x9F\x98\x80", wide, 3), 3u);
  EXPECT_EQ(WideFromWtf8("", wide, 0), 0u);
}

// An undecodable byte is skipped alone and decoding resumes at the next: E6 97 41 gives a mark for
// E6, another for 97, then the A. An unpaired surrogate takes its three bytes at once for a single
// mark.
TEST(Wtf8Test, DisplayShowsReplacementForWhatIsNoCharacter) {
  const WideChar mark = '?';
  struct Case {
    std::string text;
    WideString shown;
  } cases[] = {
      {"File R\xC3\xA9sum\xC3\xA9.TXT",
       Units({'F', 'i', 'l', 'e', ' ', 'R', 0xE9, 's', 'u', 'm', 0xE9, '.', 'T',
              'X', 'T'})},
      {"\xF0\x9F\x98\x80", Units({0xD83D, 0xDE00})},
      {"a\xED\xA0\x80\x62", Units({'a', '?', 'b'})},
      {"\xED\xA0\x80\xED\xB0\x80", Units({'?', '?'})},
      {"\x80\xFF", Units({'?', '?'})},
      {"\xE6\x97\x41", Units({'?', '?', 'A'})},
      {std::string("\r\n\x1A\0", 4), Units({'\r', '\n', 0x1A, 0})},
  };
  for (const Case& c : cases) {
    WideChar wide[32];
    size_t taken = 0;
    size_t units = WideForDisplay(c.text, mark, wide, 32, &taken);
    EXPECT_EQ(Hex(WideString(wide, units)), Hex(c.shown)) << Hex(c.text);
    EXPECT_EQ(taken, c.text.size());
  }
}

// The seven bytes make five units. With room for three, the emoji needs two where one is left, so
// the conversion stops after "ab" with two units and two bytes taken.
TEST(Wtf8Test, DisplayConvertsWholeCodePointsWhileTheyFit) {
  const std::string text = "ab\xF0\x9F\x98\x80\x63";
  struct Case {
    size_t capacity;
    size_t units;
    size_t taken;
  } cases[] = {{0, 0, 0}, {2, 2, 2}, {3, 2, 2}, {4, 4, 6}, {5, 5, 7}};
  for (const Case& c : cases) {
    std::vector<WideChar> wide(c.capacity + 1, 0x1111);
    // A start value that no case expects shows that taken is set even when nothing fits.
    size_t taken = 99;
    EXPECT_EQ(WideForDisplay(text, '?', wide.data(), c.capacity, &taken),
              c.units)
        << c.capacity;
    EXPECT_EQ(taken, c.taken) << c.capacity;
    EXPECT_EQ(wide[c.capacity], 0x1111) << "nothing written past the room";
  }
}

}  // namespace
