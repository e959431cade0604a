// Toolkit errors and string formatting helpers.
#pragma once

#include <stdexcept>
#include <string>

namespace dduv {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EReadError : public Exception { public: using Exception::Exception; };
class EWriteError : public Exception { public: using Exception::Exception; };
class EComponentError : public Exception { public: using Exception::Exception; };
class EInvalidOperation : public Exception { public: using Exception::Exception; };

// printf-style formatting into a std::string ("%9.2f" and friends).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// S without its leading and trailing blanks and control characters.
std::string Trim(const std::string& S);

// True for a letter or underscore followed by letters, digits or underscores.
bool IsValidIdent(const std::string& s);

}  // namespace dduv
