#pragma once
// Takes typed values off the front of a fuzzer's input; once it runs dry, zeros.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

class TFuzzInput
{
public:
    TFuzzInput(const uint8_t *Data, std::size_t Size) : FData(Data), FSize(Size) {}

    template <typename T> T Take()
    {
        T Value{};
        const std::size_t N = sizeof(T) < FSize ? sizeof(T) : FSize;
        std::memcpy(&Value, FData, N);
        FData += N;
        FSize -= N;
        return Value;
    }

    bool TakeBool() { return (Take<uint8_t>() & 1) != 0; }

    // Up to MaxSize bytes, the length given by the next byte.
    std::string TakeText(std::size_t MaxSize)
    {
        std::size_t N = Take<uint8_t>();
        N = N < MaxSize ? N : MaxSize;
        N = N < FSize ? N : FSize;
        std::string Text(reinterpret_cast<const char *>(FData), N);
        FData += N;
        FSize -= N;
        return Text;
    }

    std::string Rest()
    {
        std::string Text(reinterpret_cast<const char *>(FData), FSize);
        FData += FSize;
        FSize = 0;
        return Text;
    }

private:
    const uint8_t *FData;
    std::size_t FSize;
};

// Ends the run as a crash, with the reason, so that libFuzzer keeps the input.
[[noreturn]] inline void FuzzFail(const char *Why, std::string_view Detail = {})
{
    std::fprintf(stderr, "%s: %.*s\n", Why, static_cast<int>(Detail.size()), Detail.data());
    std::abort();
}

inline void FuzzCheck(bool Ok, const char *Why, std::string_view Detail = {})
{
    if (!Ok)
        FuzzFail(Why, Detail);
}
