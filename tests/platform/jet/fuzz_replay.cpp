// Runs the reader's fuzz entry (bench/jet_read_fuzz.cpp) without libFuzzer:
// each seed file as it is, then a fixed number of mutants of it made by a
// generator with a fixed seed, so every run does exactly the same work. The
// sanitizers of the test build turn any memory fault into a failure.
//   jet_read_fuzz_replay MUTANTS SEED_FILE...
// bench/fuzz runs the same entry under libFuzzer for open-ended fuzzing.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

constexpr std::size_t kPageSize = 4096;  // Jet 4.0 pages; mutations favour their headers

std::vector<std::uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read seed %s\n", path);
        std::exit(2);
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

// One mutation at a time, each a kind of damage a reader must survive.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    std::vector<std::uint8_t> mutate(std::vector<std::uint8_t> bytes) {
        const int steps = 1 + int(next(4));
        for (int i = 0; i < steps && !bytes.empty(); ++i) mutateOnce(bytes);
        return bytes;
    }

private:
    // Raw engine output only (no distributions), so the sequence is the same
    // on every standard library.
    std::uint32_t next(std::uint32_t bound) { return bound ? std::uint32_t(random_() % bound) : 0; }

    // Mostly within the first bytes of a page, where the structure lies.
    std::size_t offset(std::size_t size) {
        if (next(4) == 0) return next(std::uint32_t(size));
        const std::size_t pages = (size + kPageSize - 1) / kPageSize;
        const std::size_t at = next(std::uint32_t(pages)) * kPageSize + next(64);
        return at < size ? at : size - 1;
    }

    void put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int width) {
        for (int i = 0; i < width && at + i < bytes.size(); ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
    }

    void mutateOnce(std::vector<std::uint8_t>& bytes) {
        static const std::uint32_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF,
                                                    kPageSize, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
        const std::size_t at = offset(bytes.size());
        switch (next(6)) {
            case 0: bytes[at] ^= std::uint8_t(1u << next(8)); break;
            case 1: bytes[at] = std::uint8_t(random_()); break;
            case 2: put(bytes, at, interesting[next(std::size(interesting))], 2); break;
            case 3: put(bytes, at, interesting[next(std::size(interesting))], 4); break;
            case 4: bytes.resize(at); break;  // a file cut short
            default: {                         // one page copied over another
                const std::size_t pages = bytes.size() / kPageSize;
                if (pages < 2) break;
                const std::size_t from = next(std::uint32_t(pages)) * kPageSize;
                const std::size_t to = next(std::uint32_t(pages)) * kPageSize;
                std::copy_n(bytes.begin() + std::ptrdiff_t(from), kPageSize, bytes.begin() + std::ptrdiff_t(to));
            }
        }
    }

    std::mt19937 random_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MUTANTS SEED_FILE...\n", argv[0]);
        return 2;
    }
    const int mutants = std::atoi(argv[1]);
    long inputs = 0;
    for (int i = 2; i < argc; ++i) {
        const std::vector<std::uint8_t> seed = readFile(argv[i]);
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
        Mutator mutator(std::uint32_t(seed.size()) ^ 0x5eed1e55u);
        for (int n = 0; n < mutants; ++n) {
            const std::vector<std::uint8_t> input = mutator.mutate(seed);
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
        inputs += 1 + mutants;
    }
    std::printf("%ld inputs read or refused\n", inputs);
    return 0;
}
