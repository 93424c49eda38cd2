// The WeavePoint .wpo reader. A .wpo file is binary: a 24-byte header
// (the byte 123; the file's version; its kind, 100 a liftplan, 101 a tie-up
// with one treadle a pick, 102 a tie-up with treadles pressed together; the
// harnesses, the treadles, the shed, ends and picks per inch, the numbers of
// ends and picks), then lists that each begin with their length in two
// bytes, high byte first: the threading (a harness a byte, 0 unthreaded), the
// warp and the weft colours (a byte each, the colour's place in the table
// from 0). Then the tie-up (a mask per treadle), the treadling or the
// liftplan (masks, or a treadle a byte): a mask holds a bit per harness or
// treadle, harness 1 the lowest bit of its first byte, in as few bytes as
// the count needs. 66 bytes the reader has no use for, the colour table (a
// count byte, then red, green and blue a byte each: 0 to 63 before version
// 4, 0 to 255 from it), and the rest, which is not read. Every count is
// checked against what is left of the file before it is used, and a refusal
// names the byte (from 0) and the part of the file.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "draft/formats.h"
#include "draft/native.h"
#include "draft/wif_text.h"

namespace volan::draft {

namespace {

using namespace detail;

constexpr unsigned char wpo_mark = 123;
constexpr int liftplan_kind = 100, single_treadle_kind = 101, multiple_treadle_kind = 102;
constexpr int newest_known_version = 7;
constexpr std::size_t header_bytes = 24;
constexpr std::size_t unread_grids = 66;

int mask_bytes(int bits) { return (bits + 7) / 8; }

class WpoReader {
 public:
  explicit WpoReader(std::string_view bytes) : bytes_(bytes) {}
  ReadResult read();

 private:
  bool refuse(std::size_t at, std::string reason) {
    refusal_ = {0, section_, "BYTE " + std::to_string(at) + ": " + reason};
    return false;
  }
  bool need(std::size_t n) {
    return bytes_.size() - at_ >= n || refuse(bytes_.size(), "THE FILE ENDS TOO SOON");
  }
  int byte(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
  bool length(int& out) {
    if (!need(2)) return false;
    out = byte(at_) << 8 | byte(at_ + 1);
    at_ += 2;
    return true;
  }
  bool header();
  bool list(const char* section, std::size_t& start, int& n);
  bool masks(const char* section, int count, int bits, std::vector<Mask>& out);
  bool harness_list(std::size_t start, int n, const Kind& kind, const Kind& along,
                    std::vector<Mask>& out);
  bool colour_table();
  bool colours(const char* section, std::size_t start, int n, int count, Rgb base,
               std::vector<Rgb>& out);

  std::string_view bytes_;
  std::size_t at_ = 0;
  std::string section_;
  Refusal refusal_;
  std::vector<std::string> warnings_;

  int version_ = 0, kind_ = 0;
  Weaving weaving_;
  int ends_per_inch_ = 0, picks_per_inch_ = 0;
  std::size_t threading_at_ = 0, warp_at_ = 0, weft_at_ = 0;
  int threading_n_ = 0, warp_n_ = 0, weft_n_ = 0;
  std::vector<Rgb> table_;
};

bool WpoReader::header() {
  section_ = "HEADER";
  if (!need(1)) return false;
  if (byte(0) != wpo_mark) return refuse(0, "IT IS NOT A WEAVEPOINT FILE");
  if (!need(3)) return false;
  version_ = byte(1);
  kind_ = byte(2);
  if (kind_ != liftplan_kind && kind_ != single_treadle_kind && kind_ != multiple_treadle_kind)
    return refuse(2, "DRAFT KIND " + std::to_string(kind_) +
                         " IS NEITHER A LIFTPLAN (100) NOR A TIE-UP (101, 102)");
  if (!need(header_bytes)) return false;
  if (version_ > newest_known_version)
    warnings_.push_back("A WEAVEPOINT FILE OF VERSION " + std::to_string(version_) +
                        ", NEWER THAN THOSE KNOWN");
  Weaving& w = weaving_;
  w.harnesses = byte(4);
  if (w.harnesses > max_harnesses)
    return refuse(4, count_beyond_limit(harness, std::to_string(w.harnesses)));
  w.treadles = byte(5);
  if (w.treadles > max_treadles)
    return refuse(5, count_beyond_limit(treadle, std::to_string(w.treadles)));
  w.tieup_rising = w.liftplan_rising = byte(7) == 0;
  ends_per_inch_ = byte(9);
  picks_per_inch_ = byte(10);
  w.threads = byte(13) << 8 | byte(14);
  if (w.threads > max_threads)
    return refuse(13, count_beyond_limit(thread, std::to_string(w.threads)));
  w.picks = byte(15) << 8 | byte(16);
  if (w.picks > max_picks) return refuse(15, count_beyond_limit(pick, std::to_string(w.picks)));
  at_ = header_bytes;
  return true;
}

// A list of a byte an entry: where its entries begin and how many there are.
bool WpoReader::list(const char* section, std::size_t& start, int& n) {
  section_ = section;
  if (!length(n) || !need(n)) return false;
  start = at_;
  at_ += n;
  return true;
}

// Harness (or treadle) numbers a byte each, 0 for none. An entry beyond the
// stated count adds threads or picks up to the last that holds one.
bool WpoReader::harness_list(std::size_t start, int n, const Kind& kind, const Kind& along,
                             std::vector<Mask>& out) {
  int last = 0;
  for (int i = 0; i < n; ++i) {
    int h = byte(start + i);
    if (h > kind.limit) return refuse(start + i, beyond_limit(kind, std::to_string(h)));
    if (h != 0) last = i + 1;
  }
  if (last > along.limit)
    return refuse(start + along.limit, beyond_limit(along, std::to_string(along.limit + 1)));
  out.assign(last, 0);
  for (int i = 0; i < last; ++i)
    if (int h = byte(start + i)) out[i] = Mask{1} << (h - 1);
  return true;
}

// `count` masks of `bits` bits each (count < 0: a length first), trailing
// empty ones beyond the limit passed over.
bool WpoReader::masks(const char* section, int count, int bits, std::vector<Mask>& out) {
  section_ = section;
  if (count < 0 && !length(count)) return false;
  std::size_t width = mask_bytes(bits);
  if (!need(width * count)) return false;
  std::size_t start = at_;
  at_ += width * count;
  int last = 0;
  for (int i = 0; i < count; ++i)
    for (std::size_t b = 0; b < width; ++b)
      if (byte(start + i * width + b) != 0) last = i + 1;
  if (last > max_picks)
    return refuse(start + max_picks * width, beyond_limit(pick, std::to_string(max_picks + 1)));
  out.assign(last, 0);
  for (int i = 0; i < last; ++i)
    for (std::size_t b = 0; b < width; ++b) out[i] |= Mask(byte(start + i * width + b)) << (8 * b);
  return true;
}

bool WpoReader::colour_table() {
  section_ = "COLOR TABLE";
  if (!need(1)) return false;
  int n = byte(at_++);
  if (!need(3 * static_cast<std::size_t>(n))) return false;
  int high = version_ >= 4 ? 255 : 63;
  for (int i = 0; i < n; ++i) {
    std::uint8_t rgb[3];
    for (int c = 0; c < 3; ++c) {
      int v = byte(at_);
      if (v > high)
        return refuse(at_, "COLOUR VALUE " + std::to_string(v) + " IS OUTSIDE THE RANGE 0," +
                               std::to_string(high));
      // The nearest of 0 to 255, a half up (v * 255 / high, rounded).
      rgb[c] = static_cast<std::uint8_t>((2 * v * 255 + high) / (2 * high));
      ++at_;
    }
    table_.push_back({rgb[0], rgb[1], rgb[2]});
  }
  return true;
}

// A thread beyond the list takes the colour of the list's last entry;
// without a list every thread has `base`, the readers' colour.
bool WpoReader::colours(const char* section, std::size_t start, int n, int count, Rgb base,
                        std::vector<Rgb>& out) {
  section_ = section;
  out.assign(count, base);
  if (n == 0) return true;
  for (int i = 0; i < n && i < count; ++i)
    if (byte(start + i) >= static_cast<int>(table_.size()))
      return refuse(start + i,
                    "COLOUR " + std::to_string(byte(start + i)) + " IS NOT IN THE COLOUR TABLE");
  int last = byte(start + n - 1);
  if (count > n && last >= static_cast<int>(table_.size()))
    return refuse(start + n - 1, "COLOUR " + std::to_string(last) + " IS NOT IN THE COLOUR TABLE");
  for (int i = 0; i < count; ++i) out[i] = table_[byte(start + std::min(i, n - 1))];
  return true;
}

ReadResult WpoReader::read() {
  if (bytes_.size() > max_wpo_bytes)
    return {std::nullopt,
            {0, "", "THE FILE IS LARGER THAN " + std::to_string(max_wpo_bytes >> 20) + " MB"},
            {}};
  Weaving& w = weaving_;
  bool ok = header() && list("THREADING", threading_at_, threading_n_) &&
            harness_list(threading_at_, threading_n_, harness, thread, w.threading) &&
            list("WARP COLORS", warp_at_, warp_n_) && list("WEFT COLORS", weft_at_, weft_n_);
  if (ok && kind_ == liftplan_kind) {
    w.has_liftplan = true;
    ok = masks("LIFTPLAN", -1, w.harnesses, w.liftplan);
  } else if (ok) {
    w.has_tieup = w.has_treadling = true;
    ok = masks("TIEUP", w.treadles, w.harnesses, w.tieup);
    if (ok) w.tieup.resize(w.treadles, 0);
    std::size_t start = 0;
    int n = 0;
    if (ok && kind_ == multiple_treadle_kind)
      ok = masks("TREADLING", -1, w.treadles, w.treadling);
    else if (ok)
      ok = list("TREADLING", start, n) && harness_list(start, n, treadle, pick, w.treadling);
  }
  if (ok) {
    section_ = "COLOR TABLE";
    ok = need(unread_grids);
    at_ += ok ? unread_grids : 0;
  }
  ok = ok && colour_table();
  if (!ok) return {std::nullopt, refusal_, {}};

  ReadResult result;
  Draft d;
  weave_into(w, d, result.warnings);
  d.program = "WeavePoint";
  d.program_version = std::to_string(version_);
  if (!colours("WARP COLORS", warp_at_, warp_n_, d.threads(), default_warp_colour,
               d.warp_colours) ||
      !colours("WEFT COLORS", weft_at_, weft_n_, d.pick_count(), default_weft_colour,
               d.weft_colours))
    return {std::nullopt, refusal_, {}};
  if (ends_per_inch_ > 0) d.warp = {"Inches", 1.0 / ends_per_inch_, 0};
  if (picks_per_inch_ > 0) d.weft = {"Inches", 1.0 / picks_per_inch_, 0};
  result.warnings.insert(result.warnings.begin(), warnings_.begin(), warnings_.end());
  result.draft = std::move(d);
  return result;
}

}  // namespace

ReadResult parse_wpo(std::string_view bytes) { return WpoReader(bytes).read(); }

}  // namespace volan::draft
