#pragma once

#include <QString>

// A failing file layer for the tests: it stands between the program (and the libraries it uses, the
// database engine among them) and the C library's write, pwrite, fsync, fdatasync, rename and unlink,
// counts those calls on files under one folder, and makes the n-th call of one kind fail or end the
// process on the spot, as a power cut or a kill would. A test links it in (it takes effect for the whole
// executable) and arms it around the operation it tries.
namespace faultlayer {

enum class Call { Write, Sync, Rename, Unlink };
enum class Outcome {
    Fail,       // the call returns -1 with the error given, as a full or failing disk makes it
    EndProcess, // the process ends at once with kEndedExitCode, before the call happens
};

inline constexpr int kEndedExitCode = 86;

// From now on counts the calls of every kind on files under folder (an absolute path); the n-th call of
// kind (1-based) fails or ends the process. n 0: counts only.
void arm(const QString &folder, Call kind, int n, Outcome outcome, int error = 5 /* EIO */);
// Stops counting and failing.
void disarm();
// The calls of the kind seen since arm().
int count(Call kind);
// Whether the armed call has happened (and failed).
bool fired();

const char *name(Call kind);

} // namespace faultlayer
