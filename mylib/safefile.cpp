// safefile: atomic file replacement through a temporary file (see safefile.h).
#include "mylib/safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

safe_write_fn safe_low_write = ::write;

namespace {

// Links are followed by hand rather than with realpath so that a link to a file that does
// not exist yet still names the file to create.
std::string resolve_links(std::string path)
{
    for (int hops = 0; hops < 40; hops++) {
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            return path;
        std::string link(buf, size_t(n));
        const size_t slash = path.rfind('/');
        if (link[0] != '/' && slash != std::string::npos)
            link = path.substr(0, slash + 1) + link;
        path = link;
    }
    return path;
}

std::string folder_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool fail(SAFE_FILE* f, int err)
{
    if (!f->error)
        f->error = err ? err : EIO;
    return false;
}

// Writes the buffered bytes to the temporary file.
void flush(SAFE_FILE* f)
{
    const char* p = f->buffer.data();
    size_t n = f->buffer.size();
    while (n > 0 && !f->error && f->fd >= 0) {
        const ssize_t w = safe_low_write(f->fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            fail(f, w == 0 ? ENOSPC : errno);
            break;
        }
        p += w;
        n -= size_t(w);
    }
    f->buffer.clear();
}

} // namespace

bool safe_open(SAFE_FILE* f, const char* path)
{
    *f = SAFE_FILE{-1, resolve_links(path ? path : ""), "", 0, {}};
    struct stat st;
    const bool exists = ::stat(f->target.c_str(), &st) == 0;
    // Root may write anything, so the mode bits decide too: a file nobody may write is
    // meant to stay as it is.
    if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
                   ::access(f->target.c_str(), W_OK) != 0)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return fail(f, errno);
    }
    f->temp = f->target + ".XXXXXX";
    f->fd = ::mkstemp(f->temp.data());
    if (f->fd < 0) {
        f->temp.clear();
        return fail(f, errno);
    }
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(f->fd, exists ? st.st_mode & 07777 : 0666 & ~mask);
    return true;
}

void safe_write(SAFE_FILE* f, const void* data, size_t n)
{
    if (f->error || f->fd < 0)
        return;
    f->buffer.append(static_cast<const char*>(data), n);
    if (f->buffer.size() >= SAFE_BUFFER)
        flush(f);
}

void safe_printf(SAFE_FILE* f, const char* format, ...)
{
    char small[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        fail(f, EINVAL);
        return;
    }
    if (size_t(n) < sizeof small) {
        safe_write(f, small, size_t(n));
        return;
    }
    std::vector<char> big(size_t(n) + 1);
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    safe_write(f, big.data(), size_t(n));
}

bool safe_commit(SAFE_FILE* f)
{
    if (f->fd >= 0) {
        flush(f);
        if (!f->error && ::fsync(f->fd) != 0)
            fail(f, errno);
        if (::close(f->fd) != 0)
            fail(f, errno);
        f->fd = -1;
    }
    if (!f->error && !f->temp.empty() && std::rename(f->temp.c_str(), f->target.c_str()) == 0) {
        // The rename is durable only once the folder entry is synced.
        const int dir = ::open(folder_of(f->target).c_str(), O_RDONLY | O_DIRECTORY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        f->temp.clear();
        return true;
    }
    if (!f->error)
        fail(f, errno);
    if (!f->temp.empty())
        ::unlink(f->temp.c_str());
    f->temp.clear();
    errno = f->error;
    return false;
}

bool safe_replace(const char* path, const void* data, size_t n)
{
    SAFE_FILE f;
    if (!safe_open(&f, path))
        return false;
    safe_write(&f, data, n);
    return safe_commit(&f);
}
