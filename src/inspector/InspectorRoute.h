#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The routes of the inspector's HTTP server: each answers the paths that
// start with its prefix, for the methods it lists. Handlers run on the
// inspector's own thread, never on the event loop's.
namespace inspector {

struct Request {
    std::string method;                         // "GET", "HEAD", "POST", ...
    std::string path;                           // without the query
    std::string query;                          // after '?', undecoded
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

using Handler = std::function<Response(const Request&)>;

struct Route {
    // "/api/state" matches that path only; a prefix ending in '/' matches
    // every path below it, except "/", which matches the root alone.
    std::string prefix;
    // The methods the route takes; HEAD goes wherever GET does.
    std::vector<std::string> methods{"GET"};
    // Bytes of request body the route takes; a larger body is refused
    // with 413 before the handler runs. 0: no body at all.
    size_t maxBodyBytes = 0;
    Handler handler;
};

} // namespace inspector
