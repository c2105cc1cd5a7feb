#include "platform/dos_errors.h"

#include <cerrno>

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
    {ENOENT, DosError::FileNotFound},       {ENXIO, DosError::FileNotFound},        {ENODEV, DosError::FileNotFound},
    {ENOTDIR, DosError::PathNotFound},      {ENAMETOOLONG, DosError::PathNotFound}, {ELOOP, DosError::PathNotFound},
    {EMFILE, DosError::TooManyOpenFiles},   {ENFILE, DosError::TooManyOpenFiles},
    {EACCES, DosError::AccessDenied},       {EPERM, DosError::AccessDenied},        {EROFS, DosError::AccessDenied},
    {EISDIR, DosError::AccessDenied},       {ETXTBSY, DosError::AccessDenied},      {EBUSY, DosError::AccessDenied},
    {EAGAIN, DosError::AccessDenied},
    {EBADF, DosError::InvalidHandle},
    {ENOMEM, DosError::NotEnoughMemory},
    {EIO, DosError::DiskReadError},
};

}  // namespace

DosError DosErrorFromErrno(int error) {
    for (const ErrnoMapping& mapping : ErrnoTable) {
        if (mapping.error == error) return mapping.dos;
    }
    // Whatever else Linux refuses with (EINVAL, EOVERFLOW, EOPNOTSUPP, ...)
    // is a refusal of this open, which DOS reported as access denied.
    return DosError::AccessDenied;
}

}  // namespace platform
