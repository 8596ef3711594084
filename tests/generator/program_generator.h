// program_generator.h - well-formed VTX scripts made from a stream of choices.
//
// The structure-aware fuzz target turns the fuzzer's bytes into scripts that parse, so that its
// effort goes into the evaluator instead of the scanner; the differential test turns a seed into
// scripts of the subset where the language and C agree, each with a C translation that gcc
// (with wrapping signed arithmetic) compiles, so that the two outputs can be compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace vtxgen {

// Where the generator's choices come from.
class Choices {
public:
    virtual ~Choices() = default;
    // A number in [0, n); 0 when n is 0 or 1.
    virtual uint32_t below(uint32_t n) = 0;
    bool one_in(uint32_t n) { return below(n) == 0; }
};

// The fuzzer's bytes: one byte per choice (two when n exceeds 256). Once they run out every
// choice is 0, which always picks the simplest production, so that generation ends.
class ByteChoices final : public Choices {
public:
    ByteChoices(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint32_t below(uint32_t n) override;

private:
    uint32_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

// A seeded pseudo-random sequence.
class RandomChoices final : public Choices {
public:
    explicit RandomChoices(uint64_t seed) : random_(seed) {}
    uint32_t below(uint32_t n) override { return n > 1 ? static_cast<uint32_t>(random_() % n) : 0; }

private:
    std::mt19937_64 random_;
};

enum class Dialect {
    Full,          // everything the language has: chars, pointers into arrays, every operator and
                   // compound assignment, intrinsics, loops that may not end, errors
    AgreesWithC,   // int only, fully parenthesised, divisors that are never 0, shifts below 32,
                   // bounded loops, calls of functions without side effects
};

struct Program {
    std::string script;   // the script's source
    // AgreesWithC: C definitions, all named with the given prefix, that end in the function
    // `void PREFIX_main(void)`, which prints with printf exactly what the script prints.
    std::string c;
};

Program generate(Choices &choices, Dialect dialect, const std::string &prefix = "p");

} // namespace vtxgen
