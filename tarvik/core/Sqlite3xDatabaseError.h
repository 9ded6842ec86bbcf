#pragma once
// Error raised by every failing call of the SQLite object layer.
#include <stdexcept>
#include <string>

namespace sqlite3x {

class database_error : public std::runtime_error {
public:
    explicit database_error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace sqlite3x
