#pragma once

#include <string>

// What a request's handling notes for its answer, on the thread that handles
// it: the name of the request's message and, when the request is refused,
// why. The dispatcher begins each request with begin() and reads both once
// its answer is made; code below it that refuses says why with refuse().
namespace requestnote {

// Forgets what the last request on this thread noted.
void begin();
// The request is refused for this reason (a plain sentence, no full stop).
// The first reason noted for a request is kept: the one nearest the cause.
void refuse(std::string reason);
// The request's message full type name ("ProjectOperate.GlobalColor.
// CSetGlobalBrightness", a generated descriptor's, which lives as long as the
// program); the first one noted is kept.
void message(const std::string& name);

// "" when none was noted.
const std::string& reason();
// Null when none was noted.
const std::string* messageName();

}  // namespace requestnote
