// printf-style formatting and identifier checks.
#include "SysUtils.h"

#include <cstdarg>
#include <cstdio>

namespace dduv {

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list measure;
    // The measuring pass uses up the argument list it is given, so it gets a copy and args stays
    // fresh for the writing pass.
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    std::string out;
    // Zero means empty output and a negative count an encoding error; both return an empty string.
    if (n > 0) {
        out.resize(static_cast<size_t>(n));
        // The buffer includes room for the terminator that vsnprintf always writes.
        std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    }
    va_end(args);
    return out;
}

std::string Trim(const std::string& S) {
    // Without the cast, bytes above 127 would be negative where char is signed and be trimmed as
    // blanks.
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    size_t first = 0, last = S.size();
    while (first < last && blank(S[first])) ++first;
    while (last > first && blank(S[last - 1])) --last;
    // For "  a " first is 2 and last is 3, giving "a"; an all-blank string leaves them equal,
    // giving "".
    return S.substr(first, last - first);
}

namespace {
// Plain ASCII ranges keep the result independent of the locale, so accented letters are rejected.
bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
}  // namespace

bool IsValidIdent(const std::string& s) {
    if (s.empty() || !IsIdentStart(s[0])) return false;
    for (char c : s)
        if (!IsIdentChar(c)) return false;
    return true;
}

}  // namespace dduv
