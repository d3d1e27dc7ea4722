# The standard and third-party headers that most files include: precompiled
# once for the libraries, the programs and the libFuzzer build.
set(BEXON_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint>
  <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <map>
  <memory> <mutex> <optional> <set> <sstream> <string> <thread> <unordered_map>
  <utility> <vector>
  <spdlog/spdlog.h> <fmt/format.h>
  <google/protobuf/message.h> <google/protobuf/generated_message_reflection.h>
  <google/protobuf/repeated_field.h> <google/protobuf/extension_set.h>)
