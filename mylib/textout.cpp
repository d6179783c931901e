// textout: text-mode output on standard output (code page 437 to UTF-8, ANSI colours on a tty).
#include "mylib/textout.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Unicode code points of code page 437's upper half (128..255).
static const unsigned short cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

static void put_utf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string cp437_to_utf8(const char* s)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; p++)
        put_utf8(out, *p < 128 ? *p : cp437_high[*p - 128]);
    return out;
}

static bool on_tty()
{
    static int tty = -1;
    if (tty < 0)
        tty = ::isatty(STDOUT_FILENO) ? 1 : 0;
    return tty == 1;
}

// PC colour number (0..7) to ANSI colour number.
static const int ansi_of_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void text_color(int c)
{
    if (!on_tty())
        return;
    c &= 15;
    std::printf("\x1b[%dm", (c < 8 ? 30 : 90) + ansi_of_pc[c & 7]);
}

void text_background(int c)
{
    if (!on_tty())
        return;
    c &= 7;
    std::printf("\x1b[%dm", 40 + ansi_of_pc[c]);
}

void text_puts(const char* s)
{
    std::fputs(cp437_to_utf8(s).c_str(), stdout);
}

void text_reset()
{
    if (on_tty())
        std::fputs("\x1b[0m", stdout);
}

// The last byte that went to standard output; a line feed before anything was printed.
static char last_out = '\n';

static ssize_t tracked_write(void*, const char* buf, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(STDOUT_FILENO, buf + done, n - done);
        if (w <= 0) {
            if (w < 0 && errno == EINTR)
                continue;
            return done > 0 ? ssize_t(done) : -1;
        }
        done += size_t(w);
    }
    if (n > 0)
        last_out = buf[n - 1];
    return ssize_t(n);
}

void text_track_stdout()
{
    static bool done = false;
    if (done)
        return;
    std::fflush(stdout);
    FILE* f = ::fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, tracked_write, nullptr, nullptr});
    if (!f)
        return;
    // A terminal sees each line as it is finished, as before.
    std::setvbuf(f, nullptr, ::isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    stdout = f;
    done = true;
}

void text_fresh_line()
{
    std::fflush(stdout);
    if (last_out != '\n') {
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
}
