#pragma once

// The web library is a shared object built with hidden symbols: only what
// carries this mark is its interface (the session class, the request
// object, its settings file and the page escaping).
#define OVWLB_EXPORT __attribute__((visibility("default")))
