/* vtx.h - the exported interface of the VTX script engine and device library (libvtx.so).
 *
 * Every export returns a 32-bit result code, 0 for success, and writes its results through
 * out-pointers. Handles are 16-bit slot indices; only the low 16 bits of a handle argument count.
 * Texts are NUL-terminated 8-bit (UTF-8) texts owned by the caller. Everything the library hands to
 * a callback belongs to the library and is valid only during the call.
 */
#ifndef VTX_H
#define VTX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VTX_API __attribute__((visibility("default")))

/* Passed by pointer to the error and output callbacks. */
typedef struct CallbackRecord {
    int32_t number;      /* error callback: the script error code; output callback: 0 */
    const char *name;    /* "SI_Error" or "IFL_display" */
    int32_t nameLength;  /* 8 or 11 */
    const char *text;    /* error callback: empty text; output callback: the output */
    int32_t textLength;
} CallbackRecord;

typedef void (*VtxCallback)(const CallbackRecord *record);

/* Download progress: (block count, block index) -> nonzero cancels. */
typedef int32_t (*VtxProgressCallback)(int32_t count, int32_t index);

/* The five counters of the measuring pass, in this order. */
typedef struct ScriptParameters {
    int32_t lines;
    int32_t constants;
    int32_t tokenBytes;
    int32_t keywords;
    int32_t identifiers;
} ScriptParameters;

/* ---- tables and handles ---- */
VTX_API int32_t DLL_SI_InitVTX(int32_t scripts, int32_t interpreters, int32_t unused1, int32_t unused2,
                               int32_t unused3);
VTX_API int32_t DLL_SI_DestroyVTX(void);
VTX_API int32_t DLL_SI_CreateScript(int16_t *script, VtxCallback errorCB, int32_t unused1, int32_t unused2,
                                    const char *fileName);
VTX_API int32_t DLL_SI_DestroyScript(int32_t script);
VTX_API int32_t DLL_SI_CreateInterpreter(int16_t *interpreter, int32_t memorySize, VtxCallback errorCB,
                                         VtxCallback outputCB);
VTX_API int32_t DLL_SI_DestroyInterpreter(int32_t interpreter);

/* ---- measuring, loading, running ---- */
VTX_API int32_t DLL_SI_GetScriptParameters(int32_t script, ScriptParameters *parameters);
VTX_API int32_t DLL_SI_GetScriptMemorySize(int32_t script, const ScriptParameters *parameters, int32_t *size);
VTX_API int32_t DLL_SI_Load(int32_t script, int32_t interpreter);
VTX_API int32_t DLL_SI_Interpret(int32_t interpreter);
VTX_API int32_t DLL_SI_InterpretStop(int32_t interpreter);

/* ---- statistics ---- */
VTX_API int32_t DLL_SI_GetAvailableStackSize(int32_t interpreter, int32_t *size);
VTX_API int32_t DLL_SI_GetTokenBuffer(int32_t interpreter, uint8_t **buffer, int32_t *length);
VTX_API int32_t DLL_SI_GetScriptStatistics(int32_t interpreter, int32_t *total, int32_t *global, int32_t *stack,
                                           int32_t *low, int32_t *token);
VTX_API int32_t DLL_SI_GetInfoBlock(int32_t mode, uint8_t *block, const int32_t *values);

/* ---- name tables ---- */
VTX_API int32_t DLL_SI_GetIFTSize(int32_t *size);
VTX_API int32_t DLL_SI_GetIFTNoEntries(int32_t *count);
VTX_API int32_t DLL_SI_GetIFTFuncName(const char **name, int32_t *length, int32_t index);
VTX_API int32_t DLL_SI_GetKeywordNoEntries(int32_t *count);
VTX_API int32_t DLL_SI_GetKeyword(const char **name, int32_t *length, int32_t index);
VTX_API int32_t DLL_SI_GetOperatorNoEntries(int32_t *count);
VTX_API int32_t DLL_SI_GetOperator(const char **name, int32_t *length, int32_t index);
VTX_API int32_t DLL_SI_SetControllerMode(int32_t mode);

/* ---- build preprocessor ---- */
VTX_API int32_t DLL_SI_CreateBuildScript(const char *text, int32_t length, const char *fileName, int32_t keepA,
                                         int32_t keepB, int32_t keepC);

/* ---- serial AT channel and download ---- */
VTX_API int32_t DLL_SI_ATCommandOpen(int32_t port, const char *baudRate);
/* The response buffer must hold 33 bytes whatever *capacity says: up to 32 printable reply
 * characters and a terminator are written; *capacity then holds the reply's length, or 0 when it
 * did not fit. */
VTX_API int32_t DLL_SI_ATCommandSendGetResponse(int32_t timeout, const char *command, int32_t length,
                                                char *response, int16_t *capacity);
VTX_API int32_t DLL_SI_ATCommandClose(void);
VTX_API int32_t DLL_SI_COMAvailable(int32_t port);
VTX_API int32_t DLL_SI_SerialDownload(const char *fileName, const char *slot, int32_t mode,
                                      const int32_t *parameters, VtxProgressCallback progress);

/* ---- diagnostics beyond the DLL_SI_ family ---- */

/* As DLL_SI_ATCommandSendGetResponse, but the reply is handed out as it came, line ends and
 * echo included: up to 32 bytes (the same window the final line is looked for in) into `reply`,
 * which must hold 32 bytes; *replyLength receives their number. 32 bytes without a final line
 * means the reply was cut at the window. Returns 0 "OK" seen, 18 "ERROR" seen, 19 timeout, bad
 * arguments or a closed channel. */
VTX_API int32_t VTX_ATCommandSendGetReply(int32_t timeout, const char *command, int32_t length, char *reply,
                                          int32_t *replyLength);

/* Takes up to `capacity` bytes the module sent on the open channel since the last command or read
 * (text that arrives without a command), waiting up to waitMs milliseconds for the first one.
 * *count receives the number taken. The channel keeps only the newest 31 unread bytes. Returns 0,
 * or 19 for bad arguments or a closed channel. */
VTX_API int32_t VTX_ATChannelRead(char *buffer, int32_t capacity, int32_t waitMs, int32_t *count);


/* Line of the built file at which the most recently reported script error was found (1-based;
 * 0 when no error has been reported yet). Valid during the error callback and afterwards. */
VTX_API int32_t VTX_GetErrorLine(int32_t *line);

/* Meaning of a script error number as a constant text ("division or remainder by zero");
 * returns 11 and writes nothing for a number that is not a script error. */
VTX_API int32_t VTX_GetErrorMeaning(int32_t number, const char **text);

/* Builds exactly as DLL_SI_CreateBuildScript (the built file's bytes are the same) and also hands
 * out the build's line map: sourceLines[k - 1] receives the line of the source text (1-based) that
 * line k of the built file comes from, so that an error line of the built file (VTX_GetErrorLine)
 * can be shown at the source. The built file has as many lines as line feeds plus one; it never has
 * more lines than the source text, so `capacity` entries for each line feed of the text plus one
 * always suffice. At most `capacity` entries are written; *lineCount receives the number of lines
 * of the built file (it may be larger than capacity; 0 after a failure). A built line whose text
 * came from several source lines (a comment or a debug statement removed across line feeds) maps
 * to the line of its first non-blank character. Returns 0, or 20 as DLL_SI_CreateBuildScript
 * does (also for a null lineCount, a negative capacity, or a null sourceLines with a capacity above
 * 0). Safe to call from any one thread at a time; it keeps no state. */
VTX_API int32_t VTX_CreateBuildScriptLines(const char *text, int32_t length, const char *fileName, int32_t keepA,
                                           int32_t keepB, int32_t keepC, int32_t *sourceLines, int32_t capacity,
                                           int32_t *lineCount);

/* What the most recent script error is about, for a message that shows its place. */
typedef struct VtxErrorDetail {
    int32_t number;   /* the script error number */
    int32_t line;     /* as VTX_GetErrorLine */
    int32_t offset;   /* byte offset, in the file the script was created from, of the first byte of
                       * the token at which the error is marked; -1 when the error has no place in
                       * the file (a missing main). Errors of a run are marked where the engine
                       * stood: at the offending token for a syntax error, after the operands of an
                       * operation that failed. */
    int32_t flags;    /* VTX_DETAIL_AFTER_LINE, VTX_DETAIL_AT_END */
    char token[64];   /* error 6: the name that is not declared; error 16 (a required token
                       * missing): the token found instead; empty otherwise. Cut at 63 bytes. */
    int32_t shortfall;/* error 4 or 5 raised by DLL_SI_Load because the block is too small for the
                       * script (the measured memory size leaves out the token stream's line
                       * markers): how many bytes more the load needs at least; global arrays
                       * that the load had not reached are not counted. 0 otherwise. */
} VtxErrorDetail;

/* Error 16: the token found starts a later line than the token before it, so the required token
 * is missing at the end of the line of the token at `offset` (the token before it). */
#define VTX_DETAIL_AFTER_LINE 1
/* Error 16: the token found is the end of the script (token is empty). */
#define VTX_DETAIL_AT_END 2

/* The detail of the most recently reported script error. Valid during the error callback and
 * afterwards, like VTX_GetErrorLine. Returns 0, or 11 for a null pointer. */
VTX_API int32_t VTX_GetErrorDetail(VtxErrorDetail *detail);

/* Checks a loaded interpreter's script without running it: the parameter list and the body of
 * every script function are parsed once, in source order, in the evaluator's skip mode (nothing is
 * evaluated or stored, no function is called). Skip mode reads the same grammar as a run, here
 * including nested blocks, conditions and call arguments, and looks up every name, so a syntax
 * error or an undeclared name is found in a function that is never called. What only a run can
 * tell (values, memory ranges, argument counts of intrinsics) is not checked.
 * Each error is reported to the instance's error callback (VTX_GetErrorLine and VTX_GetErrorDetail
 * tell its place during the callback); a body is left at its first error and the next function is
 * parsed. *errors receives the number of errors. Returns 0 when there was none; 11 when there was
 * one, and also (with *errors 0) for a null pointer or an instance that is invalid, busy or not
 * loaded. A stop request ends the check with error 25. */
VTX_API int32_t VTX_CheckScript(int32_t interpreter, int32_t *errors);

/* Called by a build (VTX_CreateBuildScriptMap) for the first built byte and for every built byte
 * whose offset in the text does not follow the previous built byte's: the starts of the runs in
 * which built bytes are copied from the text in a row. */
typedef void (*VtxOriginRun)(void *context, int32_t builtOffset, int32_t textOffset);

/* What a build tells about the file it wrote, beside the file itself (VTX_CreateBuildScriptMap).
 * The caller provides the arrays (each may be null with its capacity 0) and reads the counts. */
typedef struct VtxBuildMap {
    int32_t *origins;        /* room for `length` entries (the built file is never longer than the
                              * text): origins[i] receives the offset in the text of built byte i */
    int32_t *sourceLines;    /* the line map, as VTX_CreateBuildScriptLines writes it */
    int32_t lineCapacity;
    int32_t *droppedLines;   /* the source lines (1-based, ascending, each once) where the build
                              * dropped bytes from 0x80 up from the script's text: outside comments
                              * and removed debug statements, where they would have been kept */
    int32_t droppedCapacity;
    int32_t builtLength;     /* out: bytes of the built file */
    int32_t lineCount;       /* out: lines of the built file (may exceed lineCapacity) */
    int32_t droppedCount;    /* out: lines that lost bytes (may exceed droppedCapacity) */
    VtxOriginRun originRun;  /* or null: told the origins as runs, so that a caller need not hold
                              * `origins` (which may then be null) for a large text */
    void *originRunContext;
} VtxBuildMap;

/* Builds exactly as DLL_SI_CreateBuildScript (the built file's bytes are the same) and describes
 * the build in *map: the origin of every built byte, the line map and the lines that lost bytes.
 * The counts are 0 after a failure. Returns 0, or 20 as DLL_SI_CreateBuildScript does (also for a
 * null map, a negative capacity, or a null array with a capacity above 0). Keeps no state. */
VTX_API int32_t VTX_CreateBuildScriptMap(const char *text, int32_t length, const char *fileName, int32_t keepA,
                                         int32_t keepB, int32_t keepC, VtxBuildMap *map);

/* One token of a script's text as the engine's scanner reads it (VTX_ScanSource). */
typedef struct VtxSourceToken {
    int32_t code;     /* the token code of the token stream ('I' identifier, 'C' constant, 'S' string,
                       * the keyword and operator codes); VTX_TOKEN_DEBUG_MARK for the "A_(" that
                       * opens a debug statement and the ")" that closes it; 0 for a word the
                       * scanner refused, with its script error in `error` */
    int32_t error;
    int32_t offset;   /* byte offset in the text of the token's first byte */
    int32_t length;   /* bytes of the text from its first to its last byte */
} VtxSourceToken;

#define VTX_TOKEN_DEBUG_MARK 1

/* Reads a script's text (an editor's, not yet built) into its tokens, as the build and the load
 * would: the build's filter first (every debug statement's content kept), then the scanner. Line
 * markers and the end are left out. A word the scanner refuses becomes a token with code 0 and the
 * reading goes on after it (after the line it starts on, for a literal the scanner could not end),
 * so a text with errors still gives the tokens around them. Up to `capacity` tokens are written,
 * in text order; *count receives the number of tokens (there are never more than the text has
 * bytes). Returns 0, or 20 for a null count, a negative length or capacity, a null text with a
 * length above 0 or a null array with a capacity above 0. Keeps no state and touches no handle:
 * safe on any thread, also while a script runs. */
VTX_API int32_t VTX_ScanSource(const char *text, int32_t length, VtxSourceToken *tokens, int32_t capacity,
                               int32_t *count);

/* Receives the library's diagnostic lines: serial set-up, download and build messages such as
 * "\nDownload timed out on block 3\n". Each call carries one line as the text that would otherwise
 * have been written to standard output (it may begin with a line feed and ends with one). It is
 * called on the thread that runs the library call and must not call into the library. */
typedef void (*VtxDiagnosticHandler)(const char *line);

/* Installs the handler for the library's diagnostic lines; a null handler restores the default,
 * standard output. May be called from any thread. Returns 0. */
VTX_API int32_t VTX_SetDiagnosticHandler(VtxDiagnosticHandler handler);


/* ---- debugging ----
 *
 * A debug session on an interpreter instance calls a host hook when the script stops: at a
 * breakpoint, after a step, on a pause request, and when a script error is about to end the load
 * or the run. The hook runs on the thread that runs the script; while it runs the instance is
 * "stopped" and the query functions below read its call stack, variables and memory. The hook's
 * result says how the run goes on. Without a session nothing of this costs anything; with one,
 * script functions run from the token stream. Lines are lines of the built file (the file the
 * script was created from): hosts map source lines through the build's line map. */

/* Why the hook is called (VtxDebugEvent.reason). */
#define VTX_DEBUG_BREAKPOINT 1
#define VTX_DEBUG_STEP 2
#define VTX_DEBUG_PAUSE 3
#define VTX_DEBUG_ERROR 4   /* the script error in .error ends the operation whatever the hook returns */

/* What the hook returns. */
#define VTX_DEBUG_CONTINUE 0
#define VTX_DEBUG_STEP_INTO 1   /* stop at the next line, also inside a called function */
#define VTX_DEBUG_STEP_OVER 2   /* stop at the next line of this function or of its callers */
#define VTX_DEBUG_STEP_OUT 3    /* stop at the next line of the caller */
#define VTX_DEBUG_STOP 4        /* end the run as a stop request does (error 25) */

typedef struct VtxDebugEvent {
    int32_t reason;   /* VTX_DEBUG_BREAKPOINT ... VTX_DEBUG_ERROR */
    int32_t line;     /* line of the built file where the script stands */
    int32_t error;    /* the script error number for VTX_DEBUG_ERROR, else 0 */
} VtxDebugEvent;

typedef int32_t (*VtxDebugHook)(void *context, int32_t interpreter, const VtxDebugEvent *event);

/* One frame of the call stack; frame 0 is the innermost. */
typedef struct VtxDebugFrame {
    char function[64];   /* the function's name, cut at 63 bytes */
    int32_t line;        /* the line of the statement the frame is running */
} VtxDebugFrame;

/* Variable kinds (VtxDebugVariable.kind). */
#define VTX_DEBUG_GLOBAL 0
#define VTX_DEBUG_PARAMETER 1
#define VTX_DEBUG_LOCAL 2

typedef struct VtxDebugVariable {
    char name[64];         /* cut at 63 bytes */
    int32_t kind;          /* VTX_DEBUG_GLOBAL, _PARAMETER or _LOCAL */
    int32_t type;          /* 1 char, 4 int */
    int32_t level;         /* pointer levels (an array counts one) */
    int32_t arrayLength;   /* elements of an array; 0 for a scalar or pointer */
    int32_t value;         /* the value; for an array the address of its first element */
    int32_t address;       /* script address of a scalar's storage (for VTX_DebugReadMemory) */
} VtxDebugVariable;

typedef struct VtxDebugValue {
    int32_t value;
    int32_t type;      /* 1 char, 4 int, 0 function */
    int32_t level;
    int32_t error;     /* the script error the evaluation met (result 22), else 0 */
} VtxDebugValue;

/* Starts a session on an instance that is not busy (before DLL_SI_Load, so that functions called by
 * global initialisers can stop too, or between the load and the run). The session ends when
 * DLL_SI_Interpret returns, when DLL_SI_Load fails, with VTX_DebugEnd, or with the instance.
 * Returns 0, or 11 for an invalid or busy instance or a null hook. */
VTX_API int32_t VTX_DebugBegin(int32_t interpreter, VtxDebugHook hook, void *context);
VTX_API int32_t VTX_DebugEnd(int32_t interpreter);

/* Sets (on != 0) or clears a breakpoint at a line of the built file; before the run or while
 * stopped. Returns 0, or 11 without a session, while running, or for a line outside 1..16777216. */
VTX_API int32_t VTX_DebugSetBreakpoint(int32_t interpreter, int32_t line, int32_t on);

/* Asks the running script to stop at its next statement with VTX_DEBUG_PAUSE. May be called from
 * any thread, like DLL_SI_InterpretStop; a run without a session ignores it. Returns 0, or 11 for
 * an invalid handle. */
VTX_API int32_t VTX_DebugPause(int32_t interpreter);

/* The queries below answer only while the instance is stopped (inside the hook); they return 11
 * otherwise, and for a frame or index out of range. */
VTX_API int32_t VTX_DebugGetFrameCount(int32_t interpreter, int32_t *count);
VTX_API int32_t VTX_DebugGetFrame(int32_t interpreter, int32_t frame, VtxDebugFrame *out);
/* frame -1: the globals; otherwise a frame's parameters, then its locals in declaration order. */
VTX_API int32_t VTX_DebugGetVariableCount(int32_t interpreter, int32_t frame, int32_t *count);
VTX_API int32_t VTX_DebugGetVariable(int32_t interpreter, int32_t frame, int32_t index, VtxDebugVariable *out);
/* Copies `length` bytes at a script address; 21 when they do not all pass the memory-range check. */
VTX_API int32_t VTX_DebugReadMemory(int32_t interpreter, int32_t address, int32_t length, uint8_t *buffer);
/* Evaluates an expression in a frame's scope (frame -1: globals only). An expression that would
 * write (assignment, ++, --) is refused with 21 unless allowWrite is set; a call is always refused
 * with 21 (it would run script code while stopped). A script error met while evaluating returns 22
 * with its number in out->error; nothing is reported to the error callback and the run is not
 * affected. Returns 0 with the value in *out. */
VTX_API int32_t VTX_DebugEvaluate(int32_t interpreter, int32_t frame, const char *expression, int32_t allowWrite,
                                  VtxDebugValue *out);

#ifdef __cplusplus
}
#endif

#endif /* VTX_H */
