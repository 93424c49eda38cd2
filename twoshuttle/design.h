// The arithmetic of a two-shuttle weft-faced design, with no screen in it.
//
// The threading repeat is typed as one character per warp position, each
// character naming a block (a group of warp ends that rise together). A design
// row names the blocks that show the pattern weft; every other position shows
// the background weft. The sequence of rows is the treadling.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace volan::twoshuttle {

inline constexpr int design_columns = 40;
inline constexpr int design_rows = 19;
inline constexpr int longest_repeat = 50;

// The display mode both design programs show a design in, written to the
// colour adapter's mode-control port: bit 0 clear (40 columns), bits 1 and 2
// clear (colour text), bit 3 set (display on), bit 5 clear (no blinking, so
// the attribute's top bit brightens the background and all sixteen colours
// serve as backgrounds).
inline constexpr std::uint8_t design_display_mode = 0x08;

// The sixteen colour numbers as the colour dialogue lists them.
extern const std::array<const char*, 16> colour_names;

// The block a character stands for: its code minus 64, so "A" is block 1.
// A small letter is a block of its own (a is 33), never the capital's.
int block_number(unsigned char ch);

// Whole repeats that fit the design width; 0 for a repeat wider than it.
int repeat_count(int repeat_length);

// Why a typed threading repeat cannot be used, or empty when it can.
std::string repeat_refusal(std::string_view repeat);

// The columns (from 1) a row's letters colour, in the order they are drawn:
// letter by letter, repeat by repeat, position by position. A letter that
// occurs twice draws its cells twice; a letter not in the repeat draws none.
std::vector<int> pattern_columns(std::string_view repeat, std::string_view letters);

// A colour number as the screen takes it: the nearest whole number, half
// away from zero (14.5 is 15).
int colour_number(float typed);
bool colour_in_range(float typed);

// Whether a typed row number names one of the design's rows.
bool is_design_row(float typed);

}  // namespace volan::twoshuttle
