#include "platform/dos_errors.h"

#include <cerrno>

#include "platform/dos.h"

namespace platform {

namespace {

struct ErrnoMapping {
    int error;
    DosError dos;
};

// Linux has many reasons where DOS had a handful. Refusals of every kind
// (permissions, read-only media, a directory where a file was wanted, a
// file busy in another way) are what DOS called access denied; anything
// that says the name leads nowhere is file or path not found.
constexpr ErrnoMapping ErrnoTable[] = {
    {ENOENT, DosFileNotFound},       {ENXIO, DosFileNotFound},        {ENODEV, DosFileNotFound},
    {ENOTDIR, DosPathNotFound},      {ENAMETOOLONG, DosPathNotFound}, {ELOOP, DosPathNotFound},
    {EMFILE, DosTooManyOpenFiles},   {ENFILE, DosTooManyOpenFiles},
    {EACCES, DosAccessDenied},       {EPERM, DosAccessDenied},        {EROFS, DosAccessDenied},
    {EISDIR, DosAccessDenied},       {ETXTBSY, DosAccessDenied},      {EBUSY, DosAccessDenied},
    {EAGAIN, DosAccessDenied},
    {EBADF, DosInvalidHandle},
    {ENOMEM, DosNotEnoughMemory},
    {EIO, DosDiskReadError},
};

}  // namespace

std::uint16_t DosErrorFromErrno(int error) {
    for (const ErrnoMapping& mapping : ErrnoTable) {
        if (mapping.error == error) return mapping.dos;
    }
    // Whatever else Linux refuses with (EINVAL, EOVERFLOW, EOPNOTSUPP, ...)
    // is a refusal of this open, which DOS reported as access denied.
    return DosAccessDenied;
}

}  // namespace platform
