// One deflate stream over a whole connection, cut into messages: each
// message is what the stream gives for the bytes put in since the message
// before, flushed so that the other end can read them all at once (the
// four bytes of the flush's empty block left off, as permessage-deflate
// leaves them off). Unlike a stream flushed in full at every message, it
// remembers the last 32 KiB it sent, so a message like an earlier one
// costs a few bytes.
#pragma once

#include <zlib.h>

#include <memory>
#include <string>
#include <string_view>

namespace volan::web {

// The bytes the stream leaves off each message, which the reader puts back.
inline constexpr std::string_view flush_tail{"\x00\x00\xff\xff", 4};

class Deflater {
 public:
  Deflater();
  // The next message for `bytes`; std::bad_alloc when zlib has no memory.
  std::string next(std::string_view bytes);

 private:
  struct End {
    void operator()(z_stream* z) const;
  };
  std::unique_ptr<z_stream, End> z_;
};

// The other end, for the tests: the bytes of each message in turn; false
// for a message that is not the next part of the stream.
class Inflater {
 public:
  Inflater();
  bool next(std::string_view message, std::string& bytes);

 private:
  struct End {
    void operator()(z_stream* z) const;
  };
  std::unique_ptr<z_stream, End> z_;
};

}  // namespace volan::web
