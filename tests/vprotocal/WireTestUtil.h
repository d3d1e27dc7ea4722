#pragma once

#include <google/protobuf/message.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vprotocal_test {

// "0A 01 FF" -> bytes; spaces are ignored.
inline std::string fromHex(const std::string& hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                               : std::toupper(c) - 'A' + 10;
    if (v < 0 || v > 15) throw std::invalid_argument("bad hex: " + hex);
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd hex: " + hex);
  return out;
}

inline std::string toHex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
    out += buf;
  }
  return out;
}

// Serialises the way the answer and notification builders do: the exact
// size, a zeroed buffer of that size, then SerializeToArray.
inline std::string serialize(const google::protobuf::Message& m) {
  const size_t size = m.ByteSizeLong();
  std::string buf(size, '\0');
  if (size > 0 && !m.SerializeToArray(buf.data(), static_cast<int>(size))) {
    throw std::runtime_error("SerializeToArray failed for " + m.GetTypeName());
  }
  return buf;
}

// A message of type T filled by the given function, behind its base class.
using Builder = std::function<std::unique_ptr<google::protobuf::Message>()>;

template <typename T>
Builder make(std::function<void(T&)> fill) {
  return [fill] {
    auto m = std::make_unique<T>();
    fill(*m);
    return std::unique_ptr<google::protobuf::Message>(std::move(m));
  };
}

}  // namespace vprotocal_test
