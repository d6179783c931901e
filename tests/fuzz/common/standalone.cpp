// standalone: the entry point of a fuzz target built without libFuzzer. Feeds every file
// named on the command line, or found in a folder named there, to the target once, in name
// order, and prints each name before it runs so that a failure names its input.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void collect(const std::string& path, std::vector<std::string>* out)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        out->push_back(path);
        return;
    }
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.')
                collect(path + "/" + e->d_name, out);
        ::closedir(d);
    }
}

static bool read_whole(const std::string& path, std::vector<uint8_t>* data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data->insert(data->end(), buf, buf + n);
    std::fclose(f);
    return true;
}

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++)
        collect(argv[i], &files);
    std::sort(files.begin(), files.end());
    // Read every input before the target changes the current folder.
    std::vector<std::vector<uint8_t>> inputs(files.size());
    for (size_t i = 0; i < files.size(); i++)
        if (!read_whole(files[i], &inputs[i])) {
            std::fprintf(stderr, "cannot read %s\n", files[i].c_str());
            return 1;
        }
    LLVMFuzzerInitialize(&argc, &argv);
    for (size_t i = 0; i < files.size(); i++) {
        std::fprintf(stderr, "input %s\n", files[i].c_str());
        LLVMFuzzerTestOneInput(inputs[i].data(), inputs[i].size());
    }
    std::printf("%zu inputs ran\n", files.size());
    return 0;
}
