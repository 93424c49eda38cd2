// SQLite, loaded from its shared library the first time a place is looked
// up or kept rather than by the loader at every start: most starts of the
// programs that can keep a place (the editor is one) never do, and mapping
// and relocating the library, with the maths library it pulls in, was a
// fifth of such a program's start. Only its header is needed to build.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace volan::weaving {

// The functions the place book calls, found in the library by name.
struct SqliteLibrary {
  decltype(&sqlite3_open_v2) open_v2;
  decltype(&sqlite3_close) close;
  decltype(&sqlite3_busy_timeout) busy_timeout;
  decltype(&sqlite3_exec) exec;
  decltype(&sqlite3_free) free;
  decltype(&sqlite3_prepare_v2) prepare_v2;
  decltype(&sqlite3_bind_text) bind_text;
  decltype(&sqlite3_bind_int64) bind_int64;
  decltype(&sqlite3_step) step;
  decltype(&sqlite3_column_int64) column_int64;
  decltype(&sqlite3_finalize) finalize;
  decltype(&sqlite3_errcode) errcode;
  decltype(&sqlite3_errmsg) errmsg;
};

// The shared library the system's SQLite 3 is installed as.
inline constexpr const char* sqlite_soname = "libsqlite3.so.0";

// The library loaded (once, on the first call) with its functions; or
// nullptr, `why` then saying in the console's words why it could not be.
const SqliteLibrary* sqlite_library(std::string& why);

// `soname` loaded and its functions looked up, each call anew: nullptr and
// `why` when the library cannot be loaded or lacks one of them.
// (The library itself stays loaded: what it returned may point into it.)
std::unique_ptr<const SqliteLibrary> load_sqlite_library(const char* soname, std::string& why);

}  // namespace volan::weaving
