#include "weaving/sqlite_library.h"

#include <dlfcn.h>

#include "os/capitals.h"

namespace volan::weaving {

namespace {

template <class F>
bool look_up(void* library, const char* name, F& f, std::string& missing) {
  f = reinterpret_cast<F>(dlsym(library, name));
  if (!f && missing.empty()) missing = name;
  return f != nullptr;
}

}  // namespace

std::unique_ptr<const SqliteLibrary> load_sqlite_library(const char* soname, std::string& why) {
  // Bound at once (a missing symbol shows here, not in the middle of a
  // keep) and kept to itself: its names never stand in for anyone else's.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* e = dlerror();
    why = "THE PLACE IS NOT KEPT: SQLITE CANNOT BE LOADED: " + os::upper(e ? e : soname);
    return nullptr;
  }
  auto lib = std::make_unique<SqliteLibrary>();
  std::string missing;
  look_up(library, "sqlite3_open_v2", lib->open_v2, missing);
  look_up(library, "sqlite3_close", lib->close, missing);
  look_up(library, "sqlite3_busy_timeout", lib->busy_timeout, missing);
  look_up(library, "sqlite3_exec", lib->exec, missing);
  look_up(library, "sqlite3_free", lib->free, missing);
  look_up(library, "sqlite3_prepare_v2", lib->prepare_v2, missing);
  look_up(library, "sqlite3_bind_text", lib->bind_text, missing);
  look_up(library, "sqlite3_bind_int64", lib->bind_int64, missing);
  look_up(library, "sqlite3_step", lib->step, missing);
  look_up(library, "sqlite3_column_int64", lib->column_int64, missing);
  look_up(library, "sqlite3_finalize", lib->finalize, missing);
  look_up(library, "sqlite3_errcode", lib->errcode, missing);
  look_up(library, "sqlite3_errmsg", lib->errmsg, missing);
  if (!missing.empty()) {
    why = "THE PLACE IS NOT KEPT: SQLITE CANNOT BE LOADED: " + os::upper(soname) + " HAS NO " +
          os::upper(missing);
    dlclose(library);
    return nullptr;
  }
  return lib;
}

const SqliteLibrary* sqlite_library(std::string& why) {
  struct Loaded {
    std::string why;
    std::unique_ptr<const SqliteLibrary> library = load_sqlite_library(sqlite_soname, why);
  };
  static const Loaded loaded;
  if (!loaded.library) why = loaded.why;
  return loaded.library.get();
}

}  // namespace volan::weaving
