// libFuzzer entry: any byte string, opened as a database and read whole,
// must be read or refused with a jet::Error, and nothing else.

#include "jet/error.h"
#include "jet/read_everything.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        jet::readEverything(std::vector<std::uint8_t>(data, data + size));
    } catch (const jet::Error&) {
    }
    return 0;
}
