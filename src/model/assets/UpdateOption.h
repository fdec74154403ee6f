#pragma once

namespace Database {

// How a change made through a live asset's setter reaches the database.
enum UpdateOption {
    // Stored and marked; the register's update thread writes it on its next pass.
    Deferred = 0,
    // Stored, marked and written at once in the calling thread.
    Immediate = 1,
    // Stored with its mark removed: the value came from the server and must not go back.
    NoUpdate = 2
};

} // namespace Database
