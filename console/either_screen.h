// The console's statements are written once for both screens, the colour
// text screen and the cell screen: these read either one's cursor and size
// alike. Only the console's own files include this.
#pragma once

#include "console/screen/cells.h"
#include "console/screen/screen.h"

namespace volan::either {

inline int width(const Screen& s) { return s.width; }
inline int width(const CellScreen& s) { return s.columns(); }
inline int row(const Screen& s) { return s.row; }
inline int row(const CellScreen& s) { return s.row(); }
inline int column(const Screen& s) { return s.column; }
inline int column(const CellScreen& s) { return s.column(); }
inline bool pending_wrap(const Screen& s) { return s.pending_wrap; }
inline bool pending_wrap(const CellScreen& s) { return s.pending_wrap(); }

}  // namespace volan::either
