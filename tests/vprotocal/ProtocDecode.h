#pragma once
// protoc --decode run on serialised bytes, from inside the schema folder.
// The test program defines BEXON_PROTOC and BEXON_PROTO_DIR.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace vprotocal_test {

inline std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

// Writes the bytes to dir/in.bin and decodes them as `type` of `file`;
// returns protoc's output and exit status.
inline std::pair<std::string, int> decode(const std::string& type, const std::string& file,
                                          const std::string& bytes, const std::filesystem::path& dir) {
  const std::filesystem::path in = dir / "in.bin";
  {
    std::ofstream os(in, std::ios::binary);
    os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string cmd = "cd " + shellQuote(BEXON_PROTO_DIR) + " && " + shellQuote(BEXON_PROTOC) +
                          " --decode=" + type + " " + shellQuote(file) + " < " +
                          shellQuote(in.string()) + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return {"popen failed", -1};
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return {out, status};
}

}  // namespace vprotocal_test
