// failing_write: makes every file written through safefile fail once a given number of bytes
// has gone out, as a full disk does, for as long as the guard lives. Works for root too.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "mylib/safefile.h"

class FailingWrite {
public:
    explicit FailingWrite(size_t bytes_that_fit)
    {
        room() = bytes_that_fit;
        safe_low_write = &limited;
    }
    ~FailingWrite() { safe_low_write = ::write; }
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;

private:
    static size_t& room()
    {
        static size_t left = 0;
        return left;
    }
    static ssize_t limited(int fd, const void* data, size_t n)
    {
        if (room() == 0) {
            errno = ENOSPC;
            return -1;
        }
        const size_t part = n < room() ? n : room();
        room() -= part;
        return ::write(fd, data, part);
    }
};
