// The texts of requests and replies: a target's path and query, the key
// compared, JSON strings.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace volan::web {

// A request's target: its path, and its query's names and values decoded
// (%XX and '+').
struct Target {
  std::string path;
  std::map<std::string, std::string> query;
};
Target parse_target(std::string_view target);
std::string percent_decoded(std::string_view s);

// Whether `given` is the key, compared in time that does not depend on where
// they differ; an empty key is never the key.
bool same_key(std::string_view given, std::string_view key);

// `s` as a JSON string: quotes, backslashes and control characters escaped.
std::string json_string(std::string_view s);

}  // namespace volan::web
