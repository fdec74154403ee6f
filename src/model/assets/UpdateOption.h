#pragma once

namespace Database {

// How a change made through a live asset's setter reaches the database.
enum UpdateOption {
    // Stored and marked; the register's update thread writes it on its next pass.
    Deferred = 0,
    // Stored, marked and written at once in the calling thread.
    Immediate = 1,
    // Stored with its mark removed: the value came from the server and must not go back.
    NoUpdate = 2,
    // Stored, marked and written at once on the asset register's update thread, so that the
    // caller (the GUI thread) does not wait for the service; without a register, as Immediate.
    Background = 3
};

} // namespace Database
