// What the draft's picture and its pages share: the canvas the parts are
// drawn on, and the drawing of a layout's window of the draft on it.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <vector>

#include "draft/draft.h"
#include "tools/draft_layout.h"

namespace volan::tools {

inline constexpr draft::Rgb paper_colour{255, 255, 255};
inline constexpr draft::Rgb ink_colour{0, 0, 0};
inline constexpr draft::Rgb thin_line_colour{160, 160, 160};

inline std::uint32_t packed(draft::Rgb c) {
  return static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b);
}

// What the parts are drawn on: rectangles of one colour, in layers, each
// layer over the one before.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void fill(int x, int y, int w, int h, draft::Rgb colour) = 0;
  virtual void end_layer() {}
  // Whether the canvas takes a block of cells as one image: `columns` by
  // `rows` colours, row after row, each filling a whole cell of `pitch`
  // from (x, y), the grid lines then drawn over them.
  virtual bool takes_images() const { return false; }
  virtual void image(int /*x*/, int /*y*/, int /*pitch*/, int /*columns*/, int /*rows*/,
                     const std::vector<draft::Rgb>& /*colours*/) {}
};

// A cairo surface (SVG, PDF): each layer's rectangles of one colour become
// one path. With `images`, a block of cells is an image scaled up without
// smoothing: in a PDF, a few bytes a cell where each cell's rectangle took
// tens, and as sharp.
class VectorCanvas : public Canvas {
 public:
  explicit VectorCanvas(cairo_t* cr, bool images = false) : cr_(cr), images_(images) {}
  void fill(int x, int y, int w, int h, draft::Rgb c) override {
    batches_[packed(c)].push_back({x, y, w, h});
  }
  void end_layer() override;
  bool takes_images() const override { return images_; }
  void image(int x, int y, int pitch, int columns, int rows,
             const std::vector<draft::Rgb>& colours) override;

 private:
  struct Rect {
    int x, y, w, h;
  };
  cairo_t* cr_;
  bool images_;
  std::map<std::uint32_t, std::vector<Rect>> batches_;
};

// The colour of warp thread `t` and pick `p` (from 0): the draft's, or the
// default of a draft without colours.
draft::Rgb warp_colour(const draft::Draft& draft, int t);
draft::Rgb weft_colour(const draft::Draft& draft, int p);

// The colours the picture of a layout uses, paper first, each once.
std::vector<draft::Rgb> colours_drawn(const draft::Draft& draft, const DraftLayout& layout,
                                      bool structure);

// Draws the layout's window of the draft: paper, cells, grid lines.
void draw_parts(const draft::Draft& draft, const DraftLayout& layout, bool structure,
                Canvas& canvas);

}  // namespace volan::tools
