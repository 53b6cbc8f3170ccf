#pragma once

// The e-mail address of the shared guest account. Its customer record in each pharmacy is the
// walk-in customer of cash sales; user search, the guest lookup and the demo data of the stand-in
// server all recognise it by this address. Plain C++ so that the stand-in can include it.
inline constexpr const char kGuestAccountEmail[] = "guest@walk-in.kavelo.app";
