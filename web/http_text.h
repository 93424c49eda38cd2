// The texts of requests and replies: a target's path and query, the key
// compared, JSON strings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The Host a request names, as the server knows it: the entry of `hosts`
// (written in small letters) it names, whatever its letters' case; nullopt
// for a name the server was not started for.
std::optional<std::string> known_host(std::string_view given,
                                      const std::vector<std::string>& hosts);

// The Host names a server listening on `address` (and called `names`, as
// given by the weaver) answers to, each with its port.
std::vector<std::string> host_names(const std::string& address, unsigned short port,
                                    const std::vector<std::string>& names);
// Whether `name` may be given as a name of the server: letters, digits,
// '.', '-', or an IPv6 address in brackets.
bool is_host_name(std::string_view name);

// `s` as a JSON string: quotes, backslashes and control characters escaped.
std::string json_string(std::string_view s);

}  // namespace volan::web
