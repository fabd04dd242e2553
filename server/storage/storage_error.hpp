// What a store throws when the data cannot be read or written.
#pragma once

#include <stdexcept>

namespace server {

struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The database fails its own check of its file.
struct DamagedDatabase : StorageError {
    using StorageError::StorageError;
};

}  // namespace server
