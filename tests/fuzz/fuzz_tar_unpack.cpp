// Fuzz target: random archives through the in-process unpack of the
// platform layer. The first byte chooses the input: odd, the rest is a tar
// stream that the target compresses with gzip first (so the tar reader sees
// it); even, the rest is taken as the compressed archive. Whatever it holds,
// only folders and regular files appear, all inside the unpack folder: the
// folder beside it keeps its one file unchanged and nothing else appears
// next to them.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <spdlog/spdlog.h>
#include <zlib.h>

#include "FuzzTarget.h"
#include "platform/TarGz.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch()
{
    static const fs::path root = [] {
        char pattern[] = "/tmp/bexon-fuzz-tar-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            std::abort();
        }
        spdlog::set_level(spdlog::level::off);
        fs::create_directories(fs::path(pattern) / "beside");
        std::ofstream(fs::path(pattern) / "beside" / "kept") << "kept";
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        });
        return fs::path(pattern);
    }();
    return root;
}

std::string gzipped(const uint8_t* data, size_t size)
{
    z_stream zs{};
    if (deflateInit2(&zs, 1, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        std::abort();
    }
    std::string out(deflateBound(&zs, static_cast<uLong>(size)) + 64, '\0');
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) {
        std::abort();
    }
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

void check(const fs::path& root)
{
    const fs::path out = root / "out";
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name != "out" && name != "beside") {
            std::abort();  // something appeared beside the unpack folder
        }
    }
    for (const auto& entry : fs::directory_iterator(root / "beside")) {
        if (entry.path().filename() != "kept") {
            std::abort();
        }
    }
    std::ifstream kept(root / "beside" / "kept");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    if (text != "kept") {
        std::abort();
    }
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        const fs::file_type type = entry.symlink_status().type();
        if (type != fs::file_type::regular && type != fs::file_type::directory) {
            std::abort();  // a link, device or pipe was made
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const fs::path& root = scratch();
    const fs::path out = root / "out";
    std::error_code ec;
    fs::remove_all(out, ec);
    fs::create_directories(out);
    const std::string archive = (data[0] & 1) != 0 ? gzipped(data + 1, size - 1)
                                                   : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    std::istringstream in(archive);
    const platform::STarUnpackResult result = platform::UnpackTarGz(in, out.string(), 1 << 20, 256);
    if (!result.complete && result.error.empty()) {
        std::abort();  // a stop always says why
    }
    check(root);
    return 0;
}
