// dosfile: DOS path mapping and text-mode line reading.
#include "mylib/dosfile.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

static bool exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// The entry of folder dir whose name equals name ignoring case, or name itself.
static std::string match_entry(const std::string& dir, const std::string& name)
{
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return name;
    std::string found = name;
    while (struct dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string dos_path(const char* path)
{
    std::string p(path ? path : "");
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.empty() || exists(p))
        return p;
    // Walk the components, fixing the case of each one that does not exist as written.
    std::string out;
    size_t pos = 0;
    if (p[0] == '/') {
        out = "/";
        pos = 1;
    }
    while (pos <= p.size()) {
        size_t slash = p.find('/', pos);
        std::string comp = p.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (!comp.empty()) {
            std::string dir = out;
            std::string candidate = out + comp;
            if (!exists(candidate) && comp != "." && comp != "..")
                candidate = out + match_entry(dir, comp);
            out = candidate;
        }
        if (slash == std::string::npos)
            break;
        if (!out.empty() && out.back() != '/')
            out += '/';
        pos = slash + 1;
    }
    return out;
}

std::string dos_data_dir;
std::string dos_start_dir;

std::string dos_read_path(const char* path)
{
    std::string p = dos_path(path);
    if (dos_data_dir.empty() || p.empty() || exists(p))
        return p;
    std::string rest = p;
    // Names made from the start folder (textures) are data names too.
    const std::string start = dos_start_dir + "/";
    if (p[0] == '/') {
        if (dos_start_dir.empty() || p.compare(0, start.size(), start) != 0)
            return p;
        rest = p.substr(start.size());
    }
    std::string there = dos_path((dos_data_dir + "/" + rest).c_str());
    return exists(there) ? there : p;
}

FILE* dos_fopen(const char* path, const char* mode)
{
    const bool read_only = mode && mode[0] == 'r' && !std::strchr(mode, '+');
    FILE* f = std::fopen((read_only ? dos_read_path(path) : dos_path(path)).c_str(), mode);
    // Linux opens a folder for reading; every reader here wants a file and would see an
    // empty one.
    struct stat st;
    if (f && ::fstat(::fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        errno = EISDIR;
        return nullptr;
    }
    return f;
}

char* dos_fgets(char* buf, int size, FILE* f)
{
    if (!std::fgets(buf, size, f))
        return nullptr;
    size_t n = std::strlen(buf);
    if (n >= 2 && buf[n - 1] == '\n' && buf[n - 2] == '\r') {
        buf[n - 2] = '\n';
        buf[n - 1] = 0;
    } else if (n == size_t(size - 1) && buf[n - 1] == '\r') {
        // The CR of a CR LF pair that fell on the buffer's edge: drop it if the LF follows.
        int c = std::fgetc(f);
        if (c == '\n')
            buf[n - 1] = '\n';
        else if (c != EOF)
            std::ungetc(c, f);
    }
    return buf;
}

bool dos_getline(std::string* line, FILE* f)
{
    // getline's buffer grows to the longest line read and is kept for the next call.
    static char* buf = nullptr;
    static size_t cap = 0;
    const ssize_t n = ::getline(&buf, &cap, f);
    if (n <= 0) {
        line->clear();
        return false;
    }
    size_t len = size_t(n);
    if (len >= 2 && buf[len - 2] == '\r' && buf[len - 1] == '\n') {
        buf[len - 2] = '\n';
        len--;
    }
    line->assign(buf, len);
    return true;
}
