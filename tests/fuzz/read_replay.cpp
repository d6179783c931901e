// fuzz read_replay: feeds arbitrary bytes to the replay decoder. A replay it accepts is
// encoded again and must decode to the same streams; anything else must come back as a
// message. Crashes, sanitizer reports, hangs and huge allocations are the findings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/replay.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    REPLAY r;
    std::string msg;
    if (!decode_replay(data, size, &r, &msg)) {
        if (msg.empty())
            std::abort(); // every refusal says why
        return 0;
    }
    const std::vector<uint8_t> again = encode_replay(r);
    REPLAY back;
    if (!decode_replay(again.data(), again.size(), &back, &msg) || back.frames != r.frames ||
        back.steps != r.steps || back.clocks != r.clocks)
        std::abort();
    return 0;
}
