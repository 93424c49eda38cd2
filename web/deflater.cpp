#include "web/deflater.h"

#include <new>

namespace volan::web {

namespace {

// Raw deflate (no zlib header), the largest window, as a browser's
// DecompressionStream("deflate-raw") reads it.
constexpr int window_bits = -15;

}  // namespace

void Deflater::End::operator()(z_stream* z) const {
  deflateEnd(z);
  delete z;
}

void Inflater::End::operator()(z_stream* z) const {
  inflateEnd(z);
  delete z;
}

Deflater::Deflater() : z_(new z_stream{}) {
  if (deflateInit2(z_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    z_.release();  // nothing to end
    throw std::bad_alloc();
  }
}

std::string Deflater::next(std::string_view bytes) {
  std::string out;
  z_->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z_->avail_in = static_cast<uInt>(bytes.size());
  char buf[16384];
  // A sync flush: everything put in comes out, the history kept.
  do {
    z_->next_out = reinterpret_cast<Bytef*>(buf);
    z_->avail_out = sizeof buf;
    deflate(z_.get(), Z_SYNC_FLUSH);
    out.append(buf, sizeof buf - z_->avail_out);
  } while (z_->avail_out == 0);
  if (out.size() >= flush_tail.size() && std::string_view(out).ends_with(flush_tail))
    out.resize(out.size() - flush_tail.size());
  return out;
}

Inflater::Inflater() : z_(new z_stream{}) {
  if (inflateInit2(z_.get(), window_bits) != Z_OK) {
    z_.release();
    throw std::bad_alloc();
  }
}

bool Inflater::next(std::string_view message, std::string& bytes) {
  std::string in(message);
  in += flush_tail;
  bytes.clear();
  z_->next_in = reinterpret_cast<Bytef*>(in.data());
  z_->avail_in = static_cast<uInt>(in.size());
  char buf[16384];
  do {
    z_->next_out = reinterpret_cast<Bytef*>(buf);
    z_->avail_out = sizeof buf;
    int r = inflate(z_.get(), Z_SYNC_FLUSH);
    if (r != Z_OK && !(r == Z_BUF_ERROR && z_->avail_in == 0)) return false;
    bytes.append(buf, sizeof buf - z_->avail_out);
  } while (z_->avail_in > 0 || z_->avail_out == 0);
  return true;
}

}  // namespace volan::web
