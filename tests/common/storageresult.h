#pragma once

#include "storage/result.h"

#include <QString>

// The result of a storage operation as a success flag, with its failure's description in error: for the
// checks that read the description after the call.
inline bool succeeded(const storage::Result &result, QString &error)
{
    error = result.error();
    return result.ok();
}
