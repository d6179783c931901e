// fuzz settings: feeds arbitrary bytes to the settings reader as a zorvex.ini. Whatever it
// takes must be written back and read again to the same settings, without warnings; a bad
// line may only ever be warned about. Crashes, sanitizer reports and hangs are the findings.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/config.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CONFIG c = config_defaults();
    std::vector<std::string> warnings;
    config_parse(text, "fuzz.ini", &c, &warnings);
    const std::string written = config_format(c);
    CONFIG back = config_defaults();
    std::vector<std::string> again;
    config_parse(written, "fuzz.ini", &back, &again);
    if (!again.empty() || config_format(back) != written)
        std::abort();
    return 0;
}
