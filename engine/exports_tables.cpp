// exports_tables.cpp - the handle tables: initialisation, scripts and interpreter instances.
#include "engine_state.h"
#include "export_guard.h"
#include "interpreter.h"
#include "memory_limits.h"
#include "script_memory.h"

#include <cstdio>
#include <new>

#include <sys/stat.h>

using namespace vtx;

namespace {

// Creates and frees the handle tables and the scripts and interpreter instances held in their
// slots, all inside the one EngineState. init_tables must run before any create call; each create
// takes the first free slot and hands back its index as a 16-bit handle, and handles are read by
// their low 16 bits throughout. Freeing an instance also gives back its memory range and virtual
// base and clears the live mark read by the stop and pause exports. Destroying the library frees
// whatever the host left in either table.
bool valid_table_size(int32_t n) {
    // Only the low 16 bits count: 65537 becomes 1 and is accepted, while 65536 becomes 0 and is
    // refused.
    int16_t size = static_cast<int16_t>(n);
    return size >= 1 && size <= kMaxSlots;
}

struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

bool read_whole_file(const char *name, std::vector<uint8_t> &out) {
    std::unique_ptr<FILE, FileCloser> f(std::fopen(name, "rb"));
    if (!f)
        return false;
    // A file's size, known beforehand, is taken whole: growing by doubling would hold up to twice
    // the script for as long as the slot lives.
    struct stat st;
    // The reserve is only a hint; a pipe, or a file whose size changes, still reads correctly
    // because the loop appends whatever arrives.
    if (fstat(fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        out.reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof chunk, f.get());
        out.insert(out.end(), chunk, chunk + n);
        // A short read ends the loop, both at end of file and on error; a file whose size is a
        // multiple of the chunk ends with a read of 0 bytes.
        if (n < sizeof chunk)
            return !std::ferror(f.get());
    }
}

void free_interpreter(EngineState &e, int index) {
    std::shared_ptr<Interpreter> &slot = e.interpreters[index];
    if (!slot)
        return;
    // The range and base are given back while the pointer is still held; an export running
    // elsewhere keeps its own shared_ptr, so the object outlives the reset of this slot.
    memory::forget(slot.get());
    memory::release_base(slot->base());
    slot->destroyed = true;   // a run still in progress ends at its next stop test
    slot.reset();
    // Cleared last, so from here on the stop and pause exports refuse this handle.
    e.interpreterLive[index] = false;
}

} // namespace

namespace vtx {

int32_t init_tables(int32_t scripts, int32_t interpreters) {
    EngineState &e = engine();
    // A second initialisation would orphan the live tables: it is refused.
    if (e.hasScriptTable || !valid_table_size(scripts))
        return 1;
    try {
        e.scripts.clear();
        e.scripts.resize(static_cast<int16_t>(scripts));
    } catch (const std::bad_alloc &) {
        return 1;
    }
    // The script table is committed before the interpreter size is checked, so a call failing with
    // 3 leaves it in place, and a retry is then refused with 1.
    e.hasScriptTable = true;
    if (!valid_table_size(interpreters))
        return 3;
    try {
        e.interpreters.clear();
        e.interpreters.resize(static_cast<int16_t>(interpreters));
    } catch (const std::bad_alloc &) {
        return 3;
    }
    e.hasInterpreterTable = true;
    // Published for the stop and pause exports, which check handles against this count without
    // touching the table.
    e.interpreterSlots = static_cast<int16_t>(interpreters);
    return 0;
}

} // namespace vtx

extern "C" VTX_API int32_t DLL_SI_DestroyVTX(void) {
    EngineState &e = engine();
    if (!e.hasScriptTable)
        return 2;
    // Scripts and instances the host left behind are freed with their tables.
    e.scripts.clear();
    e.hasScriptTable = false;
    // Returns 4 with the scripts already freed when no interpreter table was ever made.
    if (!e.hasInterpreterTable)
        return 4;
    // Zeroed before any slot is freed, so stop and pause requests refuse every handle from this
    // point on.
    e.interpreterSlots = 0;
    for (size_t i = 0; i < e.interpreters.size(); ++i)
        free_interpreter(e, static_cast<int>(i));
    e.interpreters.clear();
    e.hasInterpreterTable = false;
    return 0;
}

extern "C" VTX_API int32_t DLL_SI_CreateScript(int16_t *handle, VtxCallback errorCB, int32_t, int32_t,
                                               const char *fileName) {
    EngineState &e = engine();
    if (!handle)
        return 5;
    *handle = 0;
    if (!e.hasScriptTable || !fileName)
        return 5;
    size_t index = 0;
    while (index < e.scripts.size() && e.scripts[index])
        ++index;
    if (index == e.scripts.size())
        return 5;
    return guarded(5, [&] {
        auto slot = std::make_unique<ScriptSlot>();
        // An empty file is refused as well as an unreadable one; the slot, not yet in the table,
        // is freed on return.
        if (!read_whole_file(fileName, slot->source) || slot->source.empty())
            return 5;
        // The scanner is given the address of slot->source; the ScriptSlot stays where it is on
        // the heap when the unique_ptr moves into the table, so that address stays valid.
        slot->scanner.attach(&slot->source, errorCB);
        e.scripts[index] = std::move(slot);
        *handle = static_cast<int16_t>(index);
        return 0;
    });
}

extern "C" VTX_API int32_t DLL_SI_DestroyScript(int32_t script) {
    if (!script_slot(script))
        return 6;
    // Indexed by the low 16 bits, the same way script_slot reads the handle.
    engine().scripts[static_cast<int16_t>(script)].reset();
    return 0;
}

extern "C" VTX_API int32_t DLL_SI_CreateInterpreter(int16_t *handle, int32_t memorySize, VtxCallback errorCB,
                                                    VtxCallback outputCB) {
    EngineState &e = engine();
    // Stored before any check, so even a failing call replaces the library-wide output callback.
    e.outputCallback = outputCB;
    if (!handle || !e.hasInterpreterTable)
        return 7;
    size_t index = 0;
    while (index < e.interpreters.size() && e.interpreters[index])
        ++index;
    if (index == e.interpreters.size())
        return 7;
    const int64_t size = interpreter_block_size(memorySize);
    // Negative sizes and sizes above kMaxBlockSize are refused before any base is taken.
    if (size > kMaxBlockSize || size < 0)
        return 7;
    const uint32_t size32 = static_cast<uint32_t>(size);
    return guarded(7, [&] {
        // The virtual base is taken first and given back if construction, or making the range
        // current, throws.
        const uint32_t base = memory::allocate_base(size32);
        try {
            auto instance = std::make_shared<Interpreter>(size32, base, errorCB);
            // The newest instance's block becomes the range that every script read and write is
            // checked against.
            memory::make_current(instance->range());
            e.interpreters[index] = std::move(instance);
            e.interpreterLive[index] = true;
        } catch (...) {
            memory::release_base(base);
            throw;
        }
        *handle = static_cast<int16_t>(index);   // only a created instance hands out its handle
        return 0;
    });
}

extern "C" VTX_API int32_t DLL_SI_DestroyInterpreter(int32_t interpreter) {
    if (!interpreter_slot(interpreter))
        return 8;
    free_interpreter(engine(), static_cast<int16_t>(interpreter));
    return 0;
}
