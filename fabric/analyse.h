// Fabric analysis: a pattern typed as warp and weft marks, row by row from the
// bottom of the cloth, becomes the loom set-up that weaves it. Columns with the
// same marks share a harness (the frame that lifts the warp threads drawn
// through it: the threading), rows with the same text share a treadle (the
// pedal that weaves them: the treadling), and the tie-up says which harnesses
// each treadle raises.
#pragma once

#include <string>
#include <vector>

namespace volan::fabric {

inline constexpr char warp_mark = '1';  // the warp thread shows on top
inline constexpr char weft_mark = '2';  // the weft thread shows on top

// Harnesses, treadles, rows and columns are numbered from 1; the vectors hold
// number n at index n - 1. The tables grow with the pattern: there is no limit
// on the width or on the harnesses and treadles it needs.
struct FabricAnalysis {
  int pattern_width = 0;                     // the length of row 1
  std::vector<int> harness_of_column;        // the harness each column is threaded on
  std::vector<std::string> mark_sequences;   // each harness's column marks, row 1 upward
  std::vector<int> first_column_of_harness;  // the column that created each harness
  std::vector<int> treadle_of_row;           // the treadle each row is woven on
  std::vector<int> first_row_of_treadle;     // the row that created each treadle
  std::vector<std::string> tie_up;           // per harness, one "O" or blank per treadle

  int harness_count() const { return static_cast<int>(mark_sequences.size()); }
  int treadle_count() const { return static_cast<int>(first_row_of_treadle.size()); }
};

// Rows from the bottom of the cloth (row 1) upward, each read from left to right.
FabricAnalysis analyse_fabric(const std::vector<std::string>& rows);

// The draft as screen lines: the pattern with its treadling from the top row
// down, the dividing line, then the threading with its tie-up from the highest
// harness down, so that row 1 and harness 1 come lowest, nearest the weaver.
std::vector<std::string> draft_lines(const std::vector<std::string>& rows,
                                     const FabricAnalysis& analysis);

}  // namespace volan::fabric
