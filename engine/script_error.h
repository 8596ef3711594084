// script_error.h - numbered script errors and how they are raised.
//
// Raising a script error abandons the operation in progress (measuring pass, load or run): it
// throws ScriptError, which the running export catches at its resumption point, reports to the
// error callback in force and turns into its own result code. Nothing crosses the C boundary.
#pragma once

#include <cstdint>

namespace vtx {

enum ErrorCode : int32_t {
    kErrUnexpectedEnd = 1,
    kErrBadWord = 2,
    kErrDuplicate = 3,
    kErrSymbolsFull = 4,
    kErrDataFull = 5,
    kErrUndeclared = 6,
    kErrNotLvalue = 7,
    kErrArraySize = 8,
    kErrIndexNonPointer = 9,
    kErrAssignFunction = 11,
    kErrCompoundFunction = 12,
    kErrUnbalanced = 15,
    kErrMissingToken = 16,
    kErrBadToken = 18,
    kErrDivideByZero = 20,
    kErrMemoryRange = 21,
    kErrParameterType = 22,
    kErrStopped = 25,
    kErrUnavailable = 29,
    kErrIntrinsicFailed = 30,
    kErrArgumentCount = 31,
};

struct ScriptError {
    int32_t code;
};

[[noreturn]] void raise_error(int32_t code);

// Meaning of a script error number, or nullptr.
const char *error_meaning(int32_t code);

} // namespace vtx
