// A fuzz target without libFuzzer: each file of the folders (or the files) given is fed to the
// target's entry once, in name order, so that the normal build compiles every target and its
// tests replay the corpus. A finding aborts the run as under libFuzzer.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// As `fuzz/run.sh` runs libFuzzer: no input beyond 1 MB.
constexpr std::uintmax_t kReplayMaxInputBytes = 1u << 20;

std::vector<std::filesystem::path> replayInputs(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path given(argv[i]);
        std::error_code ec;
        if (fs::is_directory(given, ec)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(given, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(given, ec)) {
            inputs.push_back(given);
        }
    }
    return inputs;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::filesystem::path> inputs = replayInputs(argc, argv);
    if (inputs.empty()) {
        std::fprintf(stderr, "%s: no input to replay\n", argv[0]);
        return 1;
    }
    for (const auto& file : inputs) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.size() > kReplayMaxInputBytes)
            bytes.resize(kReplayMaxInputBytes);
        const auto start = std::chrono::steady_clock::now();
        // libFuzzer hands an input in a buffer of its own size: a read past it is a finding.
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(data.data(), data.size());
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("%s: %zu bytes, %lld ms\n", file.filename().c_str(), data.size(),
                    static_cast<long long>(took.count()));
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
