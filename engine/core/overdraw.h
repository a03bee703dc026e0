// What of a frame needs drawing. Every picture is measured once, when a
// driver takes it, in cells of 8 x 8 texels: cells with nothing but fully
// clear texels, cells with nothing but opaque ones, and the rest. A frame's
// quads are then drawn only on the tiles of the output where they show: not
// where an opaque picture drawn later covers them, not where their own
// picture is clear. A quad shown on some of its tiles is drawn in upright
// pieces, cut at tile edges (whole output pixels), so every pixel drawn
// samples its picture as the whole quad would have: the same picture,
// fewer pixels filled.
//
// Drivers share it: they measure a picture at upload (`TexelCells`) and ask
// `FramePlanner` which parts of each command to draw, in the frame's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/draw.h"
#include "engine/core/texture.h"

namespace eng {

// A picture's texels, cell by cell.
class TexelCells {
 public:
  static constexpr int kCell = 8;
  TexelCells() = default;
  // Premultiplied pixels: a texel is clear when all four of its bytes are 0.
  explicit TexelCells(const Image& premultiplied);

  int width() const { return w_; }
  int height() const { return h_; }
  // No texel that is not fully clear.
  bool blank() const { return x1_ <= x0_ || y1_ <= y0_; }
  // Every texel opaque.
  bool opaque() const { return opaque_; }
  // The box of the texels that are not fully clear: [x0, x1) x [y0, y1).
  int contentX0() const { return x0_; }
  int contentY0() const { return y0_; }
  int contentX1() const { return x1_; }
  int contentY1() const { return y1_; }
  // Whether every texel of [x0, x1) x [y0, y1) (cut to the picture) is
  // opaque / fully clear, judged by whole cells: a cell holding both kinds
  // answers no to both.
  bool allOpaque(int x0, int y0, int x1, int y1) const;
  bool allClear(int x0, int y0, int x1, int y1) const;

 private:
  bool none(uint8_t bit, int x0, int y0, int x1, int y1) const;

  int w_ = 0, h_ = 0, cw_ = 0, ch_ = 0;
  int x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  bool opaque_ = false;
  std::vector<uint8_t> cells_;  // per cell: kShows | kSeeThrough
};

// Where the canvas lands on the output: canvas (x, y), origin bottom-left,
// is output pixel (x0 + x * sx, y0 + (canvas height - y) * sy), origin
// top-left; the canvas covers w x h output pixels from (x0, y0).
struct OutputPlace {
  int x0 = 0, y0 = 0, w = 0, h = 0;
  Size canvas;
};

// A box of the output or of the canvas: [x0, x1] x [y0, y1].
struct OutputBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One part of a command to draw: all of it, one of its quads whole, or one
// of its quads cut down (`cut`: the four corners, in the draw list's corner
// order, canvas units).
struct DrawPiece {
  enum class Kind : uint8_t { Command, Quad, Cut };
  Kind kind = Kind::Command;
  uint32_t command = 0;
  uint32_t quad = 0;
  Vertex cut[4];
};

// A blend under which an opaque texel leaves nothing of what is below.
bool blendCovers(BlendFunc b);
// A blend under which a fully clear texel leaves what is below as it was.
bool blendKeepsBelowClear(BlendFunc b);
// A command made of whole quads, four corners each (bottom-left,
// bottom-right, top-left, top-right) as the draw list adds them.
bool isQuadList(const DrawCommand& cmd);

class FramePlanner {
 public:
  // The output is cut into tiles of this many pixels a side.
  static constexpr int kTile = 16;

  // The picture a command draws, measured (null: not known, or the command
  // draws no picture: then it hides nothing and is drawn wherever it may
  // show). Asked only of commands that show somewhere, nearest the top
  // first.
  using CellsOf = std::function<const TexelCells*(size_t command)>;

  // Off: every command is drawn whole, in order, and runs are made only of
  // neighbours (the frame as it is, to compare a planned one with).
  void setPlanning(bool on) { planning_ = on; }
  bool planning() const { return planning_; }

  // The pieces of `frame` to draw, in order.
  const std::vector<DrawPiece>& plan(const DrawList& frame, const OutputPlace& out,
                                     const CellsOf& cellsOf);
  const std::vector<DrawPiece>& pieces() const { return pieces_; }

  // The planned pieces put in runs that share a texture and a blend (as
  // `textureOf` a command says; null: not drawn), so that each run is one
  // renderer call: a piece joins the latest run of its kind unless a piece
  // of another kind drawn after that run overlaps it (drawn in another
  // order, pieces that do not overlap give the same pixels). Reorders
  // pieces(); each run is a range of them.
  struct Run {
    size_t first = 0, count = 0;
  };
  const std::vector<Run>& group(const DrawList& frame,
                                const std::function<const void*(size_t command)>& textureOf);
  // Of the last plan: quads left out (hidden, clear or off the canvas), and
  // quads drawn cut down.
  size_t hiddenQuads() const { return hidden_; }
  size_t cutQuads() const { return cut_; }

 private:
  struct Grid;
  // Opaque pictures drawn later hide this many boxes of the output to the
  // pixel (beyond the tiles they cover whole).
  static constexpr size_t kMostCovers = 16;
  // Whether every pixel of `part` lies under one of those boxes.
  bool underCover(const OutputBox& part) const;
  void planQuad(const DrawCommand& cmd, uint32_t c, uint32_t q, const Grid& g,
                const TexelCells* cells);

  std::vector<uint8_t> covered_;  // per tile: an opaque picture drawn later covers it
  std::vector<OutputBox> covers_;
  std::vector<uint8_t> shows_;  // scratch: the tiles a quad shows on
  std::vector<DrawPiece> pieces_;
  OutputPlace out_;  // of the last plan
  // A run while the runs are being made.
  struct Gathering {
    const void* texture = nullptr;
    BlendFunc blend;
    OutputBox all;                 // the boxes' hull
    std::vector<OutputBox> boxes;  // each piece's, in output pixels
    std::vector<size_t> pieces;
  };
  std::vector<Gathering> gathering_;
  std::vector<DrawPiece> grouped_;
  std::vector<Run> runs_;
  size_t hidden_ = 0, cut_ = 0;
  bool planning_ = true;
};

}  // namespace eng
