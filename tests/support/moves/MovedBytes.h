#pragma once

// The bytes memmove moved while a count is open: the work of editing a text in place, where each
// insertion moves the rest of the text along. Linked as objects into the test programs that use
// it, for it stands in front of the C library's memmove (the sanitizers' own is a weak alias) for
// the calls of the libraries, Qt's among them; code a sanitizer instruments calls the
// sanitizer's.

#include <QtGlobal>

class MovedBytes
{
public:
    // Opens the count; one at a time.
    MovedBytes();
    ~MovedBytes();
    MovedBytes(const MovedBytes &) = delete;
    MovedBytes &operator=(const MovedBytes &) = delete;

    qint64 moved() const;

    // The bytes the work moved.
    template<typename Work>
    static qint64 of(Work &&work)
    {
        const MovedBytes count;
        work();
        return count.moved();
    }
};
