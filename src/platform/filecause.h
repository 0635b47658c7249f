#pragma once

#include <cerrno>

// Why a file operation failed, where the system says so plainly: the few causes a user can do something
// about. Everything else is Unknown, and the dialogs then say what they always say.
namespace platform {

enum class FileCause { Unknown, NoSpace, ReadOnly, NoPermission, Missing };

inline FileCause fileCauseOfErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return FileCause::NoSpace;
    case EROFS:
        return FileCause::ReadOnly;
    case EACCES:
    case EPERM:
        return FileCause::NoPermission;
    case ENOENT:
        return FileCause::Missing;
    default:
        return FileCause::Unknown;
    }
}

} // namespace platform
